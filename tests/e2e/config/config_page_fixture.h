#pragma once

#include "PageFixture.h"
#include "pages/config/CManagementConfigDlg.h"
#include "pages/config/CManagementDlg.h"
#include "shell/window/CWaitDlg.h"

#include <functional>

namespace cpe::e2e {

// The management page on the device stack, with cpe-sim; the configuration dialog is answered
// by `onConfig` and the wait dialog ticked to its end.
class ConfigPageFixture : public PageFixture<CManagementDlg> {
protected:
    void SetUp() override {
        PageFixture::SetUp();
        answer = [this](QDialog& dialog) { return Answer(dialog); };
    }

    int Answer(QDialog& dialog) {
        if (auto* wait = qobject_cast<CWaitDlg*>(&dialog)) {
            waitTicks = wait->schedule().ticks();
            for (int i = 0; i < 1000 && !wait->schedule().closed(); ++i) {
                wait->OnTick();
            }
            return QDialog::Accepted;
        }
        auto* config = qobject_cast<CManagementConfigDlg*>(&dialog);
        return config && onConfig ? onConfig(*config) : int(QDialog::Rejected);
    }

    std::function<int(CManagementConfigDlg&)> onConfig;
    int waitTicks = 0;
};

} // namespace cpe::e2e
