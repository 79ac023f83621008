/*
 * Loads a language pack and serves translations from it. LoadLanguage finds the pack name for the
 * locale id in Languages/Language.ini, falls back to the English pack and then to none, records
 * each problem in LanguageInfo, and builds a map of lower-cased keys from the ProgramOutStr
 * section. The finished pack replaces the global one under a mutex as a shared pointer to const,
 * so a reader holding CurrentPack's result keeps one consistent pack while another load swaps it.
 * TranslateText falls back to the key itself, and TranslateFilled fills placeholders in the
 * result.
 */
#include "lang/language.h"

#include "core/ProfileFile.h"
#include "lang/locale_lcid.h"

#include <charconv>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <unordered_map>

namespace cpe {
namespace {

constexpr std::string_view kDefaultPack = "English";
constexpr std::string_view kTextSection = "ProgramOutStr";

struct LoadedPack {
    LanguageInfo info;
    std::unordered_map<std::string, std::string> texts; // lower-case key -> value as read
};

std::mutex g_packMutex;
// Starts with no texts, so before any load every lookup gives the key back after the escapes.
std::shared_ptr<const LoadedPack> g_pack = std::make_shared<const LoadedPack>();

std::shared_ptr<const LoadedPack> CurrentPack() {
    std::lock_guard lock(g_packMutex);
    return g_pack;
}

std::string AsciiLower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

// A pack name is a file name inside Languages/; anything that could leave the folder is refused.
bool IsPlainName(std::string_view name) {
    // The view has length 3 so that an embedded NUL is refused along with both slashes.
    return !name.empty() && name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos &&
           name != "." && name != "..";
}

// The pack's texts, or nothing (with the reason in `problem` when the file is there but cannot
// be read) when the file is missing, empty or unreadable.
std::optional<ProfileFile> ReadPack(const std::filesystem::path& path, std::string& problem) {
    ProfileFile file = ProfileFile::Read(path, &problem);
    if (!file.exists() || file.empty()) {
        // A reason set by the read is kept; otherwise it becomes "empty" or "missing".
        if (problem.empty()) {
            problem = file.exists() ? "empty" : "missing";
        }
        return std::nullopt;
    }
    return file;
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    // The search resumes after the inserted text, so a replacement is never scanned again.
    for (auto pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size())) {
        text.replace(pos, from.size(), to);
    }
}

} // namespace

LanguageInfo LoadLanguage(const std::filesystem::path& appDir, std::optional<std::uint32_t> lcid) {
    const std::filesystem::path folder = appDir / "Languages";
    auto pack = std::make_shared<LoadedPack>();
    LanguageInfo& info = pack->info;
    // Without a given id the system default locale is used.
    info.lcid = lcid.value_or(SystemDefaultLcid());
    std::string problem;
    const std::filesystem::path index = folder / "Language.ini";
    // The decimal locale id is the key in the LCID section; a read problem of the index is
    // recorded, but loading goes on and the name is then checked like any other.
    info.packName = ProfileFile::Read(index, &problem)
                        .GetString("LCID", std::to_string(info.lcid), {}, ProfileFile::kLanguageBuffer);
    if (!problem.empty()) {
        info.problems.push_back(index.string() + " cannot be read (" + problem + ")");
    }
    // An empty or unsafe name falls back to the English pack and the en-US id.
    if (!IsPlainName(info.packName)) {
        info.packName = std::string(kDefaultPack);
        info.lcid = kLcidEnglishUs;
    }
    info.packPath = folder / (info.packName + ".lng");
    std::optional<ProfileFile> file = ReadPack(info.packPath, problem);
    if (!file) {
        // A missing English pack that was asked for directly is not reported here; only the retry
        // below reports it.
        if (info.packName != kDefaultPack) {
            info.problems.push_back("language pack " + info.packPath.string() + " for locale " +
                                    std::to_string(info.lcid) + ": " + problem + "; English texts are shown");
        }
        // The English pack still carries the texts that differ from their keys ("On2" -> On).
        info.lcid = kLcidEnglishUs;
        info.packPath = folder / (std::string(kDefaultPack) + ".lng");
        file = ReadPack(info.packPath, problem);
        if (!file) {
            info.problems.push_back("language pack " + info.packPath.string() + ": " + problem +
                                    "; the texts are shown as written");
        }
    }
    // packLoaded records whether any file was read; the empty file emplaced otherwise lets the
    // code below run with no entries.
    info.packLoaded = file.has_value();
    if (!file) {
        file.emplace();
    }
    if (const std::vector<int> unparsed = file->UnparsedLines(); !unparsed.empty()) {
        info.problems.push_back(info.packPath.string() + ": " + std::to_string(unparsed.size()) +
                                " lines are neither a section, a key nor a comment and are ignored (the "
                                "first is line " +
                                std::to_string(unparsed.front()) + ")");
    }
    for (auto& [key, value] : file->Entries(kTextSection)) {
        // The first of duplicate keys wins, as in a profile lookup.
        pack->texts.try_emplace(AsciiLower(key), CutToChars(value, ProfileFile::kLanguageBuffer - 1));
    }
    // Copied before the pack is moved into the global pointer.
    const LanguageInfo result = info;
    std::lock_guard lock(g_packMutex);
    g_pack = std::move(pack);
    return result;
}

LanguageInfo CurrentLanguage() {
    return CurrentPack()->info;
}

std::uint32_t CurrentLcid() {
    return CurrentPack()->info.lcid;
}

std::string TranslateText(std::string_view key) {
    if (key.empty()) {
        return {};
    }
    const auto pack = CurrentPack();
    std::string lookup = AsciiLower(key);
    // The file's keys never carry surrounding blanks, so neither may the one looked up.
    const auto first = lookup.find_first_not_of(" \t");
    // A key of only blanks becomes an empty lookup.
    lookup = first == std::string::npos ? std::string()
                                        : lookup.substr(first, lookup.find_last_not_of(" \t") - first + 1);
    const auto found = pack->texts.find(lookup);
    // A missing or empty value gives the key as passed, not its trimmed lower-case form.
    std::string result =
        (found == pack->texts.end() || found->second.empty()) ? std::string(key) : found->second;
    return ApplyPackEscapes(std::move(result));
}

std::string TranslateFilled(std::string_view key, const std::vector<std::string>& values) {
    std::string text = TranslateText(key);
    std::size_t from = 0;
    for (const std::string& value : values) {
        const std::size_t at = text.find('%', from);
        if (at == std::string::npos || at + 1 >= text.size()) {
            break;
        }
        text.replace(at, 2, value);
        from = at + value.size(); // a value's own '%' is not a placeholder
    }
    return text;
}

std::string ApplyPackEscapes(std::string text) {
    // "\\r\\n" is replaced before "\\n", or its second half would be turned into a lone line feed
    // first.
    ReplaceAll(text, "\\r\\n", "\r\n");
    ReplaceAll(text, "\\n", "\n");
    ReplaceAll(text, "[~NullInfoVexly~]", "");
    // This marker becomes a single space, while the one before it is removed.
    ReplaceAll(text, "[~Null~]", " ");
    return text;
}

std::optional<std::uint32_t> ParseLcid(std::string_view text) {
    std::uint32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number from 1 to 65535: "2052" passes, while "0", "70000" and "12a"
    // give nothing.
    if (ec != std::errc() || end != text.data() + text.size() || value == 0 || value > 0xFFFF) {
        return std::nullopt;
    }
    return value;
}

} // namespace cpe
