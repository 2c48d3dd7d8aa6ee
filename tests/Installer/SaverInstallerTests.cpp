#include "Installer/InstallerTexts.hpp"
#include "Installer/ProcessRunner.hpp"
#include "Installer/SaverInstaller.hpp"
#include "TestSupport.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>

using namespace glimmer::installer;
using namespace glimmer::installer::test;
namespace fs = std::filesystem;

namespace {

// A temporary home, stand-in tools that log to one file, and a saver.
struct InstallFixture {
    TempDir dir;
    fs::path home = dir.path() / "home";
    fs::path tools = dir.path() / "tools";
    fs::path log = dir.path() / "tools.log";
    InstallerPaths paths;

    explicit InstallFixture(std::optional<fs::path> saver = fs::path(GLIMMER_BINARY), int restartStatus = 1)
    {
        fs::create_directories(home);
        fs::create_directories(tools);
        paths.home = home;
        paths.saver = saver;
        // Exit 1 is what the real tool says when no daemon is running.
        paths.screensaverCommand = makeStandIn(tools, "xscreensaver-command", log, restartStatus).string();
        paths.settingsPrograms = { (tools / "xscreensaver-settings").string(), (tools / "xscreensaver-demo").string() };
    }

    // A saver stand-in: logs its arguments, says `marker` in its file, exits
    // with `status`.
    fs::path fakeSaver(const std::string& marker, int status)
    {
        auto path = dir.path() / "ship" / "glimmerdeck";
        writeFile(path,
            "#!/bin/sh\n# " + marker + "\nprintf '%s\\n' \"saver $*\" >> '" + log.string() + "'\nexit "
                + std::to_string(status) + "\n");
        fs::permissions(path, fs::perms(0755));
        return path;
    }
};

} // namespace

TEST(SaverInstaller, WithoutTheSaverRunsNoToolAndTouchesNothing)
{
    for (auto saver : { std::optional<fs::path>(), std::optional<fs::path>("/nonexistent/glimmerdeck") }) {
        InstallFixture f(saver);
        SaverInstaller installer(f.paths);
        EXPECT_EQ(installer.performInstall(), texts::missingSaver);
        EXPECT_TRUE(logLines(f.log).empty());
        EXPECT_TRUE(fs::is_empty(f.home));
    }
}

