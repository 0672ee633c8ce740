// anchor-pugixml FILE.tmx [ROUNDS]: bare pugixml parses the level and decodes its tile layers;
// prints the median read in microseconds as one JSON line.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "PugixmlLevel.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: anchor-pugixml FILE.tmx [ROUNDS]\n");
        return 2;
    }
    int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 30;
    std::vector<double> samples;
    size_t cells = 0;
    for (int r = 0; r < rounds; ++r) {
        auto t0 = std::chrono::steady_clock::now();
        kbanchor::PugixmlLevel level = kbanchor::readLevelWithPugixml(argv[1]);
        auto t1 = std::chrono::steady_clock::now();
        if (!level.ok) {
            std::fprintf(stderr, "anchor-pugixml: cannot read %s\n", argv[1]);
            return 2;
        }
        cells = level.layers.empty() ? 0 : level.layers[0].size();
        samples.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    std::sort(samples.begin(), samples.end());
    std::printf("{\"median_us\":%.3f,\"rounds\":%d,\"cells\":%zu}\n", samples[samples.size() / 2], rounds, cells);
    return 0;
}
