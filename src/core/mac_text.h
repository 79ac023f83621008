#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cpe {

// A MAC as an operator writes it: "AA:BB:CC:DD:EE:FF", "aa-bb-cc-dd-ee-ff", "aabb.ccdd.eeff" or
// twelve bare hexadecimal digits, in either case. Returns the store's spelling
// ("aa:bb:cc:dd:ee:ff"), or nothing when the text is none of these.
std::optional<std::string> CanonicalMac(std::string_view text);

} // namespace cpe
