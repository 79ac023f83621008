#pragma once

#include "cli/CliSession.h"
#include "cli/Command.h"
#include "forms/bridge/BridgeSurveyForm.h"

#include <memory>
#include <ostream>
#include <string>
#include <vector>

// The bridge page's site survey as a command: the survey page's form asks the device and lists
// the access points it hears, strongest first.
namespace cpe::cli {

struct SurveyArgs {
    SessionArgs session;
    std::string mac;
    int tickMs = BridgeSurveyForm::kTickMs; // the survey page's tick, shorter in tests
};

// One survey of `device` as the survey page runs it: the table emptied, the request sent, the
// tick driven until the answer is complete or the ticks run out. Empty when nothing came.
std::vector<SurveyRow> RunSurveyPass(CliSession& session, const ap_info_stu& device, int tickMs);

// Exit 0 with a list, 1 when the device is not found or its survey stays empty.
int RunSurvey(const SurveyArgs& args, std::ostream& out, std::ostream& err);

// cpe-cli survey.
std::unique_ptr<Command> MakeSurveyCommand();

} // namespace cpe::cli
