#pragma once

#include "core/single_instance.h"

#include <optional>
#include <string>

class QMessageBox;

namespace cpe {

// What the console says when another program holds the single-instance lock: which program and
// how to stop it, in the operator's language. Empty when a second console is refused (it ends
// silently) or the holder did not say what it is.
std::string InstanceRefusalText(const std::optional<InstanceHolder>& holder);

// The box that says it: a warning without caption, in the console's skin.
void PrepareRefusalBox(QMessageBox& box, const std::string& text);

} // namespace cpe
