// kobrisk_datagen world <kunai.txt> <world.json>
// kobrisk_datagen gamedb <gamedb>
// Writes the per-level configuration file and the prepared game database.

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "GameDb.h"
#include "KunaiTable.h"

namespace {

void makeParent(const std::filesystem::path& path) {
    std::error_code ec;
    // The result in ec is not looked at, so a directory that cannot be made is first noticed when
    // the temp file is written.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
}

int writeWorldJson(const std::filesystem::path& source, const std::filesystem::path& output) {
    std::ifstream in(source, std::ios::binary);
    std::ostringstream text;
    // An unreadable source leaves the text empty and the run goes on, so the output is still
    // written and the exit code can still be 0.
    if (in) text << in.rdbuf();
    else
        std::cerr << "kobrisk_datagen: cannot read " << source.string() << "; every level gets "
                  << kbdata::kDefaultKunai << " kunai\n";
    const kbdata::KunaiTable table = kbdata::parseKunaiTable(text.str(), source.filename().string());
    for (const std::string& error : table.errors) std::cerr << error << "\n";

    makeParent(output);
    // The temp file sits beside the output, so the rename stays in one directory and the old file
    // keeps its place until then: world.json goes through world.json.tmp.
    const std::filesystem::path temp = output.string() + ".tmp";
    {
        // The inner block closes the stream before the rename below.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << kbdata::toWorldJson(table.entries);
        if (!out) {
            std::cerr << "kobrisk_datagen: cannot write " << temp.string() << "\n";
            return 1;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, output, ec);
    if (ec) {
        std::cerr << "kobrisk_datagen: cannot rename to " << output.string() << ": " << ec.message() << "\n";
        return 1;
    }
    return 0;
}

int writeGameDb(const std::filesystem::path& output) {
    makeParent(output);
    const std::filesystem::path temp = output.string() + ".tmp";
    // An empty string means success; on an error the existing output is left as it was.
    const std::string error = kbdata::createGameDb(temp.string());
    if (!error.empty()) {
        std::cerr << "kobrisk_datagen: " << error << "\n";
        return 1;
    }
    std::error_code ec;
    std::filesystem::rename(temp, output, ec);
    if (ec) {
        std::cerr << "kobrisk_datagen: cannot rename to " << output.string() << ": " << ec.message() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    // argc counts the program name, so two paths make 4. Wrong usage exits with 2, a failed write
    // with 1.
    if (command == "world" && argc == 4) return writeWorldJson(argv[2], argv[3]);
    if (command == "gamedb" && argc == 3) return writeGameDb(argv[2]);
    std::cerr << "usage: kobrisk_datagen world <kunai.txt> <world.json>\n"
                 "       kobrisk_datagen gamedb <gamedb>\n";
    return 2;
}
