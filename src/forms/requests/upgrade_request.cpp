/*
 * Builds the upgrade request payload, and holds the helpers the upgrade page uses around it: a
 * firmware extension test, a file size read, and the distinct models among the selected devices.
 * The payload starts zero-filled, so every name byte after the copied length stays zero and ends
 * the name.
 */
#include "forms/requests/upgrade_request.h"

#include "link/bytes.h"
#include "store/vocabulary.h"

#include <algorithm>
#include <fstream>

namespace cpe {

UpgradePayload BuildUpgradePayload(std::string_view name, std::uint32_t size) {
    UpgradePayload payload{};
    // A longer name is cut to kMaxUpgradeNameBytes, so at least one zero byte always remains at
    // the end of the name field.
    const std::size_t length = std::min(name.size(), kMaxUpgradeNameBytes);
    std::copy_n(name.begin(), length, payload.begin() + upgrade_offset::kName);
    payload[upgrade_offset::kNameLength] = static_cast<std::uint8_t>(length);
    PutU32(payload.data() + upgrade_offset::kSize, size);
    return payload;
}

bool HasFirmwareExtension(std::string_view path) {
    return path.ends_with(".bin") || path.ends_with(".BIN");
}

std::uint32_t FirmwareFileSize(const std::string& path) {
    // Opening with ate puts the read position at the end, so tellg gives the size without reading
    // the file.
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) {
        return 0;
    }
    const std::streamoff size = file.tellg();
    // A size the field cannot hold is no firmware; the device refuses a size it does not expect.
    if (size < 0 || static_cast<std::uint64_t>(size) > UINT32_MAX) {
        return 0;
    }
    return static_cast<std::uint32_t>(size);
}

std::vector<UpgradeModel> DistinctModels(const std::vector<SelectionRecord>& entries) {
    std::vector<UpgradeModel> models;
    for (const SelectionRecord& entry : entries) {
        // A linear search over the models collected so far, so each type keeps the text of its
        // first entry and its first-met position.
        const bool known = std::any_of(models.begin(), models.end(),
                                       [&](const UpgradeModel& m) { return m.type == entry.type; });
        if (!known) {
            models.push_back({entry.type, GetApTypeName(entry.type)});
        }
    }
    return models;
}

} // namespace cpe