TEST(SaverInstaller, InstallsTheRealSaverAndListsIt)
{
    InstallFixture f;
    SaverInstaller installer(f.paths);
    EXPECT_FALSE(installer.alreadyInstalled());
    EXPECT_EQ(installer.performInstall(), texts::installed);
    EXPECT_TRUE(installer.alreadyInstalled());

    fs::path copy = f.home / ".local/libexec/glimmerdeck/glimmerdeck";
    EXPECT_EQ(installer.destination(), copy);
    EXPECT_EQ(readFile(copy), readFile(GLIMMER_BINARY));
    struct stat st { };
    ASSERT_EQ(stat(copy.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    EXPECT_EQ(readFile(f.home / ".xscreensaver"),
        "programs:\t\\\n\t\t\t\t\"Glimmerdeck\"  " + copy.string() + " --root \\n\\\n\n");
    // Once before copying, once after the copy proved it starts.
    EXPECT_EQ(logLines(f.log),
        (std::vector<std::string> { "xscreensaver-command -restart", "xscreensaver-command -restart" }));
    EXPECT_EQ(std::distance(fs::directory_iterator(copy.parent_path()), {}), 1) << "no temporary file is left behind";
}

TEST(SaverInstaller, ReplacesAnExistingCopyAndItsEntry)
{
    InstallFixture f;
    f.paths.saver = f.fakeSaver("new copy", 0);
    fs::path copy = f.home / ".local/libexec/glimmerdeck/glimmerdeck";
    writeFile(copy, "old copy");
    const std::string settings = "lock:\tTrue\nprograms:\t\\\n\t\tmaze -root \\n\\\n"
                                 "-\t\t\"Glimmerdeck\"  /opt/old/glimmerdeck --root \\n\\\n\nfade:\tFalse\n";
    writeFile(f.home / ".xscreensaver", settings);

    SaverInstaller installer(f.paths);
    EXPECT_TRUE(installer.alreadyInstalled());
    EXPECT_EQ(installer.performInstall(), texts::installed);
    EXPECT_EQ(readFile(copy), readFile(*f.paths.saver));
    std::string expected = settings;
    expected.replace(expected.find("/opt/old/glimmerdeck"), 20, copy.string());
    EXPECT_EQ(readFile(f.home / ".xscreensaver"), expected);
    EXPECT_EQ(logLines(f.log),
        (std::vector<std::string> {
            "xscreensaver-command -restart", "saver --version", "xscreensaver-command -restart" }));

    // A folder in the way is removed, as a file would be replaced.
    fs::remove(copy);
    fs::create_directories(copy / "junk");
    EXPECT_EQ(installer.performInstall(), texts::installed);
    EXPECT_TRUE(fs::is_regular_file(copy));
}

TEST(SaverInstaller, ACopyThatWillNotStartIsKeptAndHostsStopOnce)
{
    InstallFixture f;
    f.paths.saver = f.fakeSaver("broken", 127);
    SaverInstaller installer(f.paths);
    EXPECT_EQ(installer.performInstall(), texts::wouldNotStart);
    EXPECT_EQ(readFile(installer.destination()), readFile(*f.paths.saver));
    EXPECT_TRUE(fs::exists(f.home / ".xscreensaver"));
    EXPECT_EQ(logLines(f.log), (std::vector<std::string> { "xscreensaver-command -restart", "saver --version" }));
}

TEST(SaverInstaller, AnUnreadableSettingsFileIsLeftAloneAndReportedAsACopyFailure)
{
    InstallFixture f;
    const std::string settings = "programs: maze -root \\n\n*programs: qix -root \\n\n";
    writeFile(f.home / ".xscreensaver", settings);
    SaverInstaller installer(f.paths);
    EXPECT_EQ(installer.performInstall(), texts::copyFailed);
    EXPECT_EQ(readFile(f.home / ".xscreensaver"), settings);
}

TEST(SaverInstaller, AHomeThatCannotHoldTheCopyIsACopyFailure)
{
    InstallFixture f;
    writeFile(f.home / ".local", "a file where a folder should be");
    EXPECT_EQ(SaverInstaller(f.paths).performInstall(), texts::copyFailed);

    InstallFixture noHome;
    noHome.paths.home.clear();
    EXPECT_EQ(SaverInstaller(noHome.paths).performInstall(), texts::copyFailed);
    EXPECT_FALSE(SaverInstaller(noHome.paths).alreadyInstalled());
}

TEST(SaverInstaller, OpensTheFirstSettingsProgramThatStarts)
{
    struct Case {
        bool settings, demo;
        std::vector<std::string> ran;
        bool fails;
    };
    const Case cases[] = {
        { true, true, { "xscreensaver-settings " }, false },
        { false, true, { "xscreensaver-demo " }, false },
        { false, false, {}, true },
    };
    for (const auto& c : cases) {
        InstallFixture f;
        if (c.settings)
            makeStandIn(f.tools, "xscreensaver-settings", f.log, 0);
        if (c.demo)
            makeStandIn(f.tools, "xscreensaver-demo", f.log, 0);
        SaverInstaller installer(f.paths);
        auto failure = installer.openSettings();
        EXPECT_EQ(failure.has_value(), c.fails);
        EXPECT_EQ(failure.value_or(""), c.fails ? texts::settingsFailed : "");
        // The program runs detached; give it a moment to log.
        for (int i = 0; i < 200 && logLines(f.log).size() < c.ran.size(); ++i)
            usleep(10000);
        EXPECT_EQ(logLines(f.log), c.ran);
        EXPECT_TRUE(fs::is_empty(f.home)) << "opening the settings installs nothing";
    }
}

TEST(ProcessRunner, ReportsExitStatusSignalsAndLaunchFailures)
{
    TempDir dir;
    auto log = dir.path() / "log";
    EXPECT_EQ(ProcessRunner::run(makeStandIn(dir.path(), "ok", log, 0), { "a b", "c" }), 0);
    EXPECT_EQ(ProcessRunner::run(makeStandIn(dir.path(), "fails", log, 3), {}), 3);
    EXPECT_EQ(logLines(log), (std::vector<std::string> { "ok a b c", "fails " }));
    EXPECT_EQ(ProcessRunner::run("/bin/sh", { "-c", "kill -TERM $$" }), 128 + SIGTERM);
    EXPECT_EQ(ProcessRunner::run("/nonexistent/tool", {}), -1);
    EXPECT_FALSE(ProcessRunner::launchDetached("/nonexistent/tool", {}));
}

TEST(InstallerPaths, FindsTheSaverBesideTheInstallerOrInLibexec)
{
    TempDir dir;
    writeFile(dir.path() / "usr/libexec/glimmerdeck/glimmerdeck", "saver");
    fs::create_directories(dir.path() / "usr/bin");
    EXPECT_EQ(InstallerPaths::findSaverBeside(dir.path() / "usr/bin/glimmerdeck-installer"),
        dir.path() / "usr/libexec/glimmerdeck/glimmerdeck");
    writeFile(dir.path() / "usr/bin/glimmerdeck", "saver");
    EXPECT_EQ(InstallerPaths::findSaverBeside(dir.path() / "usr/bin/glimmerdeck-installer"),
        dir.path() / "usr/bin/glimmerdeck");
    EXPECT_FALSE(InstallerPaths::findSaverBeside(dir.path() / "elsewhere/glimmerdeck-installer"));
}
