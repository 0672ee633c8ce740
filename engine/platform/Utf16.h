#pragma once
// UTF-8 to UTF-16 for platforms whose strings are UTF-16 (Java). JNI's own NewStringUTF expects
// "modified UTF-8" and misreads characters outside the basic plane (emoji), so text is converted
// here and handed over as UTF-16.

#include <string>
#include <string_view>

namespace kb {

/// Decodes UTF-8; each malformed sequence (stray continuation byte, overlong form, surrogate,
/// value past U+10FFFF, truncated tail) becomes one U+FFFD.
std::u16string utf8ToUtf16(std::string_view text);
/// Encodes UTF-16 as UTF-8; an unpaired surrogate becomes U+FFFD.
std::string utf16ToUtf8(std::u16string_view text);

}  // namespace kb
