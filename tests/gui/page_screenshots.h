#pragma once

#include "forms/common/page_ids.h"
#include "shell/window/CApplicationDlg.h"
#include "shell/window/CChildDlg.h"
#include "shell/window/CMenuDlg.h"

#include <QDir>
#include <QSize>
#include <QString>
#include <QTest>
#include <gtest/gtest.h>

namespace cpe::test {

// The size a maximised window has on a 1366 x 768 screen (the offscreen screen is smaller).
inline const QSize kMaximisedSize{1366, 768};

// Every page of `main` at the default size and maximised, chosen through the menu as the
// operator does (so the menu marks the page shown), written as <page>_<size>[_zh].png in `dir`.
inline void SaveEveryPage(CApplicationDlg& main, const QString& dir, bool chinese) {
    ASSERT_TRUE(QDir().mkpath(dir));
    // In the menu's order.
    const char* names[] = {"status",  "management", "bridge",      "reboot",
                           "upgrade", "restore",    "system_tool", "install_help"};
    for (const QSize size : {CApplicationDlg::DefaultSize(), kMaximisedSize}) {
        main.resize(size);
        for (int i = 0; i < main.menu()->buttonCount() && i < 8; ++i) {
            main.menu()->Choose(i);
            main.container()->OnSwitchTimer();
            QTest::qWait(5);
            const QString file =
                QString("%1_%2%3.png")
                    .arg(names[i], size == kMaximisedSize ? "1366x768" : "default", chinese ? "_zh" : "");
            EXPECT_TRUE(main.grab().save(dir + "/" + file)) << file.toStdString();
        }
    }
    main.resize(CApplicationDlg::DefaultSize());
    main.menu()->Choose(0);
}

} // namespace cpe::test
