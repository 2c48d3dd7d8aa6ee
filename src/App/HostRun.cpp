/*
 * Turns signals and failures into one exit status; whichever comes first decides it, since both
 * act only while the status is still negative.
 */
#include "App/HostRun.hpp"

#include <csignal>
#include <ostream>
#include <sys/signalfd.h>
#include <unistd.h>

namespace glimmer {

HostRun::~HostRun()
{
    if (m_signalFd >= 0)
        close(m_signalFd);
}

bool HostRun::watchSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    // Blocking comes before the descriptor: an unblocked signal would take its default action and
    // kill the process.
    sigprocmask(SIG_BLOCK, &signals, nullptr);
    m_signalFd = signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);
    if (m_signalFd < 0)
        return fail("cannot watch for signals");
    std::signal(SIGPIPE, SIG_IGN);
    return true;
}

void HostRun::takeSignal()
{
    signalfd_siginfo info;
    [[maybe_unused]] auto n = read(m_signalFd, &info, sizeof info);
    quit(0);
}

bool HostRun::fail(const std::string& message)
{
    if (running()) {
        m_err << "glimmerdeck: " << message << "\n";
        m_exitStatus = 1;
    }
    return false;
}

} // namespace glimmer
