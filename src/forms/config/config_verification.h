#pragma once

#include "forms/common/ChangeVerifier.h"
#include "forms/config/pending_save.h"
#include "link/ap_info.h"

namespace cpe {

// What a fresh report must show after the configuration save `save` of the device opened as
// `record`: the changed blocks' fields as asked, read from the new address after an IP change and
// after a restart when the VLAN changed.
Verification SaveVerification(const ap_info_stu& record, const PendingSave& save);

} // namespace cpe
