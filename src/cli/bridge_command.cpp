/*
 * Implements the bridge command, which makes one device a station of an access point it can hear.
 * The planner surveys the station and checks that the access point is among the rows heard. It
 * then walks a throwaway BridgeWizardForm through the survey, security and IP pages with the given
 * options, so that refusals appear before anything is saved. The send step repeats the same walk
 * on the batch's link and saves at the finish page. Verification then checks for the access point
 * and the address that the check walk collected.
 */
#include "cli/bridge_command.h"

#include "cli/command_options.h"
#include "cli/request_batch.h"
#include "core/CodePage.h"
#include "forms/bridge/BridgePageForm.h"
#include "forms/bridge/BridgeWizardForm.h"
#include "forms/bridge/bridge_verification.h"
#include "forms/requests/ip_range.h"
#include "forms/rules/radio_lists.h"
#include "lang/language.h"
#include "link/bytes.h"
#include "store/vocabulary.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <memory>

namespace cpe::cli {
namespace {

using Values = std::map<std::string, std::string>;
using namespace radio_code;

// Stands in for the survey list's tick: the wizard reads the chosen access point's MAC from here.
class TickedAp final : public ISurveySelection {
public:
    explicit TickedAp(std::string mac) : mac_(std::move(mac)) {}
    std::string TickedApMac() const override { return mac_; }

private:
    std::string mac_;
};

// The wizard's message boxes: its refusals are read from lastRefusal().
class QuietMessages final : public IOperatorMessages {
public:
    void ShowMessage(const std::string&, MessageIcon, bool) override {}
};

// Maps the option spellings to the radio codes the security list holds; the keys match the
// --security IsMember list, so at() finds every accepted value.
const std::map<std::string, int> kSecurityNames = {{"none", kSecureNone},
                                                   {"wep", kSecureWep},
                                                   {"wpa-psk", kSecureWpaPsk},
                                                   {"wpa2-psk", kSecureWpa2Psk},
                                                   {"mixed", kSecureMixedPsk}};
// aes-tkip is a second spelling of kTkipAes.
const std::map<std::string, PskCipher> kCipherNames = {{"aes", PskCipher::kAes},
                                                       {"tkip", PskCipher::kTkip},
                                                       {"tkip-aes", PskCipher::kTkipAes},
                                                       {"aes-tkip", PskCipher::kTkipAes}};
constexpr int kWepKeys = 4;

// Returns null when the option was not given, so the page keeps its pre-filled value.
const std::string* Given(const Values& v, const std::string& name) {
    const auto it = v.find(name);
    return it == v.end() ? nullptr : &it->second;
}

// The security page's entries from the options; the reason when one cannot be chosen.
std::string ApplySecurity(CBridgeSecureForm& page, const Values& v) {
    BridgeSecureState& s = page.state();
    if (const std::string* ssid = Given(v, "ssid")) {
        s.ssid = DecodeUtf8(*ssid);
    }
    if (const std::string* channel = Given(v, "channel")) {
        // auto maps to kChannelAuto and anything else goes through atoi; the validator allows at
        // most three digits, so "011" gives 11.
        const int n = *channel == "auto" ? kChannelAuto : std::atoi(channel->c_str());
        // Only channels in the page's own list are accepted; FindData gives -1 for any other.
        const int position = s.channel.FindData(n);
        if (position < 0) {
            return "cpe-cli: channel " + *channel + " is not offered for this device";
        }
        // The channel is set on the list directly, while security below goes through the page's
        // handler.
        s.channel.selected = position;
    }
    if (const std::string* security = Given(v, "security")) {
        const int position = s.security.FindData(kSecurityNames.at(*security));
        if (position < 0) {
            return "cpe-cli: this device does not offer the security " + *security;
        }
        // Selecting through the page's handler mirrors a choice made in the list, not just a
        // stored index.
        page.OnSecuritySelected(position);
    }
    if (const std::string* cipher = Given(v, "cipher")) {
        page.OnCipherChecked(kCipherNames.at(*cipher));
        // The handler may reject the cipher for the chosen security; the state not matching
        // afterwards is how the rejection shows.
        if (s.cipher != kCipherNames.at(*cipher)) {
            return "cpe-cli: the cipher " + *cipher + " is not offered with this security";
        }
    }
    if (const std::string* key = Given(v, "key")) {
        // Text options are decoded from UTF-8 before they enter the page.
        s.key = DecodeUtf8(*key);
    }
    for (int i = 0; i < kWepKeys; ++i) {
        // wep-key1 to wep-key4 fill keys[0] to keys[3].
        if (const std::string* key = Given(v, "wep-key" + std::to_string(i + 1))) {
            s.wep.keys[static_cast<std::size_t>(i)] = DecodeUtf8(*key);
        }
    }
    if (const std::string* which = Given(v, "wep-default")) {
        // The option counts keys from 1 and the list's data from 0: --wep-default 2 selects the
        // entry whose data is 1.
        s.wep.defaultKey.selected = s.wep.defaultKey.FindData(std::atoi(which->c_str()) - 1);
    }
    return {};
}

void ApplyAddresses(CBridgeIPSetForm& page, const Values& v) {
    const std::array<std::pair<const char*, IpControl>, kIpAddressControls> names = {
        {{"ip", IpControl::kIp},
         {"mask", IpControl::kMask},
         {"gateway", IpControl::kGateway},
         {"dns1", IpControl::kDns1},
         {"dns2", IpControl::kDns2}}};
    for (const auto& [name, control] : names) {
        if (const std::string* text = Given(v, name)) {
            // addresses() is indexed by the control's value, so each option lands in its own
            // field.
            page.addresses()[static_cast<std::size_t>(control)] = DecodeUtf8(*text);
        }
    }
}

// Survey page (the AP ticked), security page, IP page, up to the finish page: the wizard's
// refusal (translated) or the option's, empty when it stands on the finish page.
std::string WalkToFinish(BridgeWizardForm& wizard, const Values& v) {
    // Enables Next on the survey page, since TickedAp already supplies the ticked MAC.
    wizard.SetSurveyNextEnabled(true);
    if (wizard.Next() != BridgeWizardForm::Step::kMoved) {
        return "cpe-cli: the wizard did not take the access point";
    }
    // The options' own refusals on the security page come before the wizard's checks.
    if (std::string why = ApplySecurity(wizard.security(), v); !why.empty()) {
        return why;
    }
    // Two more steps follow, security to IP and IP to finish; a refusal at either one falls
    // through to lastRefusal below.
    if (wizard.Next() == BridgeWizardForm::Step::kMoved) {
        ApplyAddresses(wizard.ip(), v);
        if (wizard.Next() == BridgeWizardForm::Step::kMoved) {
            return {};
        }
    }
    // The wizard's refusal is translated; without one, the wizard simply did not move.
    return wizard.lastRefusal() ? TranslateText(wizard.lastRefusal()->text)
                                : std::string("cpe-cli: the wizard stayed on its page");
}

} // namespace

int RunBridge(const BridgeArgs& args, std::ostream& out, std::ostream& err) {
    auto planner = [&args](CliSession& session, const std::vector<DeviceTarget>& targets) {
        BatchPlan plan;
        // Only one MAC is passed to RunBatchCommand, so the first target is the station.
        const DeviceTarget& station = targets.front();
        // A target without a record gets an empty plan.
        if (!station.record) {
            return plan;
        }
        // The mode switch reported in the device's record must allow bridge mode.
        if (!ModeSwitchAllowsBridge(station.record->mode_btn_status())) {
            plan.refusal = TranslateText(kModeSwitchRefusal);
            return plan;
        }
        // Survey problems exit with kExitFailure; refusals from the pages, further down, exit with
        // kExitRefused.
        plan.refusalCode = kExitFailure;
        const std::vector<SurveyRow> heard = RunSurveyPass(session, *station.record, args.survey.tickMs);
        if (heard.empty()) {
            plan.refusal = "cpe-cli: " + station.mac + " did not answer the survey";
            return plan;
        }
        if (std::none_of(heard.begin(), heard.end(),
                         [&](const SurveyRow& r) { return r.texts[2] == args.ap; })) {
            plan.refusal = "cpe-cli: the access point " + args.ap + " was not found in the survey";
            return plan;
        }
        plan.refusalCode = kExitRefused;
        const BridgeTarget target{station.record->ip(), station.mac, station.record->ap_type()};
        TickedAp ticked(args.ap);
        QuietMessages quiet;
        std::string address;
        {
            BridgeWizardForm check({session.link(), session.store(), session.store(), ticked, quiet},
                                   *station.record, target);
            plan.refusal = WalkToFinish(check, args.values);
            // The address comes from the IP page's collected bytes at the kIp offset, so it
            // reflects any --ip given.
            address = IpText(check.ip().collected().data() + ip_set_offset::kIp);
        }
        if (!plan.refusal.empty()) {
            return plan;
        }
        // Rebuilds the wizard on the link the batch provides, because the check wizard is gone;
        // JoinSend runs only when the walk reaches the finish page and the next step saves.
        plan.send = [&session, &args, station, target](IPageLink& link) {
            TickedAp ap(args.ap);
            QuietMessages messages;
            BridgeWizardForm wizard({link, session.store(), session.store(), ap, messages}, *station.record,
                                    target);
            if (WalkToFinish(wizard, args.values).empty() &&
                wizard.Next() == BridgeWizardForm::Step::kSaved) {
                wizard.JoinSend();
            }
        };
        // Verification expects the station to report the access point and the address found by the
        // check walk.
        plan.verify = [&args, address](const DeviceTarget&) {
            return BridgeVerification({args.ap, address});
        };
        return plan;
    };
    return RunBatchCommand(args.survey.session, {args.survey.mac}, planner, out, err);
}

namespace {

class BridgeCommand final : public Command {
public:
    BridgeCommand()
        : Command("bridge",
                  "make a device a station of a surveyed access point, as the bridge wizard's Save does") {}

