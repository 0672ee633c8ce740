#pragma once
// One generator run: reads the art folder, renders, packs and writes every art asset.

#include <string>

namespace artgen {

struct BuildOptions {
    std::string artDir;        ///< assets/art
    std::string outDir;        ///< the asset folder (sd/, hd/ and the root)
    std::string contactSheet;  ///< when set, also writes the contact sheet PNG there
    int threads = 2;
};

/// Returns the process exit code.
int runBuild(const BuildOptions& options);

}  // namespace artgen
