/*
 * Runs the built assistant binary as a child process and checks its behaviour from the outside. A
 * second copy started with a different home exits at once with code 0 while the first keeps
 * running. SIGTERM ends the first copy normally, removes its data.mdb and leaves log files behind.
 * A lock held inside the test process makes the console log a refusal and still end cleanly.
 * Command-line options give the expected exit codes and text. Each child is bound to the test
 * process, so none outlives a failed or aborted test.
 */
#include "core/single_instance.h"
#include "e2e/harness/child_lifetime.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

// The cpe-assistant program as a process: one instance per network namespace, ordered shutdown
// on SIGTERM.
namespace {

QString Program() {
    return QString(CPE_ASSISTANT);
}

// Every console this test starts ends with the test, however the test ends.
void BindToTest(QProcess& p) {
    // The pid is taken here, in the parent, because the modifier runs in the forked child before
    // exec, where getpid would return the child's own pid.
    const pid_t test = getpid();
    p.setChildProcessModifier([test] { cpe::e2e::EndWithParent(test); });
}

// Checks done before each timeout check, so the predicate runs at least once even for ms 0. It
// polls every 20 ms and returns false once more than ms milliseconds have passed.
bool WaitFor(const std::function<bool()>& done, int ms) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms) {
            return false;
        }
        QThread::msleep(20);
    }
    return true;
}

void Start(QProcess& p, const QString& home) {
    BindToTest(p);
    // The child's stderr goes straight to the test's stderr, so console diagnostics show up in the
    // test log.
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Each instance gets its own --home folder, so its store and Logs land in a temporary
    // directory that is removed with the test.
    p.start(Program(), {"--loopback", "--home", home});
}

TEST(AppTest, SecondInstanceEndsAtOnceAndTheFirstShutsDownInOrderOnSigterm) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcess first;
    Start(first, home.path());
    ASSERT_TRUE(first.waitForStarted(5000));
    const QString store = home.filePath("data.mdb");
    // The store file appearing is the sign that the first instance has finished starting. Without
    // this wait the second copy could start before the first holds the ports.
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(store); }, 10000))
        << "the first console never opened its store";

    // Another data folder does not make room for a second console: the ports are the namespace's.
    QTemporaryDir otherHome;
    ASSERT_TRUE(otherHome.isValid());
    QProcess second;
    Start(second, otherHome.path());
    QElapsedTimer timer;
    timer.start();
    // The 5000 ms timer bound checks that the second copy quits promptly, not merely that it quits
    // eventually.
    ASSERT_TRUE(second.waitForFinished(5000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_TRUE(QFile::exists(store));
    EXPECT_FALSE(QFile::exists(otherHome.filePath("data.mdb"))) << "the second console opened no store";

    // A normal exit with code 0 after SIGTERM shows the signal was handled by the program rather
    // than killing it.
    first.terminate(); // SIGTERM
    ASSERT_TRUE(first.waitForFinished(10000));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    // data.mdb exists while the first instance runs, so its absence here shows the ordered
    // shutdown ran.
    EXPECT_FALSE(QFile::exists(store)) << "data.mdb is deleted at shutdown";
    EXPECT_FALSE(QDir(home.filePath("Logs")).entryList(QDir::Files).isEmpty());
}

// Refused by the agent, the console says who holds the ports (its log tells the same) and ends
// on SIGTERM while the box is up, without opening a store.
TEST(AppTest, RefusedByTheAgentItSaysSoAndEndsOnSigterm) {
    // The lock is held in this test process, so the console finds the ports taken. The refusal
    // text expected below begins with the first field given to SetHolder.
    cpe::SingleInstanceLock agent;
    agent.SetHolder({"cpe-cli serve", 0, "http://127.0.0.1:9798", ""});
    ASSERT_TRUE(agent.Acquire());
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcess console;
    Start(console, home.path());
    ASSERT_TRUE(console.waitForStarted(5000));
    // Log file names are not fixed, so each poll reads every file in Logs. A file that cannot be
    // opened is skipped rather than failing the test.
    auto logged = [&] {
        for (const QString& name : QDir(home.filePath("Logs")).entryList(QDir::Files)) {
            QFile log(home.filePath("Logs/" + name));
            if (log.open(QIODevice::ReadOnly) &&
                log.readAll().contains("refused: Korva CPE Assistant cannot start: "
                                       "cpe-cli serve (pid ")) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(WaitFor(logged, 10000)) << "the refusal was not logged";
    console.terminate();
    ASSERT_TRUE(console.waitForFinished(10000));
    EXPECT_EQ(console.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(console.exitCode(), 0);
    // A refused console never opens a store, so nothing is left to delete either.
    EXPECT_FALSE(QFile::exists(home.filePath("data.mdb")));
}

// Usage errors are expected to exit with 2, while --help and --version exit with 0.
TEST(AppTest, HelpVersionAndBadOptions) {
    struct Case {
        QStringList args;
        int exitCode;
        const char* output;
    } cases[] = {
        {{"--help"}, 0, "--loopback"},    {{"--version"}, 0, "cpe-assistant 1.0.0"},
        {{"--lcid", "abc"}, 2, "--lcid"}, {{"--frobnicate"}, 2, "unknown option"},
        {{"--home"}, 2, "needs a value"},
    };
    for (const Case& c : cases) {
        QProcess p;
        BindToTest(p);
        // Merged channels let the expected text be found whether the program writes it to stdout
        // or stderr.
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(Program(), c.args);
        ASSERT_TRUE(p.waitForFinished(5000));
        EXPECT_EQ(p.exitCode(), c.exitCode) << c.args.join(' ').toStdString();
        EXPECT_TRUE(p.readAll().contains(c.output)) << c.args.join(' ').toStdString();
    }
}

} // namespace
