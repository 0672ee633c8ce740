// kobrisk-artgen <art folder> <asset folder> [--contact-sheet <png>] [--jobs <n>]
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "Build.h"

int main(int argc, char** argv) {
    artgen::BuildOptions options;
    // hardware_concurrency may return 0 when the count is unknown, hence the lower bound of 1.
    options.threads = int(std::max(1u, std::min(8u, std::thread::hardware_concurrency())));
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // An option given last without its value fails this test and is taken as a positional
        // argument.
        if (arg == "--contact-sheet" && i + 1 < argc) {
            options.contactSheet = argv[++i];
        } else if (arg == "--jobs" && i + 1 < argc) {
            // atoi gives 0 for text that is no number, which becomes one thread.
            options.threads = std::max(1, std::atoi(argv[++i]));
        } else if (positional == 0) {
            options.artDir = arg;
            ++positional;
        } else if (positional == 1) {
            options.outDir = arg;
            ++positional;
        } else {
            // Any third positional argument lands here, and 99 makes the check below print the
            // usage.
            positional = 99;
        }
    }
    if (positional != 2) {
        std::fprintf(stderr,
                     "usage: kobrisk-artgen <art folder> <asset folder> [--contact-sheet <png>] [--jobs <n>]\n");
        return 2;
    }
    return artgen::runBuild(options);
}