    int Run() override {
        // Catches an --ap that was given with an empty value.
        if (args_.ap.empty()) {
            std::cerr << "cpe-cli: bridge needs the access point's MAC (--ap)\n";
            return kExitUsage;
        }
        return RunBridge(args_, std::cout, std::cerr);
    }

protected:
    void AddOptions(CLI::App& c) override {
        AddMacArgument(c, args_.survey.mac, "the device that becomes a station");
        c.add_option("--ap", args_.ap, "MAC of the surveyed access point to join")
            ->required()
            ->transform(MacAddress())
            ->type_name("MAC");
        AddValue(c, "ssid", "SSID (default: the access point's)");
        const CLI::Validator channel(
            [](std::string& v) {
                // Accepts one to three digits or auto: 6 and 149 pass, while 1000 and auto6 fail;
                // whether the device offers the channel is checked later.
                const bool number = !v.empty() && v.size() <= 3 && std::all_of(v.begin(), v.end(), ::isdigit);
                return number || v == "auto" ? std::string() : "a channel number or auto";
            },
            "N|auto");
        AddValue(c, "channel", "channel number or auto (default: the access point's)", channel);
        AddValue(c, "security", "none, wep, wpa-psk, wpa2-psk or mixed (default: the access point's)",
                 CLI::IsMember({"none", "wep", "wpa-psk", "wpa2-psk", "mixed"}));
        AddValue(c, "key", "pre-shared key");
        AddValue(c, "cipher", "aes, tkip or tkip-aes (also aes-tkip; default: the access point's)",
                 CLI::IsMember({"aes", "tkip", "tkip-aes", "aes-tkip"}));
        for (int i = 1; i <= kWepKeys; ++i) {
            AddValue(c, "wep-key" + std::to_string(i), "WEP key (ASCII)");
        }
        // Range checks 1 to 4 as typed; ApplySecurity shifts the value to a 0-based index.
        AddValue(c, "wep-default", "the WEP key in use, 1 to 4", CLI::Range(1, kWepKeys));
        AddValue(c, "ip", "the device's address as a station (default: its address)");
        AddValue(c, "mask", "subnet mask (default: the device's)");
        AddValue(c, "gateway", "gateway (default: the device's)");
        AddValue(c, "dns1", "primary DNS server (default: the device's)");
        AddValue(c, "dns2", "secondary DNS server (default: the device's)");
        AddTickOption(c, args_.survey.tickMs, "length of the survey page's tick (default 1000)");
        AddSessionOptions(c, args_.survey.session, true);
    }

private:
    static constexpr int kWepKeys = 4;
    BridgeArgs args_;

    // An option kept by name; `check` limits its value.
    void AddValue(CLI::App& c, const std::string& name, const std::string& help,
                  const CLI::Validator& check = CLI::Validator()) {
        // Each value given is stored in args_.values under its name without dashes, so
        // ApplySecurity and ApplyAddresses see only the options actually given.
        c.add_option_function<std::string>(
             "--" + name, [this, name](const std::string& v) { args_.values[name] = v; }, help)
            ->check(check);
    }
};

} // namespace

std::unique_ptr<Command> MakeBridgeCommand() {
    return std::make_unique<BridgeCommand>();
}

} // namespace cpe::cli
