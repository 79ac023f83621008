/*
 * Reads, edits and writes INI-style profiles while keeping each line's original text. Parse splits
 * the text into Line records that ParseLine classifies as a section, a key, blank or comment, or
 * unparsed. It also records the BOM, the line end and whether there is a final line break. Lookups
 * walk the lines in order and track whether the current section matches. SetString rebuilds only
 * the line it changes, or inserts new ones. Serialize puts the lines back together with the
 * remembered BOM and line ends, and Write replaces the file through a temporary file and a rename.
 */
#include "core/ProfileFile.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>
#include <unistd.h>

namespace cpe {
namespace {

// A profile larger than this is not a settings file; it is treated as unreadable rather than
// held in memory.
constexpr std::uintmax_t kMaxFileBytes = 4u << 20;
// The UTF-8 byte order mark. It is remembered on Parse and written back by Serialize.
constexpr std::string_view kBom = "\xEF\xBB\xBF";

// '\n' is not blank here because lines are already split at it.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Case is folded for ASCII letters only. Other bytes, including UTF-8 sequences, must match
// exactly.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

// Counts lead bytes, skipping those of the form 10xxxxxx, and cuts just before the lead byte of
// character maxChars + 1, so no character is split. For example, "héllo" with maxChars 2 returns
// "hé" (3 bytes), and maxChars 0 returns "".
std::string CutToChars(std::string_view text, std::size_t maxChars) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool continuation = (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
        if (!continuation) {
            if (chars == maxChars) {
                return std::string(text.substr(0, i));
            }
            ++chars;
        }
    }
    return std::string(text);
}

ProfileFile::Line ProfileFile::ParseLine(std::string text) {
    Line line;
    const std::string_view trimmed = Trim(text);
    // The name runs from '[' to the first ']', or to the end of the line when there is none, so
    // "[abc" names "abc". Text after ']' is ignored.
    if (!trimmed.empty() && trimmed.front() == '[') {
        std::string_view name = trimmed.substr(1);
        if (const auto close = name.find(']'); close != std::string_view::npos) {
            name = name.substr(0, close);
        }
        line.section = std::string(Trim(name));
        line.isSection = true;
    } else if (!trimmed.empty() && trimmed.front() != ';') {
        if (const auto eq = trimmed.find('='); eq != std::string_view::npos) {
            line.key = std::string(Trim(trimmed.substr(0, eq)));
            line.value = std::string(Trim(trimmed.substr(eq + 1)));
            // The split is at the first '=', so a value may itself contain '='. A line like "=x",
            // with an empty key, counts as unparsed.
            line.isKey = !line.key.empty();
        }
        line.unparsed = !line.isKey;
    }
    line.text = std::move(text);
    return line;
}

ProfileFile ProfileFile::Parse(std::string_view text) {
    ProfileFile profile;
    profile.exists_ = true;
    // Keeps the raw text, BOM included, and empty() reads it.
    profile.text_ = std::string(text);
    if (text.starts_with(kBom)) {
        profile.bom_ = true;
        text.remove_prefix(kBom.size());
    }
    // The style of line end is taken from the first line break alone. With CR LF, every line is
    // written back with CR LF.
    if (const auto nl = text.find('\n'); nl != std::string_view::npos && nl > 0 && text[nl - 1] == '\r') {
        profile.eol_ = "\r\n";
    }
    // Text such as "a\nb" gives false, so Serialize adds no line break after "b". Empty text
    // counts as ending with one.
    profile.finalEol_ = text.empty() || text.back() == '\n';
    std::size_t start = 0;
    // A trailing '\n' adds no empty line. For example, "a\n" parses to the single line "a".
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view raw = text.substr(start, end - start);
        // A CR belongs to the line end only in a CR LF file and only before its LF; anywhere else
        // it is text, so that writing a key keeps every other byte of the file.
        if (profile.eol_ == "\r\n" && end < text.size() && !raw.empty() && raw.back() == '\r') {
            raw.remove_suffix(1);
        }
        profile.lines_.push_back(ParseLine(std::string(raw)));
        start = end + 1;
    }
    return profile;
}

ProfileFile ProfileFile::Read(const std::filesystem::path& path, std::string* problem) {
    std::string ignored;
    // The reason is written to one place whether or not the caller asked for it.
    std::string& why = problem ? *problem : ignored;
    why.clear();
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    // This is checked before ec, so a missing file gives an empty profile with an empty problem.
    if (status.type() == std::filesystem::file_type::not_found) {
        return ProfileFile();
    }
    if (ec) {
        why = ec.message();
        return ProfileFile();
    }
    if (!std::filesystem::is_regular_file(status)) {
        why = "not a regular file";
        return ProfileFile();
    }
    // The size is checked before reading so a large file is never loaded. The length is checked
    // again after reading because the file can grow in between.
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size > kMaxFileBytes) {
        why = ec ? ec.message() : "larger than 4 MiB";
        return ProfileFile();
    }
    // errno is cleared so that strerror reports only an error from opening the stream.
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = errno != 0 ? std::strerror(errno) : "cannot be opened";
        return ProfileFile();
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad() || text.size() > kMaxFileBytes) {
        why = in.bad() ? "read error" : "larger than 4 MiB";
        return ProfileFile();
    }
    // Only Parse sets exists_, so every failure above returns a profile whose exists() is false.
    return Parse(text);
}

std::vector<int> ProfileFile::UnparsedLines() const {
    std::vector<int> numbers;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].unparsed) {
            numbers.push_back(static_cast<int>(i) + 1);
        }
    }
    return numbers;
}

