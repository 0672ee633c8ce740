// kobrisk-levels FILE...: prints what the reader finds in each level file, as JSON.
// Exit status 0 when every file was read, 1 when some could not be, 2 for a bad command line.

#include <cstdio>
#include <string>
#include <vector>

#include "LevelReport.h"

int main(int argc, char** argv) {
    std::vector<std::string> paths(argv + 1, argv + argc);
    if (paths.empty() || paths[0] == "--help" || paths[0] == "-h") {
        std::fprintf(stderr,
                     "usage: kobrisk-levels FILE...\n"
                     "Prints each level's layers with tile counts by \"ObjectType\", and the number and\n"
                     "bounding box (file pixels, y up from the map's bottom) of its \"Platforms\" and\n"
                     "\"Death\" objects; then, under \"map\", what the game's level reader makes of it:\n"
                     "objects by kind (waiting records and invisible rocks), start and finish, and\n"
                     "platform and death regions by fixture type. A JSON array on standard output.\n");
        return paths.empty() ? 2 : 0;
    }
    int failures = 0;
    std::string json = kobrisk::describeLevelFiles(paths, &failures);
    std::fwrite(json.data(), 1, json.size(), stdout);
    return failures ? 1 : 0;
}
