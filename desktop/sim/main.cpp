// kobrisk-sim: plays one level headless and prints a JSON summary line (see Simulator.h).
#include <iostream>

#include "Simulator.h"
#include "core/FileUtils.h"

int main(int argc, char** argv) {
    kobrisk::SimOptions options;
    std::string error;
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << kobrisk::simUsage();
        return 0;
    }
    if (!kobrisk::parseSimArguments(args, options, error)) {
        std::cerr << "kobrisk-sim: " << error << "\n" << kobrisk::simUsage();
        return 2;
    }
    // Paths on the command line are relative to where the command runs, not to the asset folder.
    options.assets = kb::FileUtils::absoluteFromWorkingDirectory(options.assets);
    options.dataDir = kb::FileUtils::absoluteFromWorkingDirectory(options.dataDir);
    options.mapFile = kb::FileUtils::absoluteFromWorkingDirectory(options.mapFile);
    return kobrisk::runSimulator(options, std::cout, std::cerr);
}
