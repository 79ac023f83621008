/*
 * Typed reads and writes on the 784-byte device record. The MAC text sits at the record's start,
 * and every report field is reached through its ReportField entry as an offset into report(). The
 * one kReportFields table therefore drives both the generic accessors here and the lookup by store
 * column name.
 */
#include "link/ap_info.h"

#include <algorithm>
#include <cstring>

namespace cpe {

std::string ap_info_stu::mac() const {
    const char* text = reinterpret_cast<const char*>(&bytes[ap_info_offset::kMac]);
    // Bounded by 17, so a record with no zero after the MAC still gives at most 17 characters.
    return std::string(text, strnlen(text, 17));
}

void ap_info_stu::set_mac(std::string_view text) {
    // All 18 bytes are cleared first, so a shorter MAC leaves no tail of the old one and the byte
    // after it stays zero.
    std::fill_n(&bytes[ap_info_offset::kMac], 18, 0);
    std::size_t n = std::min<std::size_t>(text.size(), 17);
    std::copy_n(text.data(), n, &bytes[ap_info_offset::kMac]); // an empty view may carry no pointer
}

std::uint32_t ap_info_stu::Number(const ReportField& field) const {
    const std::uint8_t* p = report().data() + field.offset;
    switch (field.kind) {
    case FieldKind::U8:
        return p[0];
    case FieldKind::U16:
        return GetU16(p);
    case FieldKind::U32:
        return GetU32(p);
    default:
        return 0;
    }
}

void ap_info_stu::SetNumber(const ReportField& field, std::uint32_t value) {
    std::uint8_t* p = report().data() + field.offset;
    switch (field.kind) {
    case FieldKind::U8:
        p[0] = static_cast<std::uint8_t>(value);
        break;
    case FieldKind::U16:
        PutU16(p, static_cast<std::uint16_t>(value));
        break;
    case FieldKind::U32:
        PutU32(p, value);
        break;
    default:
        break;
    }
}

std::string ap_info_stu::Text(const ReportField& field) const {
    const std::uint8_t* p = report().data() + field.offset;
    switch (field.kind) {
    case FieldKind::IP:
        return IpText(p);
    case FieldKind::MAC:
        return MacText(p);
    case FieldKind::TEXT: {
        // A length byte larger than its field counts as the whole field.
        std::size_t length = std::min<std::size_t>(report()[field.lengthOffset], field.size);
        return std::string(reinterpret_cast<const char*>(p), length);
    }
    default:
        // Integer kinds come back as decimal text: a U16 holding 300 gives "300".
        return std::to_string(Number(field));
    }
}

bool ap_info_stu::SetText(const ReportField& field, std::string_view value) {
    std::uint8_t* p = report().data() + field.offset;
    switch (field.kind) {
    case FieldKind::IP:
        return ParseIpText(std::string(value), p);
    case FieldKind::MAC:
        return ParseMacText(std::string(value), p);
    case FieldKind::TEXT: {
        // Example: a 40-character value in a 32-byte field keeps its first 32 bytes and stores 32
        // as the length byte. The zero fill clears what a longer old text left behind.
        std::size_t n = std::min(value.size(), field.size);
        std::fill_n(p, field.size, 0);
        std::copy_n(value.data(), n, p); // an empty view may carry no pointer at all
        report()[field.lengthOffset] = static_cast<std::uint8_t>(n);
        return true;
    }
    default:
        return false;
    }
}

const ReportField* ap_info_stu::Field(std::string_view column) {
    // Linear scan with an exact, case-sensitive match; the first entry with that column wins.
    for (const auto& field : kReportFields) {
        if (column == field.column) {
            return &field;
        }
    }
    return nullptr;
}

} // namespace cpe
