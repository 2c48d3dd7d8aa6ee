/*
 * Puts a copy of the saver under the user's home, lists it in the XScreenSaver settings file and
 * proves that the copy starts. performInstall runs these steps in order and returns the status
 * text of the first one that fails; steps already done are not rolled back. Every path, tool and
 * time limit comes from the InstallerPaths given to the constructor, which no method changes
 * afterwards.
 */
#include "Installer/SaverInstaller.hpp"

#include "Installer/FileUtil.hpp"
#include "Installer/InstallerTexts.hpp"
#include "Installer/ProcessRunner.hpp"
#include "Installer/XScreenSaverFile.hpp"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace glimmer::installer {

namespace fs = std::filesystem;

InstallerPaths InstallerPaths::forThisUser()
{
    InstallerPaths paths;
    const char* home = std::getenv("HOME");
    if (home && *home) {
        paths.home = home;
    } else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) {
        paths.home = pw->pw_dir;
    }
    std::error_code ec;
    // On Linux this link names the running executable itself, whatever the working directory or
    // PATH. When it can't be read, `saver` stays empty and performInstall answers with the missing
    // saver text.
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec)
        paths.saver = findSaverBeside(self);
    return paths;
}

// The first candidate that is a regular file wins. For /opt/g/bin/setup the second one normalizes
// to /opt/g/libexec/glimmerdeck/glimmerdeck.
std::optional<fs::path> InstallerPaths::findSaverBeside(const fs::path& installer)
{
    fs::path folder = installer.parent_path();
    for (const fs::path& candidate :
        { folder / "glimmerdeck", folder / ".." / "libexec" / "glimmerdeck" / "glimmerdeck" }) {
        std::error_code ec;
        if (fs::is_regular_file(candidate, ec))
            return candidate.lexically_normal();
    }
    return std::nullopt;
}

SaverInstaller::SaverInstaller(InstallerPaths paths)
    : m_paths(std::move(paths))
{
}

fs::path SaverInstaller::destination() const
{
    return m_paths.home / ".local" / "libexec" / "glimmerdeck" / "glimmerdeck";
}

fs::path SaverInstaller::settingsFile() const { return m_paths.home / ".xscreensaver"; }

bool SaverInstaller::alreadyInstalled() const
{
    std::error_code ec;
    // The status of the link itself is asked for, so a dangling link at the destination counts as
    // installed too.
    return !m_paths.home.empty() && fs::exists(fs::symlink_status(destination(), ec));
}

bool SaverInstaller::stopScreensaverHosts() const
{
    // Only a timeout counts as failure: a tool that is absent or exits with an error gives true.
    return ProcessRunner::run(m_paths.screensaverCommand, { "-restart" }, m_paths.childTimeLimit)
        != ProcessRunner::timedOut;
}

std::string SaverInstaller::performInstall() const
{
    std::error_code ec;
    if (!m_paths.saver || !fs::is_regular_file(*m_paths.saver, ec))
        return std::string(texts::missingSaver);

    // A daemon that did not answer once is not asked again.
    bool restartAnswered = stopScreensaverHosts();

    const std::string copyFailed(texts::copyFailed);
    // A relative home would make the destination depend on the working directory.
    if (m_paths.home.empty() || !m_paths.home.is_absolute())
        return copyFailed;
    fs::path target = destination();
    // A folder name the list cannot hold fails before anything is touched.
    std::optional<std::string> entry = XScreenSaverFile::entryFor(target);
    if (!entry)
        return copyFailed;
    fs::create_directories(target.parent_path(), ec);
    if (ec)
        return copyFailed;
    // A file or link is replaced by the rename itself. A folder there is
    // someone's, not a copy of ours: it is never deleted.
    if (fs::is_directory(fs::symlink_status(target, ec)))
        return texts::destinationIsFolder(target.string());
    if (!FileUtil::copyAtomically(*m_paths.saver, target, 0755))
        return copyFailed;
    std::string problem;
    if (!XScreenSaverFile::install(settingsFile(), *entry, &problem))
        return texts::settingsRefused(
            settingsFile().string(), problem.empty() ? "it couldn\u2019t be edited safely" : problem);

    // Runs the installed copy, not the source, so its mode and location are tested as well. The
    // timeout is checked first because it is also nonzero; `notStarted` falls under the second
    // test.
    int started = ProcessRunner::run(target.string(), { "--version" }, m_paths.childTimeLimit);
    if (started == ProcessRunner::timedOut)
        return texts::startTimedOut(m_paths.childTimeLimit);
    if (started != 0)
        return std::string(texts::wouldNotStart);
    if (!restartAnswered || !stopScreensaverHosts())
        return texts::restartTimedOut(m_paths.childTimeLimit);
    return std::string(texts::installed);
}

std::optional<std::string> SaverInstaller::openSettings() const
{
    for (const auto& program : m_paths.settingsPrograms) {
        // Tried in order of preference; success means the program was started, not that its window
        // appeared.
        if (ProcessRunner::launchDetached(program, {}))
            return std::nullopt;
    }
    return std::string(texts::settingsFailed);
}

} // namespace glimmer::installer
