/*
 * Tests how the program finds its read-only resources, its writable data and config folders, and
 * its helper programs from a PathEnvironment, using a fixture that lays out an install tree in a
 * temporary folder. Resources are searched for beside the program, then in the share folder under
 * the program's own prefix, then in the configured install share folder, and the first folder that
 * holds them is used. Data stays beside the program when resources are there and the folder is
 * writable; an installed layout or a read-only folder sends it to the XDG state folder, and a home
 * option replaces both data and config. Settings are then layered from the resource folder and the
 * operator's own file.
 */
#include "core/Settings.h"
#include "core/paths.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace cpe {
namespace {

namespace fs = std::filesystem;

// A scratch folder laid out like a prefix: bin/, share/korva-cpe-assistant/, libexec/..., and
// the operator's home with its XDG folders.
class InstallLayout : public ::testing::Test {
protected:
    // The folder name carries the process id and the test name, so parallel runs and different
    // tests never share a tree; remove_all first clears anything an earlier run left behind.
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("cpe_paths_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(bin());
        // With the program in root/opt/bin, the prefix-relative share folder is
        // root/opt/share/..., which relativeShare() names; the configured install folders sit
        // under root/usr so the two can be told apart.
        env_.exeDir = bin();
        env_.installDataDir = root_ / "usr/share/korva-cpe-assistant";
        env_.installLibexecDir = root_ / "usr/libexec/korva-cpe-assistant";
        env_.home = (root_ / "home").string();
        env_.xdgConfigHome = (root_ / "home/cfg").string();
        env_.xdgStateHome = (root_ / "home/state").string();
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path bin() const { return root_ / "opt/bin"; }
    fs::path relativeShare() const { return root_ / "opt/share/korva-cpe-assistant"; }

    // Makes a folder count as a resource folder by giving it a Languages folder and a Setting.ini
    // with one key.
    static void PutResources(const fs::path& dir) {
        fs::create_directories(dir / "Languages");
        Write(dir / "Setting.ini", "[Setting]\nretransmission_max=5\n");
    }
    static void Write(const fs::path& file, const std::string& text) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    // Writes a shell stub and gives the owner read, write and execute permission, because helper
    // lookup passes over files without an execute bit.
    static void PutProgram(const fs::path& file) {
        Write(file, "#!/bin/sh\n");
        fs::permissions(file, fs::perms::owner_all);
    }

    fs::path root_;
    PathEnvironment env_;
};

TEST_F(InstallLayout, BuildTreeKeepsEverythingBesideTheProgram) {
    PutResources(bin());
    // Both candidate folders hold resources, but the one beside the program is searched first, so
    // it wins and data stays there too.
    PutResources(relativeShare()); // an older install under the same prefix must not win

    const AppPaths paths = ResolveAppPaths(env_);
    EXPECT_EQ(paths.appDir, bin());
    EXPECT_TRUE(paths.resourcesBesideProgram);
    EXPECT_EQ(paths.dataDir, bin());
    EXPECT_EQ(paths.configDir, root_ / "home/cfg/korva-cpe-assistant");
}

TEST_F(InstallLayout, InstalledProgramReadsShareAndWritesStateFolder) {
    PutResources(relativeShare());
    PutResources(env_.installDataDir);

    const AppPaths paths = ResolveAppPaths(env_);
    EXPECT_EQ(paths.appDir, relativeShare())
        << "the prefix the program runs from comes before the configured one";
    EXPECT_FALSE(paths.resourcesBesideProgram);
    // In the installed layout, resources are read from share, while writable data goes to the XDG
    // state folder, which resolution creates.
    EXPECT_EQ(paths.dataDir, root_ / "home/state/korva-cpe-assistant");
    EXPECT_TRUE(fs::is_directory(paths.dataDir));
}

TEST_F(InstallLayout, ConfiguredShareFolderIsTheLastPlaceTried) {
    PutResources(env_.installDataDir);

    // The search order does not depend on which folder holds resources: beside the program, then
    // prefix-relative share, then configured share.
    const auto order = ResourceSearchOrder(env_);
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0], bin());
    EXPECT_EQ(order[1], relativeShare());
    EXPECT_EQ(order[2], env_.installDataDir);
    EXPECT_EQ(ResolveAppPaths(env_).appDir, env_.installDataDir);
}

TEST_F(InstallLayout, NoResourcesAnywhereFallsBackToTheProgramFolder) {
    const AppPaths paths = ResolveAppPaths(env_);
    EXPECT_EQ(paths.appDir, bin());
}

