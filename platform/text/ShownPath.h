#pragma once
// A path or a file name put into one of the programs' 8-bit texts (a message, an Information line,
// a title). The file system names it in UTF-8, so it is kept whole between the marks SO and SI,
// which no text of the programs holds, and the widgets show that run as UTF-8 (fw::ShownToQt; see
// docs/design/text-encoding.md). Plain ASCII reads alike either way and gets no marks.

#include <string>
#include <string_view>

namespace platform {

inline constexpr char kShownPathBegin = '\x0e';
inline constexpr char kShownPathEnd = '\x0f';

inline std::string ShownPath(std::string_view path)
{
    for (const char c : path)
        if (static_cast<unsigned char>(c) >= 0x80)
            return kShownPathBegin + std::string(path) + kShownPathEnd;
    return std::string(path);
}

} // namespace platform
