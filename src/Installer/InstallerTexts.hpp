#pragma once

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
inline constexpr std::string_view installed = "Installed. Choose Glimmerdeck in Screen Saver settings. If the settings "
                                              "were already open, close them and open them again.";
inline constexpr std::string_view settingsFailed
    = "Couldn\u2019t open Screen Saver settings. Install XScreenSaver, then run xscreensaver-settings.";

} // namespace glimmer::installer::texts
