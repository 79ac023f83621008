/*
 * Converts simulated devices to and from the JSON fleet-file form. FieldValue and SetField read
 * and write one report field of a device's ReportBlock using the field's kind, offset and width,
 * so the report field table drives both directions. FleetToJson writes each device's MAC, type
 * code, boot uptime, survey count when present, and every report field. FleetFromJson starts each
 * entry from the generated device of its index and overlays the keys the entry gives, then
 * rederives the address and factory defaults and rejects repeated MACs. Any failure stops at the
 * first error, puts the reason in `why` and leaves the output vector as it was.
 */
#include "fleet_json.h"

#include "device_requests.h"
#include "report_fields.h"

namespace cpe::sim {

namespace {
// Numbers come out as JSON integers, addresses and MACs as text, and text is read with the field's
// width and length offset; a kind the switch does not handle yields null.
nlohmann::json FieldValue(const ReportBlock& b, const ReportField& f) {
    switch (f.kind) {
    case FieldKind::U8:
        return Get8(b, f.offset);
    case FieldKind::U16:
        return GetLe16(b, f.offset);
    case FieldKind::U32:
        return GetLe32(b, f.offset);
    case FieldKind::Ip:
        return IpText(GetIp(b, f.offset));
    case FieldKind::Mac:
        return MacText(GetMac(b, f.offset));
    case FieldKind::Text:
        return GetText(b, f.offset, f.width, f.lenOff);
    }
    return nullptr;
}

// Checks the JSON value against the field's kind before it writes anything, so a refused value
// leaves the block unchanged and `why` starts with the field's name.
bool SetField(ReportBlock& b, const ReportField& f, const nlohmann::json& v, std::string& why) {
    const std::string name = f.name;
    if (f.kind == FieldKind::Ip || f.kind == FieldKind::Mac || f.kind == FieldKind::Text) {
        if (!v.is_string()) {
            why = name + ": expected a text";
            return false;
        }
        const std::string s = v.get<std::string>();
        if (f.kind == FieldKind::Text) {
            // Too long text is refused rather than cut. Length counts bytes, so with a width of 32
            // a 32-byte name fits and a 33-byte one fails.
            if (s.size() > f.width) {
                why = name + ": longer than " + std::to_string(f.width) + " bytes";
                return false;
            }
            PutText(b, f.offset, f.width, f.lenOff, s);
            return true;
        }
        Ipv4 ip = 0;
        Mac mac{};
        // A single condition serves both address kinds: an Ip field parses into `ip` and a Mac
        // field into `mac`, and the matching Put below writes only that one.
        if (f.kind == FieldKind::Ip ? !ParseIp(s, ip) : !ParseMac(s, mac)) {
            why = name + ": malformed address '" + s + "'";
            return false;
        }
        f.kind == FieldKind::Ip ? PutIp(b, f.offset, ip) : PutMac(b, f.offset, mac);
        return true;
    }
    // The signed read refuses negative integers before the unsigned read; booleans, floats and
    // strings fail is_number_integer.
    if (!v.is_number_integer() || v.get<std::int64_t>() < 0) {
        why = name + ": expected an unsigned number";
        return false;
    }
    const auto n = v.get<std::uint64_t>();
    // The limit follows the field's width. For example, 300 in a U8 field is above 0xFF and is
    // refused rather than stored as 44.
    const std::uint64_t max = f.kind == FieldKind::U8 ? 0xFF : f.kind == FieldKind::U16 ? 0xFFFF : 0xFFFFFFFF;
    if (n > max) {
        why = name + ": out of range";
        return false;
    }
    if (f.kind == FieldKind::U8) {
        Put8(b, f.offset, static_cast<std::uint8_t>(n));
    } else if (f.kind == FieldKind::U16) {
        PutLe16(b, f.offset, static_cast<std::uint16_t>(n));
    } else {
        PutLe32(b, f.offset, static_cast<std::uint32_t>(n));
    }
    return true;
}
} // namespace

// Looks the field up by its report name and quotes an unknown name in `why`.
bool SetFieldFromJson(ReportBlock& block, std::string_view name, const nlohmann::json& value,
                      std::string& why) {
    const ReportField* f = FindReportField(name);
    if (f == nullptr) {
        why = "unknown field \"" + std::string(name) + "\"";
        return false;
    }
    return SetField(block, *f, value, why);
}

// Writes one object per device, in fleet order, under "devices". A negative surveyAps is left out.
// The keys are the same ones FleetFromJson accepts.
nlohmann::json FleetToJson(const std::vector<SimDevice>& fleet) {
    nlohmann::json devices = nlohmann::json::array();
    for (const SimDevice& d : fleet) {
        nlohmann::json j;
        j["mac"] = MacText(d.mac);
        j["ap_type"] = d.apType;
        j["up_time"] = d.upTimeAtBoot;
        if (d.surveyAps >= 0) {
            j["survey_aps"] = d.surveyAps;
        }
        for (const ReportField& f : ReportFields()) {
            j[f.name] = FieldValue(d.block, f);
        }
        devices.push_back(std::move(j));
    }
    return nlohmann::json{{"devices", devices}};
}

namespace {
// A survey answer names its datagrams in one byte, 32 access points each.
constexpr std::int64_t kMaxSurveyAps = 200 * 32; // room left for the fleet's own
} // namespace

// Each entry takes the planned address of its index as its generated base, so a file with more
// entries than plan.addresses is refused at once.
bool FleetFromJson(const nlohmann::json& doc, std::uint64_t seed, const AddressPlan& plan,
                   std::vector<SimDevice>& out, std::string& why) {
    if (!doc.is_object() || !doc.contains("devices") || !doc["devices"].is_array()) {
        why = "expected an object with a \"devices\" array";
        return false;
    }
    const auto& list = doc["devices"];
    if (list.size() > plan.addresses.size()) {
        why = "more devices than addresses";
        return false;
    }
    std::vector<SimDevice> fleet;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto& j = list[i];
        const std::string where = "device " + std::to_string(i) + ": ";
        if (!j.is_object()) {
            why = where + "expected an object";
            return false;
        }
        // Each entry begins as the generated device with model 0, and any key the entry leaves out
        // keeps its generated value.
        SimDevice d = GenerateDevice(seed, i, plan.addresses[i], plan);
        for (const auto& [key, value] : j.items()) {
            if (key == "mac") {
                if (!value.is_string() || !ParseMac(value.get<std::string>(), d.mac)) {
                    why = where + "malformed mac";
                    return false;
                }
                // The SSID MAC follows the new MAC with its last byte plus one, wrapping 0xFF to
                // 0x00; for example, a MAC ending in 10 gives 11. An explicit "ssid_mac" in the
                // same entry wins whatever the key order.
                Mac ssidMac = d.mac;
                ssidMac[5] = static_cast<std::uint8_t>(ssidMac[5] + 1);
                if (!j.contains("ssid_mac")) {
                    PutMac(d.block, layout::rep::kSsidMac, ssidMac);
                }
            } else if (key == "ap_type" || key == "up_time") {
                // ap_type must fit in 16 bits and up_time in 32 bits. Both checks run before the
                // narrowing get, so no value is cut.
                const std::uint64_t limit = key == "ap_type" ? 0xFFFF : 0xFFFFFFFF;
                if (!value.is_number_integer() || value.get<std::int64_t>() < 0 ||
                    value.get<std::uint64_t>() > limit) {
                    why = where + key + ": expected an unsigned number";
                    return false;
                }
                key == "ap_type" ? d.apType = value.get<std::uint16_t>()
                                 : d.upTimeAtBoot = value.get<std::uint32_t>();
            } else if (key == "survey_aps") {
                // The cap is kMaxSurveyAps, 200 × 32 = 6400 foreign access points.
                if (!value.is_number_integer() || value.get<std::int64_t>() < 0 ||
                    value.get<std::int64_t>() > kMaxSurveyAps) {
                    why = where + key + ": expected a number from 0 to " + std::to_string(kMaxSurveyAps);
                    return false;
                }
                d.surveyAps = value.get<int>();
            } else if (const ReportField* f = FindReportField(key)) {
                std::string fieldWhy;
                if (!SetField(d.block, *f, value, fieldWhy)) {
                    why = where + fieldWhy;
                    return false;
                }
            } else {
                why = where + "unknown field \"" + key + "\"";
                return false;
            }
        }
        // The address is read back from the block after every key is applied, so an "ip" key
        // changes where the device sends from.
        d.address = d.factoryAddress = GetIp(d.block, layout::rep::kIp);
        // Factory defaults are computed from the finished block, MAC and type code, so they
        // include every override.
        d.factory = FactoryDefaults(d.block, d.mac, d.apType);
        fleet.push_back(d);
    }
    // Compares each pair of MACs. The reported index is the later of the two equal devices.
    for (std::size_t i = 0; i < fleet.size(); ++i) {
        for (std::size_t k = 0; k < i; ++k) {
            if (fleet[i].mac == fleet[k].mac) {
                why = "device " + std::to_string(i) + ": mac used twice";
                return false;
            }
        }
    }
    out = std::move(fleet);
    return true;
}

} // namespace cpe::sim
