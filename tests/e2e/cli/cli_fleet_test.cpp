// The fleet's configuration as a file against cpe-sim on loopback: export, plan and apply, with
// the requests on the wire compared with bytes written out by hand.
#include "NamespacePair.h"
#include "cli_run.h"

#include <set>
#include <sys/stat.h>

namespace cpe::e2e {
namespace {

constexpr const char* kMac = "02:00:00:00:00:01";
constexpr const char* kOtherMac = "02:00:00:00:00:02";
// This MAC is given to neither device in StartPair, so a file naming it should be reported as not
// found.
constexpr const char* kSilentMac = "02:00:00:00:00:63";

// Two lowercase hex digits per byte, high nibble first; 'M' (0x4d) gives "4d". Using unsigned char
// keeps bytes of 0x80 and above from indexing below the table.
std::string Hex(const std::string& text) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : text) {
        hex += kDigits[c >> 4];
        hex += kDigits[c & 0xf];
    }
    return hex;
}

class CliFleetTest : public CliOpsFixture {
protected:
    // Two access points in different work modes, no security, known names and power ranges.
    void StartPair() {
        // The first device's power range of 8 to 26 is what the refusal test relies on.
        nlohmann::json fleet = {
            {"devices",
             {{{"mac", kMac},
               {"ap_name", "Roof"},
               {"work_mode", 1},
               {"secure_mode", 0},
               {"tx_power_min", 8},
               {"tx_power_max", 26},
               {"tx_power", 20}},
              {{"mac", kOtherMac}, {"ap_name", "Mast"}, {"work_mode", 4}, {"secure_mode", 0}}}}};
        std::ofstream(PathIn("sim_fleet.json")) << fleet.dump();
        StartSim({"--loopback", "--devices", "2", "--seed", "5", "--fleet", PathIn("sim_fleet.json"),
                  "--answer-spread-ms", "50", "--time-scale", "0.05"});
    }

    // Writes the document pretty-printed and returns its path; writing the same name again
    // overwrites the file.
    std::string Write(const std::string& name, const nlohmann::json& doc) {
        std::ofstream(PathIn(name)) << doc.dump(2);
        return PathIn(name);
    }

    // Both devices' change requests are summed, so a result of 0 means nothing was sent to either.
    std::size_t ChangeCount() { return Changes(kMac).size() + Changes(kOtherMac).size(); }

    // Parsing with exceptions off gives a non-object for bad output, so both that and a missing
    // "devices" key yield an empty array instead of a throw.
    static nlohmann::json Exported(const Run& run) {
        const auto doc = nlohmann::json::parse(run.out, nullptr, false);
        return doc.is_object() ? doc.value("devices", nlohmann::json::array()) : nlohmann::json::array();
    }
};

