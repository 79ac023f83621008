/*
 * Checks the refusal text the console builds when another program holds the device ports. In
 * English the text must match exactly; in Chinese it must contain a fixed phrase and the
 * untranslated stop command. The box from PrepareRefusalBox must have no title. Another console
 * and an unknown holder must yield an empty text, and a holder without a service unit must get a
 * kill hint instead.
 */
#include "app/instance_refusal.h"
#include "lang/language.h"

#include <QAbstractButton>
#include <QDir>
#include <QMessageBox>
#include <gtest/gtest.h>

// What the console says when the agent holds the network's device ports, in English and Chinese
// (build/screenshots/refused_by_agent*.png); a second console stays silent.
namespace cpe {
namespace {

// CPE_BIN_DIR wins over the build-time default.
QString AppDir() {
    const char* dir = std::getenv("CPE_BIN_DIR");
    return dir ? dir : CPE_DEFAULT_BIN_DIR;
}

TEST(InstanceRefusal, NamesTheAgentAndHowToStopItInBothLanguages) {
    // Holder fields as they appear in the English text: program, pid, address and service unit.
    const InstanceHolder agent{"cpe-cli serve", 4242, "http://127.0.0.1:9798", "korva-cpe-agent.service"};
    const QString dir = QString(CPE_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(dir));
    for (std::uint32_t lcid : {kLcidEnglishUs, kLcidChineseSimplified}) {
        // InstanceRefusalText reads the loaded pack, so the language is set before each text is
        // built.
        LoadLanguage(AppDir().toStdString(), lcid);
        const std::string text = InstanceRefusalText(agent);
        if (lcid == kLcidEnglishUs) {
            EXPECT_EQ(text,
                      "Korva CPE Assistant cannot start: cpe-cli serve (pid 4242, http://127.0.0.1:9798, "
                      "korva-cpe-agent.service) is using the device ports of this network.\n"
                      "Stop it first: systemctl stop korva-cpe-agent.service");
        } else {
            EXPECT_NE(text.find("\xe6\x97\xa0\xe6\xb3\x95\xe5\x90\xaf\xe5\x8a\xa8"), std::string::npos)
                << text; // 无法启动
            EXPECT_NE(text.find("systemctl stop korva-cpe-agent.service"), std::string::npos) << text;
        }
        QMessageBox box;
        PrepareRefusalBox(box, text);
        box.show();
        EXPECT_TRUE(box.windowTitle().isEmpty());
        EXPECT_TRUE(box.grab().save(
            dir + (lcid == kLcidChineseSimplified ? "/refused_by_agent_zh.png" : "/refused_by_agent.png")));
    }
    // The checks below compare against English.
    LoadLanguage(AppDir().toStdString(), kLcidEnglishUs);
    EXPECT_EQ(InstanceRefusalText(InstanceHolder{"cpe-assistant 1.0.0", 7, "", ""}), "")
        << "a console: silent";
    EXPECT_EQ(InstanceRefusalText(std::nullopt), "") << "nobody said who holds it: silent";
    // With no service unit the hint is a kill of the pid, here 9.
    EXPECT_NE(InstanceRefusalText(InstanceHolder{"cpe-cli list", 9, "", ""}).find("kill 9"),
              std::string::npos);
}

} // namespace
} // namespace cpe
