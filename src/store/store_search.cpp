/*
 * Builds the joined texts of a row and matches a LIKE pattern against them, both for the in-memory
 * index and for the cpe_search SQL function. A Pattern is prepared once. A plain "%text%" becomes
 * a folded needle searched across all texts at once; any other pattern falls back to
 * sqlite3_strlike on each text. Search builds a row's joined texts on every call and uses the same
 * Pattern, so both paths match alike.
 */
#include "store/store_search.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iterator>
#include <sqlite3.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace cpe::store_search {
namespace {

char FoldAscii(char c) {
    // Only A to Z change, so the bytes of multi-byte UTF-8 characters pass through untouched.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

#if defined(__SSE2__)
// Sixteen start positions per step: a position is tried in full only when both the needle's
// first and last bytes are in place. Reads at most kJoinedPadding bytes past `size`.
bool FindNeedle(const char* text, std::size_t size, std::string_view needle) {
    // The needle is never empty here, because Pattern sets plain only when the text inside the
    // percent signs is non-empty.
    const std::size_t n = needle.size();
    if (n > size) {
        return false;
    }
    const std::size_t lastStart = size - n;
    const __m128i first = _mm_set1_epi8(needle.front());
    const __m128i last = _mm_set1_epi8(needle.back());
    // Example: size 20 and a 3-byte needle give lastStart 17. The block at 16 reads bytes 16 to 31
    // and 18 to 33, which the padding covers, and candidate starts above 17 are dropped.
    for (std::size_t at = 0; at <= lastStart; at += 16) {
        __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
        __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at + n - 1));
        auto mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(head, first), _mm_cmpeq_epi8(tail, last))));
        while (mask != 0) {
            std::size_t start = at + static_cast<std::size_t>(__builtin_ctz(mask));
            if (start > lastStart) {
                break;
            }
            // The first and last bytes already matched, so only the bytes between them are
            // compared. Needles of one or two bytes need no comparison.
            if (n <= 2 || std::memcmp(text + start + 1, needle.data() + 1, n - 2) == 0) {
                return true;
            }
            // Clears the lowest set bit so the next candidate start is tried.
            mask &= mask - 1;
        }
    }
    return false;
}
#else
bool FindNeedle(const char* text, std::size_t size, std::string_view needle) {
    return ::memmem(text, size, needle.data(), needle.size()) != nullptr;
}
#endif

void Search(sqlite3_context* context, int argc, sqlite3_value** argv) {
    const unsigned char* raw = sqlite3_value_text(argv[0]);
    // A NULL pattern matches nothing.
    if (raw == nullptr) {
        sqlite3_result_int(context, 0);
        return;
    }
    Pattern pattern(std::string_view(reinterpret_cast<const char*>(raw),
                                     static_cast<std::size_t>(sqlite3_value_bytes(argv[0]))));
    std::string joined;
    NullTexts nulls = 0;
    for (int i = 1; i < argc; ++i) {
        if (!AppendJoinedValue(joined, argv[i])) {
            // The bit is i-1 because argv[0] holds the pattern.
            nulls = static_cast<NullTexts>(nulls | 1u << (i - 1));
        }
    }
    FinishJoined(joined);
    sqlite3_result_int(context, pattern.MatchesAny(joined, nulls) ? 1 : 0);
}

} // namespace

void AppendJoined(std::string& joined, std::string_view text) {
    // Cuts at the first NUL; when there is none, find returns npos and the whole text is kept.
    text = text.substr(0, text.find('\0'));
    std::size_t at = joined.size();
    // resize fills the new bytes with NUL, so the closing NUL is already in place and transform
    // writes only the text.
    joined.resize(at + text.size() + 1); // the closing NUL included
    std::transform(text.begin(), text.end(), joined.begin() + static_cast<std::ptrdiff_t>(at), FoldAscii);
}

bool AppendJoinedValue(std::string& joined, sqlite3_value* value) {
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
        AppendJoined(joined, {});
        return false;
    case SQLITE_INTEGER: {
        // 24 bytes hold any 64-bit integer in decimal, sign included.
        char digits[24];
        auto result = std::to_chars(std::begin(digits), std::end(digits), sqlite3_value_int64(value));
        AppendJoined(joined, std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)));
        return true;
    }
    default: {
        // Real numbers in the form LIKE compares them in.
        const unsigned char* p = sqlite3_value_text(value);
        // A null pointer here is treated like a NULL column.
        if (p == nullptr) {
            AppendJoined(joined, {});
            return false;
        }
        AppendJoined(joined, std::string_view(reinterpret_cast<const char*>(p),
                                              static_cast<std::size_t>(sqlite3_value_bytes(value))));
        return true;
    }
    }
}

void FinishJoined(std::string& joined) {
    joined.append(kJoinedPadding, '\0');
}

Pattern::Pattern(std::string_view like) : like_(like.substr(0, like.find('\0'))) {
    // "%text%" with no wildcard inside: LIKE is then a substring test with ASCII case folding (it
    // folds nothing else); byte-wise on UTF-8 this never matches inside a character.
    if (like.size() < 3 || like.front() != '%' || like.back() != '%') {
        return;
    }
    // For "%AB%" the inside is "AB" and the needle becomes "ab"; "%a_b%" or "ab%" stay on the
    // strlike path.
    std::string_view inner = like.substr(1, like.size() - 2);
    if (inner.find_first_of(std::string_view("%_\0", 3)) != std::string_view::npos) {
        return;
    }
    for (char c : inner) {
        needle_ += FoldAscii(c);
    }
    plain_ = true;
}

bool Pattern::MatchesAny(std::string_view joined, NullTexts nulls) const {
    // A string shorter than the padding was never finished by FinishJoined, so nothing matches.
    if (joined.size() < kJoinedPadding) {
        return false;
    }
    std::size_t size = joined.size() - kJoinedPadding;
    if (plain_) {
        return FindNeedle(joined.data(), size, needle_);
    }
    // Each text ends with its own NUL, so sqlite3_strlike reads one text at a time.
    unsigned text = 0;
    // Each step moves past the next NUL to the following text, counting texts to index the NULL
    // mask.
    for (std::size_t at = 0; at < size; at = joined.find('\0', at) + 1, ++text) {
        // A NULL column is skipped even for a pattern such as "%" that matches an empty text,
        // since NULL is never LIKE anything. Mask bits exist only for the first 16 texts.
        bool isNull = text < 16 && (nulls >> text & 1u) != 0;
        // sqlite3_strlike returns 0 on a match, and escape character 0 means no escape.
        if (!isNull && sqlite3_strlike(like_.c_str(), joined.data() + at, 0) == 0) {
            return true;
        }
    }
    return false;
}

bool Register(SqliteDb& db) {
    // Takes one argument for the pattern plus one per searched column. It is left deterministic by
    // default because Search has no side effects.
    return db.CreateFunction(kFunctionName, kColumns + 1, Search);
}

} // namespace cpe::store_search
