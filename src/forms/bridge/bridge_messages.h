#pragma once

#include "lang/language.h"

// Texts of the bridge wizard that do not fit a line; the pack check reads each literal from one
// line, so the lines stay whole.
namespace cpe::bridge_message {

// clang-format off
inline constexpr const char* kWepNotSupported = CPE_TR("This device does not support WEP, so it cannot join this access point. Please go back and choose an access point with another security mode.");
inline constexpr const char* kReportedSecurity = CPE_TR("The access point reports a security mode this page cannot set. Please choose the security the access point uses.");
inline constexpr const char* kFinish = CPE_TR("You are configuring the device to work as Station mode.");
// clang-format on

} // namespace cpe::bridge_message