TEST_F(CliFleetTest, ExportOfAMixedFleetIsSortedKeepsSecretsBackAndChangesNothingFedBack) {
    StartSim(
        {"--loopback", "--devices", "12", "--seed", "7", "--answer-spread-ms", "50", "--time-scale", "0.05"});
    const auto run = Cli({"export", "--loopback", "--seconds", "2"});
    ASSERT_EQ(run.rc, 0) << run.err;
    const auto devices = Exported(run);
    ASSERT_EQ(devices.size(), 12u) << run.out;
    std::set<std::string> modes;
    bool someSecretOmitted = false;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        const auto& d = devices[i];
        if (i > 0) {
            // Strictly ascending MACs: the export is sorted and has no duplicates.
            EXPECT_LT(devices[i - 1]["mac"].get<std::string>(), d["mac"].get<std::string>());
        }
        for (const char* key : {"mac", "ip", "model", "version", "work_mode", "ssid", "name", "mask"}) {
            EXPECT_TRUE(d.contains(key)) << key << " " << d.dump();
        }
        for (const char* secret : {"key", "wep-key1", "radius-key"}) {
            EXPECT_FALSE(d.contains(secret)) << d.dump();
        }
        // Exported without secrets, at least one device must be marked as having them left out.
        someSecretOmitted = someSecretOmitted || d.contains("secrets_omitted");
        modes.insert(d["work_mode"].get<std::string>());
    }
    EXPECT_TRUE(someSecretOmitted);
    // The 12 seeded devices must cover at least three work modes.
    EXPECT_GE(modes.size(), 3u);

    // The backup: every secret, a file only its owner reads; planned against the fleet it is a
    // plan without a change.
    const auto backup =
        Cli({"export", "--with-secrets", "--output", PathIn("backup.json"), "--loopback", "--seconds", "2"});
    ASSERT_EQ(backup.rc, 0) << backup.err;
    struct stat st {};
    ASSERT_EQ(::stat(PathIn("backup.json").c_str(), &st), 0);
    // Only the owner's read and write bits may be set.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const auto plan =
        Cli({"plan", PathIn("backup.json"), "--loopback", "--seconds", "2", "--format", "json"});
    ASSERT_EQ(plan.rc, 0) << plan.out << plan.err;
    const auto planned = nlohmann::json::parse(plan.out); // the loop below reads into it
    for (const auto& p : planned["devices"]) {
        EXPECT_EQ(p["status"], "unchanged") << p.dump();
    }

    // One exported object, as it stands, given to configure --from: nothing to send.
    std::ifstream in(PathIn("backup.json"));
    const auto full = nlohmann::json::parse(in)["devices"];
    for (const auto& d : full) {
        const std::string mac = d["mac"];
        const auto configure = Cli({"configure", mac, "--from", Write("one.json", d), "--loopback",
                                    "--seconds", "1", "--format", "json"});
        ASSERT_EQ(configure.rc, 0) << mac << configure.out << configure.err;
        // configure prints a JSON array; its first element carries the outcome.
        EXPECT_EQ(nlohmann::json::parse(configure.out)[0]["detail"], "nothing to send") << mac;
        EXPECT_TRUE(Changes(mac).empty()) << mac;
    }
}

TEST_F(CliFleetTest, CsvExportIsReadByAStandardCsvReader) {
    StartSim(
        {"--loopback", "--devices", "6", "--seed", "7", "--answer-spread-ms", "50", "--time-scale", "0.05"});
    const auto json = Cli({"export", "--loopback", "--seconds", "2"});
    ASSERT_EQ(json.rc, 0) << json.err;
    const auto csv =
        Cli({"export", "--format", "csv", "--output", PathIn("fleet.csv"), "--loopback", "--seconds", "2"});
    ASSERT_EQ(csv.rc, 0) << csv.err;
    // Python's csv module reads it back into the JSON export's keys and values.
    const std::string script = "import csv,json,sys\n"
                               "rows=list(csv.DictReader(open(sys.argv[1],newline='',encoding='utf-8')))\n"
                               "json.dump(rows,open(sys.argv[2],'w'))\n";
    // RunCommand must return 0, meaning the Python reader accepted the file.
    ASSERT_EQ(RunCommand({"python3", "-c", script, PathIn("fleet.csv"), PathIn("rows.json")}), 0);
    std::ifstream in(PathIn("rows.json"));
    const auto rows = nlohmann::json::parse(in);
    const auto devices = Exported(json);
    // Rows are compared with the JSON export by index, so both must list the devices in the same
    // order.
    ASSERT_EQ(rows.size(), devices.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // DictReader yields only strings, so each check passes only where the JSON export's value
        // is the same string.
        for (const auto& [key, value] : devices[i].items()) {
            if (key == "secrets_omitted") {
                continue;
            }
            EXPECT_EQ(rows[i][key], value) << key;
        }
    }
}

