// Any bytes as a level's text source (and, after a NUL byte, as the room file): the generator
// reports the bad lines and still builds a level it can write as TMX.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "LevelBuilder.h"
#include "LevelSource.h"
#include "TmxWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    size_t nul = input.find('\0');
    std::vector<std::string> errors;
    kblevels::RoomTable rooms;
    if (nul != std::string::npos) rooms = kblevels::parseRooms(input.substr(nul + 1), "Rooms.txt", errors);
    kblevels::LevelSource source = kblevels::parseLevelSource(input.substr(0, nul), "Level1.txt", rooms);
    kblevels::Level level = kblevels::buildLevel(source, 1);
    (void)kblevels::writeTmx(level);
    (void)kblevels::writePlan(level);
    return 0;
}