TEST_F(InstallLayout, XdgFoldersFallBackToHomeWhenUnsetOrRelative) {
    PutResources(env_.installDataDir);
    // An empty value and a relative path are both rejected, so the defaults under home (.config
    // and .local/state) are used instead.
    for (const std::string& value : {std::string(), std::string("relative/dir")}) {
        SCOPED_TRACE("XDG value \"" + value + "\"");
        env_.xdgConfigHome = value;
        env_.xdgStateHome = value;
        const AppPaths paths = ResolveAppPaths(env_);
        EXPECT_EQ(paths.configDir, root_ / "home/.config/korva-cpe-assistant");
        EXPECT_EQ(paths.dataDir, root_ / "home/.local/state/korva-cpe-assistant");
    }
}

TEST_F(InstallLayout, HomeOptionReplacesDataAndConfigFolders) {
    PutResources(env_.installDataDir);
    const fs::path home = root_ / "testhome";

    // A given home folder receives data and config directly, with no program subfolder, and is
    // created; resources still come from the normal search.
    const AppPaths paths = ResolveAppPaths(env_, home);
    EXPECT_EQ(paths.appDir, env_.installDataDir);
    EXPECT_EQ(paths.dataDir, home);
    EXPECT_EQ(paths.configDir, home);
    EXPECT_TRUE(fs::is_directory(home));
}

TEST_F(InstallLayout, ReadOnlyProgramFolderSendsDataToStateFolder) {
    // Root is not held back by permission bits, so the read-only folder would still be writable
    // and the fallback could not be seen.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root writes to read-only folders";
    }
    PutResources(bin());
    // With owner read and execute only, the folder can be listed but not written. Permissions are
    // restored before the expectations so that TearDown can still remove the tree.
    fs::permissions(bin(), fs::perms::owner_read | fs::perms::owner_exec);
    const AppPaths paths = ResolveAppPaths(env_);
    fs::permissions(bin(), fs::perms::owner_all);
    EXPECT_EQ(paths.appDir, bin());
    EXPECT_EQ(paths.dataDir, root_ / "home/state/korva-cpe-assistant");
}

TEST_F(InstallLayout, HelperProgramIsFoundBesideThenInLibexec) {
    // Each step places the helper somewhere searched earlier than before, so the result moves from
    // configured libexec to prefix-relative libexec to beside the program; an absent helper gives
    // an empty path.
    EXPECT_TRUE(FindHelperProgram(env_, "cpe-helper").empty());

    PutProgram(env_.installLibexecDir / "cpe-helper");
    EXPECT_EQ(FindHelperProgram(env_, "cpe-helper"), env_.installLibexecDir / "cpe-helper");

    PutProgram(root_ / "opt/libexec/korva-cpe-assistant/cpe-helper");
    EXPECT_EQ(FindHelperProgram(env_, "cpe-helper"), root_ / "opt/libexec/korva-cpe-assistant/cpe-helper");

    PutProgram(bin() / "cpe-helper");
    EXPECT_EQ(FindHelperProgram(env_, "cpe-helper"), bin() / "cpe-helper");
}

TEST_F(InstallLayout, HelperThatIsNotExecutableIsIgnored) {
    Write(bin() / "cpe-helper", "not a program");
    fs::permissions(bin() / "cpe-helper", fs::perms::owner_read);
    EXPECT_TRUE(FindHelperProgram(env_, "cpe-helper").empty()); // no execute bit: not even root runs it
}

TEST_F(InstallLayout, OperatorSettingsOverrideOnlyTheirOwnKeys) {
    PutResources(env_.installDataDir);
    Write(env_.installDataDir / "Setting.ini",
          "[Setting]\nretransmission_max=5\nretransmission_interval=1500\n[Font]\nFontName=Noto Sans\n");
    const AppPaths paths = ResolveAppPaths(env_);
    const fs::path user = UserSettingsFile(paths);
    EXPECT_EQ(user, root_ / "home/cfg/korva-cpe-assistant/Setting.ini");

    bool applied = true;
    // The operator's file does not exist yet, so applied comes back false and the values come from
    // the resource folder's file alone.
    Settings settings = Settings::LoadLayered(paths.appDir / kSettingFileName, user, &applied);
    EXPECT_FALSE(applied);
    EXPECT_EQ(settings.retransmissionMax, 5);

    // Section and key names differ in case from the defaults file yet still match. Only
    // retransmission_max and one colour are given, so the interval and the font keep the defaults
    // file's values.
    Write(user, "[setting]\nRETRANSMISSION_MAX=1\n[Color]\nTextOnlineColor=1,2,3\n");
    settings = Settings::LoadLayered(paths.appDir / kSettingFileName, user, &applied);
    EXPECT_TRUE(applied);
    EXPECT_EQ(settings.retransmissionMax, 1);
    EXPECT_EQ(settings.retransmissionInterval, 1500);
    EXPECT_EQ(settings.fontName, "Noto Sans");
    EXPECT_EQ(settings.textOnlineColor, (Rgb{1, 2, 3}));
}

} // namespace
} // namespace cpe
