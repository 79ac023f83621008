#pragma once

#include "forms/common/AnswerBook.h"

namespace cpe::cli {
using cpe::Answer;
using cpe::AnswerBook;
} // namespace cpe::cli