TEST_F(CliFleetTest, AnEditedExportPlansItsEditsAppliesTheDialogsBytesAndThenNothing) {
    StartPair();
    const auto exported = Cli({"export", kMac, "--loopback", "--seconds", "1"});
    ASSERT_EQ(exported.rc, 0) << exported.err;
    auto doc = nlohmann::json::parse(exported.out);
    ASSERT_EQ(doc["devices"].size(), 1u);
    doc["devices"][0]["ssid"] = "Harbour";
    doc["devices"][0]["reboot-at"] = "03:30";
    doc["devices"][0]["reboot-days"] = "mon,fri";
    const std::string file = Write("edited.json", doc);

    const auto plan = Cli({"plan", file, "--loopback", "--seconds", "1", "--format", "json"});
    ASSERT_EQ(plan.rc, 0) << plan.out << plan.err;
    const auto planned = nlohmann::json::parse(plan.out)["devices"];
    ASSERT_EQ(planned.size(), 1u);
    std::set<std::string> keys;
    for (const auto& c : planned[0]["changes"]) {
        keys.insert(c["key"].get<std::string>());
    }
    const std::set<std::string> edited = {"ssid", "reboot-at", "reboot-days"};
    std::set<std::string> expected;
    for (const auto& k : edited) {
        // Only edits that differ from the exported value should be planned. A key missing from the
        // export reads as the empty string.
        if (doc["devices"][0][k] != nlohmann::json::parse(exported.out)["devices"][0].value(k, "")) {
            expected.insert(k);
        }
    }
    EXPECT_EQ(keys, expected) << planned.dump();
    // Wireless (type 4, the short form of 328 bytes) then the schedule (type 5, 4 bytes).
    ASSERT_EQ(planned[0]["requests"].size(), 2u);
    EXPECT_EQ(planned[0]["requests"][0]["msg_type"], 4);
    EXPECT_EQ(planned[0]["requests"][1]["msg_type"], 5);
    EXPECT_EQ(planned[0]["requests"][1]["data_len"], 4);
    // Planning sends nothing to either device.
    EXPECT_EQ(ChangeCount(), 0u);

    const auto apply = Cli({"apply", file, "--yes", "--loopback", "--seconds", "1", "--format", "json"});
    ASSERT_EQ(apply.rc, 0) << apply.out << apply.err;
    const auto results = nlohmann::json::parse(apply.out);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0]["verified"].get<bool>()) << results[0].dump();
    const auto changes = Changes(kMac);
    // Exactly two requests reached kMac, in the order the plan listed them.
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0]["msg_type"], 4);
    EXPECT_EQ(changes[1]["msg_type"], 5);
    // The wireless block as the device reported it (report bytes 100 to 427) with only the SSID
    // (block offset 31: 32 bytes and the length) replaced.
    Events().Refresh();
    const auto reports = Events().Matching({{"dir", "tx"}, {"msg_type", 2}, {"mac", kMac}});
    ASSERT_FALSE(reports.empty());
    // The payload is in hex, so byte offsets and lengths double: 100 and 328 bytes become 200 and
    // 656 characters.
    std::string block = reports.front().value("payload", "").substr(100 * 2, 328 * 2);
    // "Harbour" gives 14 hex digits; (32 − 7) × 2 = 50 zeros pad it to 64 digits, i.e. 32 bytes;
    // "07" is the length byte. That makes 66 digits, replacing 33 bytes.
    block.replace(31 * 2, 33 * 2, Hex("Harbour") + std::string((32 - 7) * 2, '0') + "07");
    // Only the first 328 bytes of the sent payload are compared.
    EXPECT_EQ(changes[0]["payload"].get<std::string>().substr(0, 328 * 2), block);
    // On, Monday (0x02) and Friday (0x20), 03:30 as minute 210 little-endian.
    EXPECT_EQ(changes[1]["payload"], "0122d200");
    EXPECT_TRUE(Changes(kOtherMac).empty());

    // Idempotent: the same file plans no change and sends nothing.
    const auto again = Cli({"plan", file, "--loopback", "--seconds", "1", "--format", "json"});
    ASSERT_EQ(again.rc, 0) << again.err;
    EXPECT_EQ(nlohmann::json::parse(again.out)["devices"][0]["status"], "unchanged") << again.out;
    const auto reapply = Cli({"apply", file, "--yes", "--loopback", "--seconds", "1"});
    ASSERT_EQ(reapply.rc, 0) << reapply.out << reapply.err;
    // Still two changes, so the reapply sent nothing new.
    EXPECT_EQ(Changes(kMac).size(), 2u);
}

