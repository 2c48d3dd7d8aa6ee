/*
 * Checks how a run ends: the first failure or quit fixes the exit status and later ones change
 * nothing, while a termination signal ends the run with 0 once it is read from a descriptor.
 */
#include "App/HostRun.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <poll.h>
#include <sstream>

using namespace glimmer;

TEST(HostRun, OnlyTheFirstFailureIsReportedAndItsStatusStays)
{
    std::ostringstream err;
    HostRun run(err);
    EXPECT_TRUE(run.running());
    // fail returns false, and the quit(0) below cannot turn its status of 1 back into 0.
    EXPECT_FALSE(run.fail("cannot open display ':9'"));
    EXPECT_FALSE(run.fail("the window 0x1 was destroyed"));
    run.quit(0);
    EXPECT_FALSE(run.running());
    EXPECT_EQ(run.exitStatus(), 1);
    EXPECT_EQ(err.str(), "glimmerdeck: cannot open display ':9'\n");
}

TEST(HostRun, AFailureAfterTheRunEndedIsNeitherReportedNorCounted)
{
    std::ostringstream err;
    HostRun run(err);
    run.quit(0);
    run.fail("lost the connection to the Wayland compositor");
    EXPECT_EQ(run.exitStatus(), 0);
    EXPECT_EQ(err.str(), "");
}

TEST(HostRun, ATerminationSignalBecomesAReadableEventThatEndsTheRunWithZero)
{
    std::ostringstream err;
    HostRun run(err);
    EXPECT_EQ(run.signalFd(), -1);
    ASSERT_TRUE(run.watchSignals()) << err.str();
    ASSERT_GE(run.signalFd(), 0);
    // Blocked now, so raising it leaves it pending for the descriptor rather
    // than ending this test.
    std::raise(SIGTERM);
    pollfd p { run.signalFd(), POLLIN, 0 };
    ASSERT_EQ(::poll(&p, 1, 1000), 1);
    // A signal that is only waiting does not end the run; takeSignal does.
    EXPECT_TRUE(run.running());
    run.takeSignal();
    EXPECT_EQ(run.exitStatus(), 0);
    EXPECT_EQ(::poll(&p, 1, 0), 0) << "the signal was read";

    // Unblocked only after the signal was read: a SIGTERM still pending would end the test process
    // here.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    sigprocmask(SIG_UNBLOCK, &signals, nullptr);
}