// The match is recomputed at each section header, so a repeated section is searched again. Keys
// before the first header never match.
const ProfileFile::Line* ProfileFile::Find(std::string_view section, std::string_view key) const {
    section = Trim(section);
    key = Trim(key);
    bool inSection = false;
    for (const Line& line : lines_) {
        if (line.isSection) {
            inSection = SameName(line.section, section);
        } else if (inSection && line.isKey && SameName(line.key, key)) {
            return &line;
        }
    }
    return nullptr;
}

// A bufferSize of 0 gives an empty string, even for the default. Otherwise the limit is bufferSize
// - 1 characters, for example 127 for kSettingBuffer.
std::string ProfileFile::GetString(std::string_view section, std::string_view key, std::string_view def,
                                   std::size_t bufferSize) const {
    if (bufferSize == 0) {
        return {};
    }
    const Line* line = Find(section, key);
    return CutToChars(line ? std::string_view(line->value) : def, bufferSize - 1);
}

bool ProfileFile::HasKey(std::string_view section, std::string_view key) const {
    return Find(section, key) != nullptr;
}

// Keys are gathered from every occurrence of the section, in file order.
std::vector<std::pair<std::string, std::string>> ProfileFile::Entries(std::string_view section) const {
    section = Trim(section);
    std::vector<std::pair<std::string, std::string>> entries;
    bool inSection = false;
    for (const Line& line : lines_) {
        if (line.isSection) {
            inSection = SameName(line.section, section);
        } else if (inSection && line.isKey) {
            entries.emplace_back(line.key, line.value);
        }
    }
    return entries;
}

void ProfileFile::SetString(std::string_view section, std::string_view key, std::string_view value) {
    section = Trim(section);
    key = Trim(key);
    // A line break inside the value would start a new line of the file.
    std::string newValue(Trim(value));
    for (char& c : newValue) {
        if (c == '\r' || c == '\n') {
            c = ' ';
        }
    }
    bool inSection = false;
    bool sectionSeen = false;
    std::size_t insertAt = lines_.size();
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        Line& line = lines_[i];
        if (line.isSection) {
            // Only the first occurrence of the section is edited. Reaching the next header after
            // it stops the search.
            if (inSection) {
                break; // the first matching section ends here
            }
            inSection = SameName(line.section, section);
            if (inSection) {
                sectionSeen = true;
                insertAt = i + 1;
            }
        } else if (inSection) {
            if (line.isKey && SameName(line.key, key)) {
                // The line is rebuilt from its own key spelling, so the key keeps its case, but
                // spacing around '=' becomes "key=value".
                line = ParseLine(line.key + "=" + newValue);
                return;
            }
            if (!Trim(line.text).empty()) {
                // Trailing blank lines stay after the new key. For example, with "[a]", "x=1", ""
                // and "[b]", a new key goes right after "x=1".
                insertAt = i + 1; // after the section's last non-blank line
            }
        }
    }
    const auto pos = lines_.begin() + static_cast<std::ptrdiff_t>(insertAt);
    Line entry = ParseLine(std::string(key) + "=" + newValue);
    if (sectionSeen) {
        lines_.insert(pos, std::move(entry));
        return;
    }
    // The new section is appended at the end. Forcing finalEol_ makes the file end with a line
    // break, and the former last line gets one too because it is no longer last.
    lines_.push_back(ParseLine("[" + std::string(section) + "]"));
    lines_.push_back(std::move(entry));
    finalEol_ = true;
}

std::string ProfileFile::Serialize() const {
    std::string out = bom_ ? std::string(kBom) : std::string();
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        out += lines_[i].text;
        // A line end goes between lines and, when finalEol_ is set, after the last one.
        if (i + 1 < lines_.size() || finalEol_) {
            out += eol_;
        }
    }
    return out;
}

bool ProfileFile::Write(const std::filesystem::path& path, std::string* error) const {
    // The temporary file sits in the target's folder, and the process id keeps concurrent writers
    // apart. The rename then replaces the file in one step.
    const std::filesystem::path temp = path.string() + ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        const std::string text = Serialize();
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.flush();
        // The stream is flushed before its state is checked, so a failed write is caught before
        // anything replaces the file.
        if (!out) {
            if (error) {
                *error = "cannot write " + temp.string() + ": " + std::strerror(errno);
            }
            std::error_code ignored;
            std::filesystem::remove(temp, ignored);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        if (error) {
            *error = "cannot replace " + path.string() + ": " + ec.message();
        }
        // ec is reused for the cleanup, and its result is not reported.
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

std::string GetProfileString(const std::filesystem::path& path, std::string_view section,
                             std::string_view key, std::string_view def, std::size_t bufferSize) {
    // A missing or unreadable file gives the default, cut to bufferSize - 1 characters.
    return ProfileFile::Read(path).GetString(section, key, def, bufferSize);
}

bool WriteProfileString(const std::filesystem::path& path, std::string_view section, std::string_view key,
                        std::string_view value, std::string* error) {
    std::error_code ec;
    // An existing file is edited in place. When it cannot be read, the call fails and leaves the
    // file untouched.
    if (std::filesystem::exists(path, ec)) {
        ProfileFile existing = ProfileFile::Read(path);
        if (!existing.exists()) {
            if (error) {
                *error = "cannot read " + path.string();
            }
            return false; // never replace a file we could not read with a one-key file
        }
        existing.SetString(section, key, value);
        return existing.Write(path, error);
    }
    // A new file gets the section header, then the key, each ending with "\n".
    ProfileFile fresh;
    fresh.SetString(section, key, value);
    return fresh.Write(path, error);
}

} // namespace cpe
