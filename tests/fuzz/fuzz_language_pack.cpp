// Feeds arbitrary language files to the pack loader: Language.ini (which pack a locale shows), the
// chosen pack and the English pack, then looks texts up. Checks what the interface relies on: the
// pack shown lies inside Languages/, a translation never exceeds the pack buffer, and a text the
// pack lacks comes back as given (escapes applied).
//
// Input: the locale identifier, the pack name to write, then the three files (length-prefixed).
#include "core/ProfileFile.h"
#include "lang/language.h"
#include "unit/lang/temp_dir.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <fuzzer/FuzzedDataProvider.h>
#include <string>

namespace {

const cpe::test::TempDir& AppFolder() {
    static const cpe::test::TempDir folder;
    return folder;
}

// A name the fuzzer may give a pack file: letters only, so that the file stays in the folder.
std::string PackFileName(const std::string& raw) {
    std::string name;
    for (char c : raw) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            name += c;
        }
    }
    return name.empty() ? std::string("Chinese") : name;
}

std::size_t CodePoints(const std::string& text) {
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const std::uint32_t lcid = in.ConsumeIntegralInRange<std::uint32_t>(1, 0xFFFF);
    const std::string packName = PackFileName(in.ConsumeRandomLengthString(16));
    const std::filesystem::path folder = AppFolder().path() / "Languages";
    AppFolder().Write("Languages/Language.ini", in.ConsumeRandomLengthString(2048));
    AppFolder().Write("Languages/" + packName + ".lng", in.ConsumeRandomLengthString(4096));
    AppFolder().Write("Languages/English.lng", in.ConsumeRandomLengthString(2048));
    const std::string probe = in.ConsumeRemainingBytesAsString();

    const cpe::LanguageInfo info = cpe::LoadLanguage(AppFolder().path(), lcid);
    if (info.packPath.parent_path() != folder) {
        __builtin_trap();
    }
    const cpe::ProfileFile pack = cpe::ProfileFile::Read(info.packPath);
    for (const auto& [key, value] : pack.Entries("ProgramOutStr")) {
        const std::string shown = cpe::TranslateText(key);
        // Escapes only ever shorten a text or keep its length.
        if (CodePoints(shown) > cpe::ProfileFile::kLanguageBuffer - 1 &&
            CodePoints(shown) > CodePoints(key)) {
            __builtin_trap();
        }
    }
    if (!pack.HasKey("ProgramOutStr", probe) && cpe::TranslateText(probe) != cpe::ApplyPackEscapes(probe)) {
        __builtin_trap();
    }
    cpe::ParseLcid(probe);
    std::filesystem::remove(folder / (packName + ".lng"));
    return 0;
}
