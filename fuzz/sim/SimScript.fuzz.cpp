// Any bytes as a simulator script: it is refused with a line number, or its commands come out
// sorted by frame.
#include <cstddef>
#include <cstdint>
#include <string>

#include "SimScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kobrisk::SimScriptResult script = kobrisk::parseSimScript(std::string(reinterpret_cast<const char*>(data), size));
    if (!script) {
        if (script.error.empty()) __builtin_trap();
        return 0;
    }
    for (size_t i = 1; i < script.commands.size(); ++i)
        if (script.commands[i].frame < script.commands[i - 1].frame) __builtin_trap();
    return 0;
}