TEST_F(CliFleetTest, ARefusedValueSendsNothingAndASilentDeviceIsNotFound) {
    StartPair();
    // The file lists kOtherMac first, yet planned[0] is kMac.
    const std::string refused =
        Write("refused.json",
              {{"devices", {{{"mac", kOtherMac}, {"ssid", "Fine"}}, {{"mac", kMac}, {"power", "99"}}}}});
    const auto plan = Cli({"plan", refused, "--loopback", "--seconds", "1", "--format", "json"});
    // Exit code 5 for a refused value. The whole file is refused: even kOtherMac's acceptable SSID
    // is never sent.
    EXPECT_EQ(plan.rc, 5) << plan.out << plan.err;
    const auto planned = nlohmann::json::parse(plan.out)["devices"];
    ASSERT_EQ(planned.size(), 2u);
    EXPECT_EQ(planned[0]["mac"], kMac);
    EXPECT_EQ(planned[0]["status"], "refused");
    // The refusal quotes the 8 to 26 range given to kMac in StartPair.
    EXPECT_EQ(planned[0]["refusal"], "Power value range:8-26");
    const auto apply = Cli({"apply", refused, "--yes", "--loopback", "--seconds", "1"});
    EXPECT_EQ(apply.rc, 5) << apply.out << apply.err;
    EXPECT_EQ(ChangeCount(), 0u);

    const std::string silent =
        Write("silent.json",
              {{"devices", {{{"mac", kSilentMac}, {"ssid", "x"}}, {{"mac", kMac}, {"ssid", "Roof"}}}}});
    // Text output: the test looks for the MAC followed by two spaces, and the run exits 1.
    const auto missing = Cli({"plan", silent, "--loopback", "--seconds", "1"});
    EXPECT_EQ(missing.rc, 1) << missing.out << missing.err;
    EXPECT_NE(missing.out.find(std::string(kSilentMac) + "  "), std::string::npos) << missing.out;
    EXPECT_NE(missing.out.find("not found"), std::string::npos) << missing.out;
    EXPECT_EQ(ChangeCount(), 0u);
}

TEST_F(CliFleetTest, AMatchObjectReachesOnlyTheDevicesItMatches) {
    StartPair();
    const auto exported = Exported(Cli({"export", "--loopback", "--seconds", "1"}));
    ASSERT_EQ(exported.size(), 2u);
    ASSERT_NE(exported[0]["work_mode"], exported[1]["work_mode"]);
    const std::string file =
        Write("match.json",
              {{"devices", {{{"match", {{"work_mode", exported[1]["work_mode"]}}}, {"name", "Matched"}}}}});
    const auto apply = Cli({"apply", file, "--yes", "--loopback", "--seconds", "1", "--format", "json"});
    ASSERT_EQ(apply.rc, 0) << apply.out << apply.err;
    const auto results = nlohmann::json::parse(apply.out);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0]["mac"], kOtherMac);
    EXPECT_TRUE(results[0]["verified"].get<bool>());
    EXPECT_TRUE(Changes(kMac).empty());
    const auto changes = Changes(kOtherMac);
    ASSERT_EQ(changes.size(), 1u);
    // The name change goes as a single type-8 request: the name padded to 32 bytes, then the
    // length byte 07.
    EXPECT_EQ(changes[0]["msg_type"], 8);
    EXPECT_EQ(changes[0]["payload"], Hex("Matched") + std::string((32 - 7) * 2, '0') + "07");
}

} // namespace
} // namespace cpe::e2e
