// Feeds arbitrary settings files (Setting.ini, a language pack, FileServer.ini: files an operator
// may edit by hand) to the profile parser and to the readers of Setting.ini and FileServer.ini,
// then writes one key. Checks what the console relies on: a value never exceeds its buffer, a
// written file reads back the same, a written key reads back as written, and writing one key
// leaves every other key of its section as it was.
//
// Input: the section, key and value to write (length-prefixed), then the file text.
#include "core/ProfileFile.h"
#include "core/Settings.h"
#include "server_config.h"
#include "unit/lang/temp_dir.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fuzzer/FuzzedDataProvider.h>
#include <string>

namespace {

const cpe::test::TempDir& Scratch() {
    static const cpe::test::TempDir folder;
    return folder;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// A name the file format can carry: not blank, no line break, no '[', ']', '=' or ';'.
bool IsWritableName(const std::string& name) {
    if (name.empty() || IsBlank(name.front()) || IsBlank(name.back())) {
        return false;
    }
    return name.find_first_of(std::string_view("[]=;\r\n\0", 7)) == std::string::npos;
}

// A value as a profile holds it once written: line breaks become blanks, outer blanks go.
std::string StoredValue(std::string value) {
    for (char& c : value) {
        c = (c == '\r' || c == '\n') ? ' ' : c;
    }
    const auto first = std::find_if_not(value.begin(), value.end(), IsBlank);
    const auto last = std::find_if_not(value.rbegin(), value.rend(), IsBlank).base();
    return first < last ? std::string(first, last) : std::string();
}

std::size_t CodePoints(const std::string& text) {
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

void ReadTheSettings(const std::string& text) {
    const std::filesystem::path file = Scratch().Write("Setting.ini", text);
    cpe::Settings settings = cpe::Settings::Load(file);
    if (cpe::ProfileFile::Read(file).Serialize() != cpe::ProfileFile::Parse(text).Serialize()) {
        __builtin_trap();
    }
    cpe::fileserver::CommandLine cli;
    cli.config = file;
    cpe::fileserver::ServerSettings server;
    std::string why;
    cpe::fileserver::ResolveSettings(cli, file, server, why);
    (void)settings;
}

// Says which promise broke, with the texts involved, then stops the run.
[[noreturn]] void Broken(const char* what, const std::string& a, const std::string& b) {
    auto escaped = [](const std::string& text) {
        std::string out;
        for (unsigned char c : text) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += (c >= 0x20 && c < 0x7F && c != '\\') ? std::string(1, static_cast<char>(c))
                                                        : std::string(hex);
        }
        return out;
    };
    std::fprintf(stderr, "broken: %s\n  \"%s\"\n  \"%s\"\n", what, escaped(a).c_str(), escaped(b).c_str());
    __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string section = in.ConsumeRandomLengthString(24);
    const std::string key = in.ConsumeRandomLengthString(24);
    const std::string value = in.ConsumeRandomLengthString(300);
    const std::string text = in.ConsumeRemainingBytesAsString();

    cpe::ProfileFile profile = cpe::ProfileFile::Parse(text);
    const std::string once = profile.Serialize();
    if (const std::string twice = cpe::ProfileFile::Parse(once).Serialize(); twice != once) {
        Broken("a written file reads back the same", once, twice);
    }
    for (std::size_t buffer : {std::size_t{1}, std::size_t{8}, cpe::ProfileFile::kSettingBuffer}) {
        if (CodePoints(profile.GetString(section, key, value, buffer)) > buffer - 1) {
            __builtin_trap();
        }
    }
    ReadTheSettings(text);

    if (!IsWritableName(section) || !IsWritableName(key)) {
        return 0;
    }
    const cpe::ProfileFile original = profile;
    const auto before = profile.Entries(section);
    profile.SetString(section, key, value);
    const cpe::ProfileFile written = cpe::ProfileFile::Parse(profile.Serialize());
    const std::string expected = StoredValue(value);
    constexpr std::size_t kWhole = 1 << 16;
    if (profile.GetString(section, key, {}, kWhole) != expected ||
        written.GetString(section, key, {}, kWhole) != expected) {
        __builtin_trap();
    }
    for (const auto& [otherKey, otherValue] : before) {
        const bool same = otherKey.size() == key.size() &&
                          std::equal(otherKey.begin(), otherKey.end(), key.begin(), [](char a, char b) {
                              return std::tolower(static_cast<unsigned char>(a)) ==
                                     std::tolower(static_cast<unsigned char>(b));
                          });
        if (!same && written.GetString(section, otherKey, {}, kWhole) !=
                         original.GetString(section, otherKey, {}, kWhole)) {
            __builtin_trap();
        }
    }
    return 0;
}
