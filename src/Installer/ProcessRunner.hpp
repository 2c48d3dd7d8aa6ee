#pragma once

#include <string>
#include <vector>

namespace glimmer::installer {

// Child processes for the install job and the settings button. Every child
// gets /dev/null for its standard streams and none of our other descriptors,
// so a saver copy being written can never be held open by a child.
class ProcessRunner {
public:
    // Starts the executable with the arguments and waits for it. Returns its
    // exit status, 128 + the signal when a signal ended it, or -1 when it
    // could not be started.
    static int run(const std::string& path, const std::vector<std::string>& arguments);

    // Starts a program that outlives the call (a settings window) without
    // leaving a zombie behind. True when the program was started.
    static bool launchDetached(const std::string& path, const std::vector<std::string>& arguments);
};

} // namespace glimmer::installer
