/*
 * Implements the adapters command. It lists the network adapters a search would use, or only the
 * loopback ones, as one row per adapter written by the shared row writer.
 */
#include "cli/adapters_command.h"

#include "cli/CliSession.h"
#include "cli/command_options.h"
#include "link/bytes.h"
#include "link/local_adapter.h"

#include <iostream>

namespace cpe::cli {
namespace {

// Each pair is a column header and the row key it shows; Addresses shows the joined text, not the
// addresses array.
constexpr TableColumn kAdapterColumns[] = {
    {"Name", "name"}, {"MAC", "mac"}, {"Addresses", "addresses_str"}, {"Description", "description"}};

} // namespace

int RunAdapters(bool loopback, OutputFormat format, std::ostream& out) {
    const std::vector<LocalAdapter> adapters = loopback ? LoopbackAdapters() : EnumerateSystemAdapters();
    std::vector<nlohmann::ordered_json> rows;
    for (const LocalAdapter& a : adapters) {
        nlohmann::ordered_json j;
        j["name"] = a.name;
        j["mac"] = MacText(a.mac.data());
        nlohmann::ordered_json addresses = nlohmann::ordered_json::array();
        std::string text;
        for (const AdapterAddress& address : a.addresses) {
            addresses.push_back({{"ip", address.address}, {"ip_mask", address.mask}});
            text += (text.empty() ? "" : " ") + address.address + "/" + address.mask;
        }
        j["addresses"] = addresses;
        j["addresses_str"] = text;
        j["description"] = a.description;
        rows.push_back(j);
    }
    WriteRows(out, rows, format, kAdapterColumns, nlohmann::ordered_json::object(), "adapter(s)");
    // The exit code is always OK, even when there are no adapters.
    return kExitOk;
}

namespace {

class AdaptersCommand final : public Command {
public:
    AdaptersCommand() : Command("adapters", "list the network adapters a search uses") {}
    int Run() override { return RunAdapters(loopback_, format_, std::cout); }

protected:
    void AddOptions(CLI::App& c) override {
        c.add_flag("--loopback", loopback_, "lo only, as loopback mode");
        AddFormatOption(c, format_);
    }

private:
    bool loopback_ = false;
    OutputFormat format_ = OutputFormat::Table;
};

} // namespace

std::unique_ptr<Command> MakeAdaptersCommand() {
    return std::make_unique<AdaptersCommand>();
}

} // namespace cpe::cli
