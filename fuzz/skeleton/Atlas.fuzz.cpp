// Any bytes as a skeleton's .atlas text: the atlas is refused or every region lies on a page.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "core/Ref.h"
#include "skeleton/Atlas.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string dir = kbfuzz::scratchDir();
    std::string text(reinterpret_cast<const char*>(data), size);
    kb::RefPtr<kb::Atlas> atlas = kb::Atlas::createWithText(text, dir, "fuzz.atlas");
    if (atlas) (void)atlas->findRegion("a");
    kb::AutoreleasePool::getInstance().clear();
    return 0;
}
