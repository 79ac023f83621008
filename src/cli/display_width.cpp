/*
 * Measures UTF-8 text in terminal columns by decoding one code point at a time with utf8proc, and
 * pads text to a column width for table output.
 */
#include "cli/display_width.h"

#include <utf8proc.h>

namespace cpe::cli {

std::size_t DisplayWidth(std::string_view utf8) {
    std::size_t width = 0;
    const auto* p = reinterpret_cast<const utf8proc_uint8_t*>(utf8.data());
    auto left = static_cast<utf8proc_ssize_t>(utf8.size());
    while (left > 0) {
        utf8proc_int32_t codePoint = 0;
        utf8proc_ssize_t used = utf8proc_iterate(p, left, &codePoint);
        // utf8proc_iterate returns a negative code for a bad sequence; counting one column and
        // stepping one byte lets decoding resume at the next byte, so "a\xFFb" measures 3.
        if (used <= 0) {
            // A byte that is no UTF-8: the terminal shows one replacement character.
            width += 1;
            used = 1;
        } else {
            // utf8proc_charwidth gives 2 for wide characters and 0 for combining marks.
            width += static_cast<std::size_t>(utf8proc_charwidth(codePoint));
        }
        p += used;
        left -= used;
    }
    return width;
}

std::string PadToWidth(std::string_view utf8, std::size_t width) {
    std::string padded(utf8);
    std::size_t used = DisplayWidth(utf8);
    // Text already wider than `width` comes back unchanged; it is never cut.
    if (used < width) {
        padded.append(width - used, ' ');
    }
    return padded;
}

} // namespace cpe::cli
