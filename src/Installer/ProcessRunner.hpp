#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace glimmer::installer {

// Child processes for the install job and the settings button. Every child
// gets /dev/null for its standard streams and none of our other descriptors,
// so a saver copy being written can never be held open by a child.
class ProcessRunner {
public:
    static constexpr int notStarted = -1;
    static constexpr int timedOut = -2;

    // Starts the executable with the arguments and waits for it, at most
    // `limit`: a child still running then is killed with everything it
    // started, and the result is `timedOut`. Otherwise its exit status,
    // 128 + the signal when a signal ended it, or `notStarted`.
    static int run(const std::string& path, const std::vector<std::string>& arguments,
        std::chrono::milliseconds limit = std::chrono::seconds(10));

    // Starts a program that outlives the call (a settings window) without
    // leaving a zombie behind. True when the program was started.
    static bool launchDetached(const std::string& path, const std::vector<std::string>& arguments);
};

} // namespace glimmer::installer
