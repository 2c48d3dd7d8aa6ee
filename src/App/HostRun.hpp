#pragma once

#include <iosfwd>
#include <string>

namespace glimmer {

// How a display host's run is going, shared by the X11 and Wayland hosts: the
// exit status it will end with, the one line a failure prints, and SIGTERM
// and SIGINT taken as a descriptor the frame loop polls, so a signal that
// arrives mid-frame ends the run at the next wake-up.
class HostRun {
public:
    explicit HostRun(std::ostream& err)
        : m_err(err)
    {
    }
    ~HostRun();
    HostRun(const HostRun&) = delete;
    HostRun& operator=(const HostRun&) = delete;

    // Blocks SIGTERM and SIGINT for the descriptor to read them, and ignores
    // SIGPIPE so that a dead connection is reported rather than fatal. False,
    // reported, when the descriptor cannot be had.
    bool watchSignals();
    // -1 until `watchSignals` succeeds.
    int signalFd() const { return m_signalFd; }
    // Reads one pending signal and ends the run with status 0.
    void takeSignal();

    // Reports the first failure only (later ones follow from it) and ends the
    // run with status 1. Always false, for `return fail(...)`.
    bool fail(const std::string& message);
    // Ends the run with `status` unless it has ended already.
    void quit(int status)
    {
        if (running())
            m_exitStatus = status;
    }
    bool running() const { return m_exitStatus < 0; }
    // The process exit status once the run has ended.
    int exitStatus() const { return m_exitStatus; }

private:
    std::ostream& m_err;
    int m_exitStatus = -1;
    int m_signalFd = -1;
};

} // namespace glimmer
