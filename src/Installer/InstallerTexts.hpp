/*
 * Holds the wording the installer shows, shared by the window and the command line so both say the
 * same. Fixed texts are constants; those that name a file, a reason or a time limit are built by
 * small functions. The status texts are full sentences, since they are shown as they are.
 */
#pragma once

#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>

namespace glimmer::installer::texts {

inline constexpr std::string_view windowTitle = "Glimmerdeck";
inline constexpr std::string_view title = "Glimmerdeck";
inline constexpr std::string_view body
    = "Installs the screensaver for your account. After it finishes, choose Glimmerdeck in Screen Saver settings.";
inline constexpr std::string_view install = "Install";
inline constexpr std::string_view installAgain = "Install Again";
inline constexpr std::string_view settings = "Screen Saver Settings";
inline constexpr std::string_view menuTitle = "Glimmerdeck Installer";
inline constexpr std::string_view quit = "Quit";

inline constexpr std::string_view ready = "Ready to install.";
inline constexpr std::string_view alreadyInstalled = "Already installed. Installing again replaces it.";
inline constexpr std::string_view installing = "Installing\u2026";

inline constexpr std::string_view missingSaver = "This installer is missing the screensaver file.";
inline constexpr std::string_view copyFailed = "Couldn\u2019t copy the screensaver into your Screen Savers folder.";
inline constexpr std::string_view wouldNotStart
    = "Copied, but the screensaver wouldn\u2019t start on this system. Check that its libraries are installed.";
// InstallerCli::run compares the outcome with this whole text to choose the exit status, so a
// successful install has to report it unchanged, with nothing added.
inline constexpr std::string_view installed = "Installed. Choose Glimmerdeck in Screen Saver settings. If the settings "
                                              "were already open, close them and open them again.";
inline constexpr std::string_view settingsFailed
    = "Couldn\u2019t open Screen Saver settings. Install XScreenSaver, then run xscreensaver-settings.";

// "10 seconds", "1 second", "0.5 seconds".
inline std::string duration(std::chrono::milliseconds time)
{
    // Whole seconds print without decimals: 10000 gives "10 seconds", and only exactly 1000 gives
    // the singular. The rest is rounded to one decimal, so 500 gives "0.5 seconds" and 1040 gives
    // "1.0 seconds".
    long long ms = time.count();
    if (ms == 1000)
        return "1 second";
    if (ms % 1000 == 0)
        return std::to_string(ms / 1000) + " seconds";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f seconds", static_cast<double>(ms) / 1000.0);
    return text;
}

// The copy is in place but the list was not touched; says which file and why.
inline std::string settingsRefused(const std::string& file, const std::string& reason)
{
    // The reason goes between a colon and a full stop, so it must be a clause without its own
    // ending, such as FileUtil's "it is a folder".
    return "Copied, but couldn\u2019t add Glimmerdeck to " + file + ": " + reason + ". The file was left as it was.";
}

inline std::string destinationIsFolder(const std::string& destination)
{
    return "Didn\u2019t copy the screensaver: " + destination
        + " is a folder. Move it out of the way, then install again.";
}

inline std::string startTimedOut(std::chrono::milliseconds limit)
{
    // The limit is passed in instead of being written into the text, so the message can follow the
    // limit that was applied.
    return "Copied, but the screensaver didn\u2019t finish starting within " + duration(limit)
        + " and was stopped. Check that its libraries are installed.";
}

inline std::string restartTimedOut(std::chrono::milliseconds limit)
{
    // Here the copy is in place and only the restart is unfinished, yet the text differs from the
    // plain success text, so the command line reports it as a failure.
    return "Installed, but xscreensaver-command -restart didn\u2019t finish within " + duration(limit)
        + " and was stopped. Restart XScreenSaver, then choose Glimmerdeck in Screen Saver settings.";
}

} // namespace glimmer::installer::texts
