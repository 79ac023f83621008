#pragma once

#include "cli/CliSession.h"
#include "cli/Command.h"

#include <memory>
#include <ostream>
#include <string>

namespace cpe::cli {

struct PlanArgs {
    SessionArgs session;
    std::string file;
};

// What a fleet file would change on each device it reaches; sends nothing but report requests.
int RunPlan(const PlanArgs& args, std::ostream& out, std::ostream& err);

std::unique_ptr<Command> MakePlanCommand();

} // namespace cpe::cli
