#pragma once

#include "forms/maintenance/CUpgradeConfigForm.h"
#include "lang/language.h"

#include <optional>
#include <string>

namespace cpe::cli {

// The upgrade dialog's messages without a window: a refusal is kept for the command's output, the
// one confirmation is answered yes (the command line is the operator's explicit request).
class UpgradeMessages final : public IOperatorMessages {
public:
    void ShowMessage(const std::string& text, MessageIcon, bool) override { text_ = TranslateText(text); }
    bool Confirm(const std::string&) override { return true; }
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

// A file server for a run that serves nothing (a dry run, the file checks): ready at once.
class NoFileServer final : public IFileServer {
public:
    bool Start(const std::string&) override { return true; }
    void Stop() override {}
    State state() const override { return State::Ready; }
    Failure failure() const override { return {}; }
    std::optional<FileTransfer> Transfer(const std::string&) const override { return std::nullopt; }
};

} // namespace cpe::cli
