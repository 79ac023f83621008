/*
 * Tests the core primitives: AutoResetEvent's single pending set, BoundedQueue's drop counting and
 * drain, and SingleInstanceLock. For the lock it checks refusal while held, the holder details the
 * refused side reads back, and the helpers that describe the holder, build its stop command and
 * find the service unit from a cgroup file.
 */
#include "core/AutoResetEvent.h"
#include "core/BoundedQueue.h"
#include "core/single_instance.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace cpe {
namespace {

using namespace std::chrono_literals;

TEST(AutoResetEvent, KeepsOneSetForTheNextWaitAndResets) {
    AutoResetEvent event;
    event.Set();
    event.Set(); // two sets before a wait release one wait only
    // One wait consumes the set and resets the event, so the next wait times out after 10 ms.
    EXPECT_TRUE(event.WaitFor(0ms));
    EXPECT_FALSE(event.WaitFor(10ms));
}

TEST(AutoResetEvent, WakesAWaitingThread) {
    AutoResetEvent event;
    std::atomic<bool> woke{false};
    std::thread waiter([&] {
        event.Wait();
        woke = true;
    });
    // A set may come before the thread reaches Wait; the first test shows it is kept, so join
    // returns whichever runs first.
    event.Set();
    waiter.join();
    EXPECT_TRUE(woke);
}

TEST(BoundedQueue, DropsAndCountsBeyondCapacityAndTakesAllInOrder) {
    BoundedQueue<int> q(3);
    for (int i = 0; i < 5; ++i) {
        q.Push(i);
    }
    // Capacity 3 with 5 pushes drops 2; taking the count resets it to 0.
    EXPECT_EQ(q.TakeDropped(), 2u);
    EXPECT_EQ(q.TakeDropped(), 0u);
    std::deque<int> out{42};
    q.TakeAll(out);
    // The 42 already in `out` is gone afterwards, so TakeAll replaces the deque's contents rather
    // than appending.
    EXPECT_EQ(out, (std::deque<int>{0, 1, 2}));
    EXPECT_EQ(q.size(), 0u);
    EXPECT_TRUE(q.Push(9)); // room again after the drain
}

TEST(SingleInstanceLock, SecondHolderIsRefusedUntilTheFirstIsGone) {
    // A name of this test's own: the suite runs beside other tests in the same namespace.
    const std::string name = "cpe-lock-test-" + std::to_string(::getpid());
    {
        // The block ends with both locks destroyed, which releases the name for `third`.
        SingleInstanceLock first(name);
        ASSERT_TRUE(first.Acquire()) << first.error();
        SingleInstanceLock second(name);
        EXPECT_FALSE(second.Acquire());
        EXPECT_TRUE(second.anotherInstance());
        EXPECT_EQ(second.error(), "another instance is running");
    }
    SingleInstanceLock third(name);
    EXPECT_TRUE(third.Acquire()) << third.error();
    EXPECT_TRUE(third.held());
}

// The refused side learns who holds the lock and how to stop it; the pid is the kernel's.
TEST(SingleInstanceLock, RefusedSideLearnsWhoHoldsItAndHowToStopIt) {
    const std::string name = "cpe-lock-holder-" + std::to_string(::getpid());
    SingleInstanceLock agent(name);
    // The pid given is 0, yet the refused side reads back this process's pid.
    agent.SetHolder({"cpe-cli serve", 0, "http://127.0.0.1:9798", "korva-cpe-agent.service"});
    ASSERT_TRUE(agent.Acquire()) << agent.error();
    for (int asker = 0; asker < 20; ++asker) { // askers come and go; the holder answers each
        SingleInstanceLock second(name);
        ASSERT_FALSE(second.Acquire());
        ASSERT_TRUE(second.holder().has_value()) << "asker " << asker;
        EXPECT_EQ(second.holder()->program, "cpe-cli serve");
        EXPECT_EQ(second.holder()->pid, ::getpid());
        EXPECT_EQ(DescribeHolder(*second.holder()), "cpe-cli serve (pid " + std::to_string(::getpid()) +
                                                        ", http://127.0.0.1:9798, korva-cpe-agent.service)");
        // A holder with a service unit is stopped through systemctl; one without a unit but with a
        // pid gets "kill <pid>".
        EXPECT_EQ(StopCommand(*second.holder()), "systemctl stop korva-cpe-agent.service");
    }
    EXPECT_EQ(StopCommand({"cpe-assistant", 77, "", ""}), "kill 77");
    // With no details at all the holder is described generically.
    EXPECT_EQ(DescribeHolder({"", 0, "", ""}), "another program");
}

TEST(SingleInstanceLock, OwnServiceUnitComesFromTheCgroup) {
    const std::string path = "/tmp/cpe-cgroup-test-" + std::to_string(::getpid());
    struct Case {
        const char* content;
        const char* unit;
    } cases[] = {
        {"0::/system.slice/korva-cpe-agent.service\n", "korva-cpe-agent.service"},
        {"0::/user.slice/user-1000.slice/session-2.scope\n", ""},
        {"12:pids:/system.slice/x.service\n0::/\n", "x.service"},
        {"", ""},
    };
    for (const Case& c : cases) {
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before it is read.
        std::ofstream(path) << c.content;
        // The unit is found even when the ".service" line is not the unified "0::" one; a session
        // scope, empty content and a missing file give "".
        EXPECT_EQ(OwnServiceUnit(path), c.unit) << c.content;
    }
    std::remove(path.c_str());
    EXPECT_EQ(OwnServiceUnit("/nonexistent/cgroup"), "");
}

TEST(SingleInstanceLock, UnusableNameIsAnErrorNotAnotherInstance) {
    // Both an empty name and a 200-character one are unusable names.
    for (const std::string& name : {std::string(), std::string(200, 'x')}) {
        SingleInstanceLock lock(name);
        EXPECT_FALSE(lock.Acquire());
        // The failure must not be reported as another instance holding the lock.
        EXPECT_FALSE(lock.anotherInstance());
        EXPECT_NE(lock.error(), "");
    }
}

} // namespace
} // namespace cpe
