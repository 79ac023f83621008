#include "cli/adapters_command.h"
#include "cli/bridge_command.h"
#include "cli/campaign_command.h"
#include "cli/configure_command.h"
#include "cli/device_commands.h"
#include "cli/discover_command.h"
#include "cli/doctor_command.h"
#include "cli/mac_argument.h"
#include "cli/serve_command.h"
#include "cli/survey_command.h"
#include "cli/upgrade_command.h"
#include "link/bytes.h"
#include "link/message_types.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <csignal>
#include <functional>
#include <iostream>
#include <map>

namespace {

using namespace cpe::cli;

// SIGINT and SIGTERM are taken by the command's own wait (sigtimedwait); blocked here, before
// any thread exists, so no thread of the link is interrupted by them.
void BlockStopSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

// Everything the command line can carry; each command reads its part.
struct Options {
    SessionArgs session;
    DiscoverArgs discover;
    std::string mac;
    std::vector<std::string> macs;
    std::string name;
    std::string from;
    ConfigureValues values;
    SetIpArgs ip;
    std::string transparentBridge, airslot;
    DoctorArgs doctor;
    UpgradeArgs upgrade;
    CampaignArgs campaign;
    SurveyArgs survey;
    BridgeArgs bridge;
};

void AddFormat(CLI::App* c, OutputFormat& format) {
    c->add_option("--format", format, "table, json or csv")
        ->transform(CLI::CheckedTransformer(
            std::map<std::string, OutputFormat>{
                {"table", OutputFormat::Table}, {"json", OutputFormat::Json}, {"csv", OutputFormat::Csv}},
            CLI::ignore_case));
}

// The options of every command that searches and talks to devices.
void AddSession(CLI::App* c, SessionArgs& s, bool changes) {
    c->add_option("--seconds", s.seconds, "how long to search before acting (default 5)")
        ->check(CLI::Range(1, 3600));
    c->add_flag("--loopback", s.loopback, "use only lo (127.0.0.1/8)");
    c->add_option("--home", s.home, "folder for the log and the device database");
    AddFormat(c, s.format);
    if (changes) {
        c->add_flag("--dry-run", s.dryRun, "print the requests it would send and send nothing");
        c->add_option("--wait", s.waitSeconds, "seconds to keep asking for the report that verifies")
            ->check(CLI::Range(1, 3600));
    }
}

// The survey page's one-second tick, shorter for tests.
void AddTick(CLI::App* c, int& tickMs) {
    c->add_option("--tick-ms", tickMs, "length of the survey page's tick (default 1000)")
        ->check(CLI::Range(1, 1000))
        ->group("");
}

// An option of the bridge command kept by name; `check` limits its value.
void AddBridgeValue(CLI::App* c, Options& o, const std::string& name, const char* help,
                    const CLI::Validator& check = CLI::Validator()) {
    c->add_option_function<std::string>(
         "--" + name, [&o, name](const std::string& v) { o.bridge.values[name] = v; }, help)
        ->check(check);
}

void AddBridgeOptions(CLI::App* c, Options& o) {
    c->add_option("MAC", o.mac, "the device that becomes a station")->required();
    c->add_option("--ap", o.bridge.ap, "MAC of the surveyed access point to join")->required();
    AddBridgeValue(c, o, "ssid", "SSID (default: the access point's)");
    const CLI::Validator channel(
        [](std::string& v) {
            const bool number = !v.empty() && v.size() <= 3 && std::all_of(v.begin(), v.end(), ::isdigit);
            return number || v == "auto" ? std::string() : "a channel number or auto";
        },
        "N|auto");
    AddBridgeValue(c, o, "channel", "channel number or auto (default: the access point's)", channel);
    AddBridgeValue(c, o, "security", "none, wep, wpa-psk, wpa2-psk or mixed (default: the access point's)",
                   CLI::IsMember({"none", "wep", "wpa-psk", "wpa2-psk", "mixed"}));
    AddBridgeValue(c, o, "key", "pre-shared key");
    AddBridgeValue(c, o, "cipher", "aes, tkip or tkip-aes (also aes-tkip; default: the access point's)",
                   CLI::IsMember({"aes", "tkip", "tkip-aes", "aes-tkip"}));
    for (int i = 1; i <= 4; ++i) {
        AddBridgeValue(c, o, "wep-key" + std::to_string(i), "WEP key (ASCII)");
    }
    AddBridgeValue(c, o, "wep-default", "the WEP key in use, 1 to 4", CLI::Range(1, 4));
    AddBridgeValue(c, o, "ip", "the device's address as a station (default: its address)");
    AddBridgeValue(c, o, "mask", "subnet mask (default: the device's)");
    AddBridgeValue(c, o, "gateway", "gateway (default: the device's)");
    AddBridgeValue(c, o, "dns1", "primary DNS server (default: the device's)");
    AddBridgeValue(c, o, "dns2", "secondary DNS server (default: the device's)");
    AddTick(c, o.bridge.survey.tickMs);
    AddSession(c, o.session, true);
}

const CLI::Validator kOnOff = CLI::IsMember({"on", "off"}, CLI::ignore_case);

// One command: its name, its one-line help, its options and what runs it.
struct Command {
    const char* name;
    const char* help;
    std::function<void(CLI::App*, Options&)> options;
    std::function<int(Options&)> run;
};

std::vector<Command> Commands() {
    auto discover =
        Command{"list", "search the network for --seconds and list the devices found (alias: discover)",
                [](CLI::App* c, Options& o) {
                    c->alias("discover");
                    c->add_option("--seconds", o.discover.seconds, "how long to search (default 10)")
                        ->check(CLI::Range(1, 3600));
                    c->add_flag("--loopback", o.discover.loopback, "use only lo (127.0.0.1/8)");
                    c->add_option("--mac", o.mac, "search for one device by MAC (a MAC scan)");
                    AddFormat(c, o.discover.format);
                    c->add_option("--home", o.discover.home, "folder for the log and the device database");
                },
                [](Options& o) { return RunDiscover(o.discover, std::cout, std::cerr); }};
    return {
        discover,
        {"scan-mac", "find one device by MAC with a raw discovery frame (works across subnets)",
         [](CLI::App* c, Options& o) {
             c->add_option("MAC", o.mac, "the device's MAC")->required();
             c->add_option("--seconds", o.discover.seconds, "how long to search (default 10)")
                 ->check(CLI::Range(1, 3600));
             c->add_flag("--loopback", o.discover.loopback, "use only lo (127.0.0.1/8)");
             AddFormat(c, o.discover.format);
             c->add_option("--home", o.discover.home, "folder for the log and the device database");
         },
         [](Options& o) { return RunDiscover(o.discover, std::cout, std::cerr); }},
        {"configure", "change one device's settings as the configuration dialog's Save does",
         [](CLI::App* c, Options& o) {
             c->add_option("MAC", o.mac, "the device's MAC")->required();
             AddSession(c, o.session, true);
             c->add_option("--from", o.from, "a JSON file with the same keys as the options below");
             for (const ConfigureKey& key : ConfigureKeys()) {
                 c->add_option_function<std::string>(
                     std::string("--") + key.name,
                     [&o, name = key.name](const std::string& v) { o.values[name] = v; }, key.help);
             }
         },
         [](Options& o) {
             ConfigureArgs args{o.session, o.mac, {}};
             if (!o.from.empty()) {
                 std::string error;
                 if (!ReadConfigureFile(o.from, args.values, error)) {
                     std::cerr << "cpe-cli: " << error << "\n";
                     return static_cast<int>(kExitUsage);
                 }
             }
             for (const auto& [key, value] : o.values) {
                 args.values[key] = value; // the command line wins over the file
             }
             return RunConfigure(args, std::cout, std::cerr);
         }},
        {"rename", "give one device a new name",
         [](CLI::App* c, Options& o) {
             c->add_option("MAC", o.mac, "the device's MAC")->required();
             c->add_option("NAME", o.name, "the new name")->required();
             AddSession(c, o.session, true);
         },
         [](Options& o) { return RunRename(o.session, o.mac, o.name, std::cout, std::cerr); }},
        {"set-ip", "give devices consecutive addresses from --from, as the batch IP dialog does",
         [](CLI::App* c, Options& o) {
             c->add_option("--from", o.ip.begin, "the first address")->required();
             c->add_option("--to", o.ip.end, "the last address of the range (several devices)");
             c->add_option("--mask", o.ip.mask, "subnet mask (default: the first device's)");
             c->add_option("--gateway", o.ip.gateway, "gateway (default: the first device's)");
             c->add_option("--dns1", o.ip.dns1, "primary DNS server (default: the first device's)");
             c->add_option("--dns2", o.ip.dns2, "secondary DNS server (default: the first device's)");
             c->add_option("MAC", o.macs, "the devices, in the order they get the addresses")->required();
             AddSession(c, o.session, true);
         },
         [](Options& o) { return RunSetIp(o.session, o.ip, o.macs, std::cout, std::cerr); }},
        {"switch", "turn the transparent bridge or AIRSLOT on or off",
         [](CLI::App* c, Options& o) {
             auto* bridge =
                 c->add_option("--transparent-bridge", o.transparentBridge, "on or off")->check(kOnOff);
             c->add_option("--airslot", o.airslot, "on or off")->check(kOnOff)->excludes(bridge);
             c->add_option("MAC", o.macs, "the devices")->required();
             AddSession(c, o.session, true);
         },
         [](Options& o) {
             if (o.transparentBridge.empty() == o.airslot.empty()) {
                 std::cerr << "cpe-cli: switch needs --transparent-bridge or --airslot\n";
                 return static_cast<int>(kExitUsage);
             }
             auto value = [](const std::string& v) -> std::optional<bool> {
                 if (v.empty()) {
                     return std::nullopt;
                 }
                 return v == "on" || v == "ON" || v == "On";
             };
             return RunSwitch(o.session, value(o.transparentBridge), value(o.airslot), o.macs, std::cout,
                              std::cerr);
         }},
        {"survey", "list the access points a device hears, strongest first (the bridge page's survey)",
         [](CLI::App* c, Options& o) {
             c->add_option("MAC", o.mac, "the device's MAC")->required();
             AddTick(c, o.survey.tickMs);
             AddSession(c, o.session, false);
         },
         [](Options& o) {
             o.survey.session = o.session;
             o.survey.mac = o.mac;
             return RunSurvey(o.survey, std::cout, std::cerr);
         }},
        {"bridge", "make a device a station of a surveyed access point, as the bridge wizard's Save does",
         [](CLI::App* c, Options& o) { AddBridgeOptions(c, o); },
         [](Options& o) {
             if (o.bridge.ap.empty()) {
                 std::cerr << "cpe-cli: bridge needs the access point's MAC (--ap)\n";
                 return static_cast<int>(kExitUsage);
             }
             o.bridge.survey.session = o.session;
             o.bridge.survey.mac = o.mac;
             return RunBridge(o.bridge, std::cout, std::cerr);
         }},
        {"reboot", "restart devices (access points with a bridged station first)",
         [](CLI::App* c, Options& o) {
             c->add_option("MAC", o.macs, "the devices")->required();
             AddSession(c, o.session, true);
         },
         [](Options& o) {
             return RunMaintenance(o.session, cpe::KORVA_APRebootRequest, o.macs, std::cout, std::cerr);
         }},
        {"restore", "restore devices to factory settings (bridged access points first)",
         [](CLI::App* c, Options& o) {
             c->add_option("MAC", o.macs, "the devices")->required();
             AddSession(c, o.session, true);
         },
         [](Options& o) {
             return RunMaintenance(o.session, cpe::KORVA_APRestoreRequest, o.macs, std::cout, std::cerr);
         }},
        {"upgrade",
         "upgrade the firmware of at most ten devices of one model through the file server; with --model, "
         "a campaign over that model",
         [](CLI::App* c, Options& o) {
             c->add_option("--file", o.upgrade.file, "the firmware file (.bin)")
                 ->required()
                 ->check(CLI::ExistingFile);
             c->add_option("--tftp-port", o.upgrade.tftpPort,
                           "the file server's UDP port (default: its profile's)")
                 ->check(CLI::Range(1, 65535));
             c->add_option("--tick-ms", o.upgrade.tickMs,
                           "length of the upgrade dialog's tick (default 1000)")
                 ->check(CLI::Range(1, 1000))
                 ->group("");
             c->add_option("MAC", o.macs, "the devices (at most ten without --model)");
             AddCampaignOptions(c, o.campaign);
             AddSession(c, o.session, true);
         },
         [](Options& o) {
             if (!o.campaign.model.empty()) {
                 o.campaign.session = o.session;
                 o.campaign.file = o.upgrade.file;
                 o.campaign.tftpPort = o.upgrade.tftpPort;
                 o.campaign.tickMs = o.upgrade.tickMs;
                 o.campaign.macs = o.macs;
                 return RunCampaign(o.campaign, std::cout, std::cerr);
             }
             if (o.macs.empty()) {
                 std::cerr << "cpe-cli: upgrade needs the devices' MACs, or --model for a campaign\n";
                 return static_cast<int>(kExitUsage);
             }
             o.upgrade.session = o.session;
             o.upgrade.macs = o.macs;
             return RunUpgrade(o.upgrade, std::cout, std::cerr);
         }},
        {"adapters", "list the network adapters a search uses",
         [](CLI::App* c, Options& o) {
             c->add_flag("--loopback", o.session.loopback, "lo only, as loopback mode");
             AddFormat(c, o.session.format);
         },
         [](Options& o) { return RunAdapters(o.session.loopback, o.session.format, std::cout); }},
        {"doctor", "tell why a search may find no device: one line per check",
         [](CLI::App* c, Options& o) {
             c->add_flag("--loopback", o.doctor.loopback, "check lo only, as the console's loopback mode");
         },
         [](Options& o) { return RunDoctorCommand(o.doctor, std::cout); }},
    };
}

// Every MAC of the command line in the store's spelling; false (with the message) on a bad one.
bool CanonicalMacs(Options& o) {
    for (std::string* mac : {&o.mac, &o.bridge.ap}) {
        if (!mac->empty()) {
            const auto canonical = CanonicalMac(*mac);
            if (!canonical) {
                std::cerr << "cpe-cli: \"" << *mac << "\" is not a MAC address\n";
                return false;
            }
            *mac = *canonical;
        }
    }
    for (std::string& mac : o.macs) {
        const auto canonical = CanonicalMac(mac);
        if (!canonical) {
            std::cerr << "cpe-cli: \"" << mac << "\" is not a MAC address\n";
            return false;
        }
        mac = *canonical;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"Korva CPE Assistant engine without a window"};
    app.require_subcommand(1);
    Options options;
    const std::vector<Command> commands = Commands();
    std::vector<CLI::App*> parsers;
    for (const Command& command : commands) {
        CLI::App* c = app.add_subcommand(command.name, command.help);
        command.options(c, options);
        parsers.push_back(c);
    }
    const ServeCommand serve = AddServeCommand(app);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        int rc = app.exit(e);
        return rc == 0 ? kExitOk : kExitUsage;
    }
    if (!CanonicalMacs(options)) {
        return kExitUsage;
    }
    if (!options.mac.empty()) {
        cpe::MacBytes bytes{};
        cpe::ParseMacText(options.mac, bytes.data());
        options.discover.mac = bytes;
    }
    BlockStopSignals();
    if (serve.parser->parsed()) {
        return serve.run();
    }
    for (std::size_t i = 0; i < commands.size(); ++i) {
        if (parsers[i]->parsed()) {
            return commands[i].run(options);
        }
    }
    return kExitUsage;
}
