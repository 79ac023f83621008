#pragma once

#include "SimDevice.h"
#include "address_setup.h"
#include "fleet_gen.h"

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

// Fleet files: {"devices": [{"mac": "...", "ap_type": 14, "up_time": 100, "ap_name": "...", ...}]}
// with the report fields by name. A device in a file starts as the generated device of its
// index and takes every field the file gives; "ip" also chooses the address it sends from, and
// "survey_aps" the number of foreign access points its survey hears (besides the fleet's own).
namespace cpe::sim {

// Sets one named report field from its JSON form (number, dotted address, MAC text or text).
bool SetFieldFromJson(ReportBlock& block, std::string_view name, const nlohmann::json& value,
                      std::string& why);

nlohmann::json FleetToJson(const std::vector<SimDevice>& fleet);

// Builds the fleet a file describes. `plan` gives the default addresses (at least one per
// device in the file). Returns false with a reason for a malformed file.
bool FleetFromJson(const nlohmann::json& doc, std::uint64_t seed, const AddressPlan& plan,
                   std::vector<SimDevice>& out, std::string& why);

// `count` addresses of `cidr` with its mask, the first host as the gateway.
bool PlanAddresses(const Cidr& cidr, std::size_t count, AddressPlan& plan, std::string& why);

// A fleet file's text: parses it, gives each device an address of `cidr` and builds the fleet.
// False with a reason for text that is not JSON or not a fleet, or too many devices for the block.
bool FleetFromText(std::string_view text, std::uint64_t seed, const Cidr& cidr, std::vector<SimDevice>& out,
                   std::string& why);

} // namespace cpe::sim
