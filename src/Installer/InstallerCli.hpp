#pragma once

#include "Installer/SaverInstaller.hpp"

#include <iosfwd>
#include <string>
#include <vector>

namespace glimmer::installer {

enum class InstallerMode { window, install, help, version, error };

// The installer's command line: no options opens the window; one or two
// dashes work alike, as for the saver.
class InstallerCli {
public:
    static InstallerMode parse(const std::vector<std::string>& args, std::string& error);
    static std::string usageText();
    // Runs every mode but the window; returns the exit status.
    static int run(InstallerMode mode, const std::string& error, const SaverInstaller& installer, std::ostream& out,
        std::ostream& err);
};

} // namespace glimmer::installer
