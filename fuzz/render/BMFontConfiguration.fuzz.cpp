// Any bytes as a bitmap font's .fnt text: the font is refused or answers for every glyph.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "core/Ref.h"
#include "render/BMFontConfiguration.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string dir = kbfuzz::scratchDir();
    std::string content(reinterpret_cast<const char*>(data), size);
    if (kb::RefPtr<kb::BMFontConfiguration> font =
            kb::BMFontConfiguration::createWithContent(content, dir, "fuzz.fnt")) {
        (void)font->getLineHeight();
        (void)font->getBase();
        for (uint32_t c : {0u, 32u, 48u, 65u, 0xffffu, 0x10ffffu, 0xffffffffu}) (void)font->getGlyph(c);
    }
    kb::AutoreleasePool::getInstance().clear();
    return 0;
}
