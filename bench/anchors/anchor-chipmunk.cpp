// anchor-chipmunk --trace TRACE: bare Chipmunk replays a level's physics trace frame by frame;
// anchor-chipmunk DUMP [FRAMES_EACH]: bare Chipmunk steps the bodies of a space dump, undriven.
// Both formats are in ChipmunkReplay.h (bench-level frame writes a trace when
// KOBRISK_BENCH_TRACE names a file). Prints the median frame in microseconds as one JSON line.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ChipmunkReplay.h"

int main(int argc, char** argv) {
    const bool trace = argc > 2 && std::string(argv[1]) == "--trace";
    if (argc < 2 || (std::string(argv[1]) == "--trace" && !trace)) {
        std::fprintf(stderr, "usage: anchor-chipmunk --trace TRACE | DUMP [FRAMES_EACH]\n");
        return 2;
    }
    const char* path = trace ? argv[2] : argv[1];
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    if (!file) {
        std::fprintf(stderr, "anchor-chipmunk: cannot read %s\n", path);
        return 2;
    }
    if (trace) {
        kbanchor::ChipmunkTraceReplay r = kbanchor::replayChipmunkTrace(text.str());
        if (!r.error.empty() || r.frameMicros.empty()) {
            std::fprintf(stderr, "anchor-chipmunk: %s\n", r.error.empty() ? "no frames" : r.error.c_str());
            return 2;
        }
        std::vector<double> s = r.frameMicros;
        std::sort(s.begin(), s.end());
        std::printf("{\"median_us\":%.3f,\"frames\":%zu,\"steps\":%llu,\"contact_begins\":%llu,\"bodies\":%d}\n",
                    s[s.size() / 2], s.size(), static_cast<unsigned long long>(r.steps),
                    static_cast<unsigned long long>(r.begins), r.bodies);
        return 0;
    }
    int each = argc > 2 ? std::atoi(argv[2]) : 60;
    kbanchor::ChipmunkReplay r = kbanchor::replayChipmunk(text.str(), each);
    if (!r.error.empty() || r.frameMicros.empty()) {
        std::fprintf(stderr, "anchor-chipmunk: %s\n", r.error.empty() ? "no snapshots" : r.error.c_str());
        return 2;
    }
    std::vector<double> s = r.frameMicros;
    std::sort(s.begin(), s.end());
    std::printf("{\"median_us\":%.3f,\"frames\":%zu,\"snapshots\":%d,\"bodies\":%d}\n", s[s.size() / 2], s.size(),
                r.snapshots, r.bodies);
    return 0;
}
