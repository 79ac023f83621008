#pragma once

#include "forms/common/RecordingLink.h"

namespace cpe::cli {
using cpe::RecordingLink;
using cpe::SentRequest;
} // namespace cpe::cli
