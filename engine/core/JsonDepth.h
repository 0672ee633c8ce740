#pragma once
// A guard for JSON readers: RapidJSON's parser and the readers that walk its tree recurse once
// per level of nesting, so a file nested a few hundred thousand levels deep would overflow the
// stack. Every reader asks this first and treats a text nested deeper than any file of ours as
// unreadable.

#include <cstddef>
#include <string_view>

namespace kb {

/// Deeper than any settings, skeleton, level table or service file the game writes or ships.
constexpr int kMaxJsonDepth = 128;

/// True when no array or object in the text is nested deeper than `limit`. Brackets inside
/// strings do not count; the text need not be valid JSON (the parser judges that).
inline bool jsonNestingWithin(std::string_view text, int limit = kMaxJsonDepth) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '[' || c == '{') {
            if (++depth > limit) return false;
        } else if (c == ']' || c == '}') {
            if (depth > 0) --depth;
        }
    }
    return true;
}

}  // namespace kb
