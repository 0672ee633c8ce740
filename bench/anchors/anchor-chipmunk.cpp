// anchor-chipmunk DUMP [FRAMES_EACH]: bare Chipmunk steps the bodies of a space dump (see
// ChipmunkReplay.h) and prints the median frame in microseconds as one JSON line.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "ChipmunkReplay.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: anchor-chipmunk DUMP [FRAMES_EACH]\n");
        return 2;
    }
    std::ifstream file(argv[1]);
    std::stringstream text;
    text << file.rdbuf();
    if (!file) {
        std::fprintf(stderr, "anchor-chipmunk: cannot read %s\n", argv[1]);
        return 2;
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
