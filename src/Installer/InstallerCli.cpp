/*
 * Handles the installer's command line in two steps: parse turns the arguments into one mode, and
 * run carries that mode out and returns the exit status. One option table feeds both the matching
 * and the help text, so a new row shows up in both. The error text that parse fills in has to be
 * handed on to run, which prints it with the usage.
 */
#include "Installer/InstallerCli.hpp"

#include "Installer/InstallerTexts.hpp"
#include "Installer/InstallerVersion.hpp"

#include <ostream>
#include <string_view>

namespace glimmer::installer {

namespace {

    struct OptionRow {
        std::string_view name;
        InstallerMode mode;
        std::string_view help;
    };

    constexpr OptionRow optionTable[] = {
        { "install", InstallerMode::install, "install without a window and print the outcome" },
        { "help", InstallerMode::help, "print this help and exit" },
        { "version", InstallerMode::version, "print the version and exit" },
    };

} // namespace

InstallerMode InstallerCli::parse(const std::vector<std::string>& args, std::string& error)
{
    // Stays at window when there are no arguments. Between help and version the last one given
    // wins: "--help --version" ends as version.
    InstallerMode mode = InstallerMode::window;
    for (const auto& arg : args) {
        std::string_view name = arg;
        // "--install" and "-install" both become "install". A word without a dash, or a lone "-",
        // becomes empty and is refused; "--" becomes "-", which matches no row.
        if (name.size() > 2 && name.substr(0, 2) == "--")
            name.remove_prefix(2);
        else if (name.size() > 1 && name[0] == '-')
            name.remove_prefix(1);
        else
            name = {};
        const OptionRow* row = nullptr;
        for (const auto& r : optionTable)
            if (!name.empty() && r.name == name)
                row = &r;
        if (!row) {
            error = "unknown option '" + arg + "'";
            return InstallerMode::error;
        }
        // --help and --version win over --install, as they do for the saver.
        if (mode == InstallerMode::window || row->mode != InstallerMode::install)
            mode = row->mode;
    }
    return mode;
}

std::string InstallerCli::usageText()
{
    std::string text = "Usage: glimmerdeck-installer [options]\n"
                       "Installs the Glimmerdeck screensaver for your account. Without options it opens a window.\n\n"
                       "Options:\n";
    for (const auto& r : optionTable) {
        std::string left = "  --" + std::string(r.name);
        // Pads the left column to 26 characters: "  --help" has 8 and gets 18 spaces. A longer
        // name would still get one space.
        text += left + std::string(left.size() < 26 ? 26 - left.size() : 1, ' ') + std::string(r.help) + "\n";
    }
    return text + "\nOne or two dashes work alike.\n";
}

int InstallerCli::run(
    InstallerMode mode, const std::string& error, const SaverInstaller& installer, std::ostream& out, std::ostream& err)
{
    switch (mode) {
    case InstallerMode::help:
        out << usageText();
        return 0;
    case InstallerMode::version:
        out << "glimmerdeck-installer " << installerVersion << "\n";
        return 0;
    case InstallerMode::install: {
        std::string status = installer.performInstall();
        // Success is recognised by the exact text. Any other status, even one that begins with
        // "Installed, but", goes to the error stream and gives exit status 1.
        bool ok = status == texts::installed;
        (ok ? out : err) << status << "\n";
        return ok ? 0 : 1;
    }
    case InstallerMode::error:
        err << "glimmerdeck-installer: " << error << "\n" << usageText();
        return 2;
    case InstallerMode::window:
        // The window is the caller's job; asking for it here gives the same status as a usage
        // error.
        break;
    }
    return 2;
}

} // namespace glimmer::installer
