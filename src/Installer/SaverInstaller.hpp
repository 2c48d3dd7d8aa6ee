#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace glimmer::installer {

// Where the install reads from and writes to, and which tools it runs.
// Production values come from `forThisUser`; tests point everything at a
// temporary home and stand-in tools.
struct InstallerPaths {
    std::filesystem::path home;
    std::optional<std::filesystem::path> saver; // the copy shipped with the installer
    std::string screensaverCommand = "/usr/bin/xscreensaver-command";
    std::vector<std::string> settingsPrograms { "/usr/bin/xscreensaver-settings", "/usr/bin/xscreensaver-demo" };
    // How long one tool or the copy's start check may run before it is
    // stopped: a frozen X server must not hang the installer.
    std::chrono::milliseconds childTimeLimit = std::chrono::seconds(10);

    // $HOME (else the password database) and the saver found beside the
    // running installer.
    static InstallerPaths forThisUser();
    // `glimmerdeck` in the installer's folder, else ../libexec/glimmerdeck/.
    static std::optional<std::filesystem::path> findSaverBeside(const std::filesystem::path& installer);
};

// The install itself. No window: the app and the headless mode both call it.
class SaverInstaller {
public:
    explicit SaverInstaller(InstallerPaths paths);

    // ~/.local/libexec/glimmerdeck/glimmerdeck
    std::filesystem::path destination() const;
    std::filesystem::path settingsFile() const;

    bool alreadyInstalled() const;
    // Asks a running XScreenSaver to restart so it picks up the new copy and
    // the new list; a daemon that is not running is no error. False when the
    // request did not finish within the time limit.
    bool stopScreensaverHosts() const;
    // Copies the saver into place, lists it in ~/.xscreensaver, checks that it
    // starts, and returns the status text.
    std::string performInstall() const;
    // Starts the settings app; the failure text when none could be started.
    std::optional<std::string> openSettings() const;

private:
    InstallerPaths m_paths;
};

} // namespace glimmer::installer
