/*
 * Exercises the installer in a temporary home, with shell scripts in place of the screen saver's
 * tools. The scripts append to one log, so a test can check which programs ran and in what order,
 * next to the message returned and the files left behind. A full install asks the daemon to
 * restart, copies the saver, starts the copy with --version, lists it in .xscreensaver and asks
 * for a second restart; the failure tests show how far it gets. The last tests cover running child
 * processes with a time limit and finding the saver near the installer.
 */
#include "Installer/InstallerTexts.hpp"
#include "Installer/ProcessRunner.hpp"
#include "Installer/SaverInstaller.hpp"
#include "TestSupport.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace glimmer::installer;
using namespace glimmer::installer::test;
namespace fs = std::filesystem;

namespace {

// A temporary home, stand-in tools that log to one file, and a saver.
struct InstallFixture {
    // Comes first because the paths below are built from it, and members are initialised in the
    // order of declaration.
    TempDir dir;
    fs::path home = dir.path() / "home";
    fs::path tools = dir.path() / "tools";
    fs::path log = dir.path() / "tools.log";
    InstallerPaths paths;

    // Without arguments the real saver is installed. An empty `saver` stands for a saver that was
    // not found.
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
        // When the installer tries out the copy, this script logs "saver --version". The marker
        // makes its bytes recognisable, so a test can tell the new copy from an old one.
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
    // Covers both an unset path and a path that names no file. The empty log shows that the saver
    // is looked for before the daemon is asked to restart.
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
    // The mask takes in the set-id and sticky bits as well, so the mode must be exactly 0755 and
    // nothing more.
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
    // The paths are changed before the installer is built from them, an order the other tests keep
    // too.
    f.paths.saver = f.fakeSaver("new copy", 0);
    fs::path copy = f.home / ".local/libexec/glimmerdeck/glimmerdeck";
    writeFile(copy, "old copy");
    // The old entry is switched off by its leading dash and has an option of its own. Replacing
    // the entry must keep both, along with the other saver and the settings around the list.
    const std::string settings
        = "lock:\tTrue\nprograms:\t\\\n\t\tmaze -root \\n\\\n"
          "-\t\t\"Glimmerdeck\"  /opt/old/glimmerdeck --root --theme lcars \\n\\\n\nfade:\tFalse\n";
    writeFile(f.home / ".xscreensaver", settings);

    SaverInstaller installer(f.paths);
    EXPECT_TRUE(installer.alreadyInstalled());
    EXPECT_EQ(installer.performInstall(), texts::installed);
    EXPECT_EQ(readFile(copy), readFile(*f.paths.saver));
    std::string expected = settings;
    // The 20 characters of "/opt/old/glimmerdeck" are the sole expected difference between the two
    // files.
    expected.replace(expected.find("/opt/old/glimmerdeck"), 20, copy.string());
    EXPECT_EQ(readFile(f.home / ".xscreensaver"), expected);
    EXPECT_EQ(logLines(f.log),
        (std::vector<std::string> {
            "xscreensaver-command -restart", "saver --version", "xscreensaver-command -restart" }));
}

TEST(SaverInstaller, RefusesAFolderAtTheDestinationAndKeepsItsContents)
{
    InstallFixture f;
    SaverInstaller installer(f.paths);
    fs::path copy = installer.destination();
    // Puts a file below the path where the copy should go, which makes that path a folder.
    writeFile(copy / "notes.txt", "keep me");
    EXPECT_EQ(installer.performInstall(), texts::destinationIsFolder(copy.string()));
    EXPECT_EQ(readFile(copy / "notes.txt"), "keep me");
    EXPECT_FALSE(fs::exists(f.home / ".xscreensaver"));
}

// The copy and the list entry stay although the trial start fails with 127. The log ends with that
// trial, as the second restart is for a copy that has started.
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

namespace {

// Lets a reader blocked opening `fifo` go after a while, so a test of a
// hang fails instead of hanging; `rescued` tells that it had to.
class FifoWatchdog {
public:
    explicit FifoWatchdog(fs::path fifo)
        : m_thread([this, fifo] {
            std::unique_lock lock(m_mutex);
            // The predicate covers a finish() that came before the wait began, as well as spurious
            // wakeups. It returns true when the test finished in time.
            if (m_done.wait_for(lock, std::chrono::seconds(5), [this] { return m_finished; }))
                return;
            // Set whenever the five seconds run out, even if no reader turns out to be blocked.
            m_rescued = true;
            // A non-blocking open for writing succeeds on a FIFO only while a reader has it open
            // or is waiting to open it. Opening lets that reader go on, and closing gives it end
            // of file. Without O_CREAT a missing path stays missing.
            int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        })
    {
    }
    ~FifoWatchdog() { finish(); }
    // May be called more than once: the test calls it for the answer and the destructor calls it
    // again, when joinable() is false. Joining before the return makes the answer final.
    bool finish()
    {
        {
            // The lock must be gone before the join, since the thread has to take the mutex again
            // to see the flag.
            std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        return m_rescued;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::atomic<bool> m_rescued { false };
    // Declared last so that the mutex, the condition and the flags exist before the thread starts
    // using them.
    std::thread m_thread;
};

struct RefusalCase {
    const char* name;
    // Puts the settings file in place under `home`; returns what must stay.
    std::function<void(const fs::path& home)> arrange;
    // Left empty when the text depends on the temporary home; the loop then builds it.
    std::string reason;
    // True for a case that rests on file permissions, which don't stop root.
    bool needsUnprivileged = false;
};

} // namespace

TEST(SaverInstaller, RefusedSettingsFilesAreNamedWithTheReasonAndLeftAlone)
{
    // Each case makes .xscreensaver unusable in its own way. The NUL case passes its length, 12,
    // because a string built from the bare literal would end before the NUL. The big file holds 17
    // MB, just past the limit of 16.
    const RefusalCase cases[] = {
        { "windowsLineEnds",
            [](const fs::path& h) { writeFile(h / ".xscreensaver", "programs: \\\r\n  maze -root \\n\r\n"); },
            "it has Windows line endings (CR LF)" },
        { "nulByte", [](const fs::path& h) { writeFile(h / ".xscreensaver", std::string("lock: True\n\0", 12)); },
            "it contains NUL bytes" },
        { "unclosedQuote",
            [](const fs::path& h) { writeFile(h / ".xscreensaver", "programs: \\\n  \"Maze maze -root \\n\n"); },
            "line 2 has an entry with an unclosed quote" },
        { "twoLists",
            [](const fs::path& h) {
                writeFile(h / ".xscreensaver", "programs: maze -root \\n\n*programs: qix -root \\n\n");
            },
            "line 2 sets \u201c*programs\u201d, which may override the list" },
        { "folder", [](const fs::path& h) { fs::create_directories(h / ".xscreensaver" / "inside"); },
            "it is a folder" },
        { "danglingLink", [](const fs::path& h) { fs::create_symlink(h / "gone" / "xs", h / ".xscreensaver"); },
            "" /* names the link's target: checked below */ },
        { "tooBig", [](const fs::path& h) { std::ofstream(h / ".xscreensaver") << std::string(17 * 1024 * 1024, '!'); },
            "it is larger than 16 MB" },
        { "fifo", [](const fs::path& h) { ASSERT_EQ(mkfifo((h / ".xscreensaver").c_str(), 0644), 0); },
            "it isn\u2019t a regular file" },
        { "linkToFifo",
            [](const fs::path& h) {
                ASSERT_EQ(mkfifo((h / "pipe").c_str(), 0644), 0);
                fs::create_symlink(h / "pipe", h / ".xscreensaver");
            },
            "it isn\u2019t a regular file" },
        { "noPermission",
            [](const fs::path& h) {
                writeFile(h / ".xscreensaver", "lock: True\n");
                chmod((h / ".xscreensaver").c_str(), 0);
            },
            "it can\u2019t be read (permission denied)", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsUnprivileged && geteuid() == 0)
            continue; // root reads every file
        InstallFixture f;
        c.arrange(f.home);
        fs::path file = f.home / ".xscreensaver";
        // symlink_status doesn't follow links, so a link replaced by a regular file would show as
        // a change. The bytes are kept only where there is a regular file to read.
        auto before = fs::symlink_status(file).type();
        std::string bytes = fs::is_regular_file(file) ? readFile(file) : std::string();

        std::string reason = c.reason;
        if (reason.empty())
            reason = "it is a link to " + (f.home / "gone" / "xs").string()
                + ", which can\u2019t be followed (no such file or directory)";
        // One watches the pipe behind the link, the other the settings path itself; for the
        // remaining cases there is nothing to release. As either reports a rescue after five
        // seconds, the install has to finish within that time in each case.
        FifoWatchdog watchdog(f.home / "pipe");
        FifoWatchdog watchdogDirect(file);
        std::string outcome = SaverInstaller(f.paths).performInstall();
        EXPECT_FALSE(watchdog.finish() || watchdogDirect.finish()) << "the install waited on a FIFO";
        EXPECT_EQ(outcome, texts::settingsRefused(file.string(), reason));
        EXPECT_EQ(fs::symlink_status(file).type(), before);
        if (before == fs::file_type::regular) {
            EXPECT_EQ(readFile(file), bytes);
        }
        // A refusal concerns the settings alone: the saver has been copied by then, and the copy
        // is not taken back.
        EXPECT_TRUE(fs::is_regular_file(SaverInstaller(f.paths).destination())) << "the copy itself succeeded";
    }
}

TEST(SaverInstaller, AHomeThatCannotHoldTheCopyIsACopyFailure)
{
    InstallFixture f;
    // With a file in the way, the folders leading to the destination can't be created.
    writeFile(f.home / ".local", "a file where a folder should be");
    EXPECT_EQ(SaverInstaller(f.paths).performInstall(), texts::copyFailed);

    InstallFixture noHome;
    // An empty home must end in the ordinary failure message, and must not count as installed
    // either.
    noHome.paths.home.clear();
    EXPECT_EQ(SaverInstaller(noHome.paths).performInstall(), texts::copyFailed);
    EXPECT_FALSE(SaverInstaller(noHome.paths).alreadyInstalled());
}

TEST(SaverInstaller, ChildrenThatNeverFinishAreStoppedAndReported)
{
    // Long enough that a loaded machine still starts the quick children in
    // time; the ones that hang are stopped at it.
    const std::chrono::milliseconds limit(2000);
    {
        // xscreensaver-command against a frozen X server.
        InstallFixture f;
        f.paths.saver = f.fakeSaver("starts", 0);
        f.paths.childTimeLimit = limit;
        writeFile(
            f.paths.screensaverCommand, "#!/bin/sh\nprintf 'restart\\n' >> '" + f.log.string() + "'\nexec sleep 60\n");
        // The timeout is what gets reported, yet the work goes on: the copy is tried out and the
        // settings are written. Just the second restart is left out.
        EXPECT_EQ(SaverInstaller(f.paths).performInstall(), texts::restartTimedOut(limit));
        EXPECT_EQ(logLines(f.log), (std::vector<std::string> { "restart", "saver --version" }))
            << "a daemon that hung is not asked again";
        EXPECT_TRUE(fs::exists(f.home / ".xscreensaver"));
    }
    {
        // A copy whose --version never returns.
        InstallFixture f;
        f.paths.childTimeLimit = limit;
        f.paths.saver = f.dir.path() / "ship" / "glimmerdeck";
        // This script logs nothing, so the log shows the first restart alone. It also shows that
        // no second one follows a copy that didn't come back.
        writeFile(*f.paths.saver, "#!/bin/sh\nexec sleep 60\n");
        fs::permissions(*f.paths.saver, fs::perms(0755));
        EXPECT_EQ(SaverInstaller(f.paths).performInstall(), texts::startTimedOut(limit));
        EXPECT_EQ(logLines(f.log), std::vector<std::string> { "xscreensaver-command -restart" });
    }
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
        // By now up to 200 waits of 10 ms, two seconds in all, have passed. With both programs
        // present, one line in the log means that the second was not started as well.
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
    // The shell sends the signal to itself. Death by a signal is reported as 128 plus its number,
    // as shells do, so SIGTERM gives 128 + 15 = 143.
    EXPECT_EQ(ProcessRunner::run("/bin/sh", { "-c", "kill -TERM $$" }), 128 + SIGTERM);
    EXPECT_EQ(ProcessRunner::run("/nonexistent/tool", {}), ProcessRunner::notStarted);
    EXPECT_FALSE(ProcessRunner::launchDetached("/nonexistent/tool", {}));
}

TEST(ProcessRunner, StopsAChildAndWhatItStartedAtTheTimeLimit)
{
    TempDir dir;
    auto pidFile = dir.path() / "pid";
    // The shell starts a sleep in the background, writes down its pid and waits. Stopping just the
    // shell would leave the sleep running, so the pid lets the test check the grandchild.
    EXPECT_EQ(ProcessRunner::run("/bin/sh", { "-c", "sleep 60 & echo $! > '" + pidFile.string() + "'; wait" },
                  std::chrono::milliseconds(2000)),
        ProcessRunner::timedOut);
    std::string pid = readFile(pidFile);
    ASSERT_FALSE(pid.empty());
    // Drops the newline that echo wrote, which would spoil the /proc path below.
    pid.pop_back();
    // Gone, or a zombie waiting for init to reap it: not running either way. A
    // killed process still shows as running until the kernel gets to it, which
    // on a loaded machine can take a moment.
    auto stopped = [](const std::string& stat) { return stat.empty() || stat.find(") Z ") != std::string::npos; };
    std::string stat = readFile("/proc/" + pid + "/stat");
    // Polls for up to two seconds, 200 times 10 ms, and stops as soon as the process is no longer
    // running.
    for (int i = 0; i < 200 && !stopped(stat); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        stat = readFile("/proc/" + pid + "/stat");
    }
    EXPECT_TRUE(stopped(stat)) << stat;
}

TEST(InstallerPaths, FindsTheSaverBesideTheInstallerOrInLibexec)
{
    TempDir dir;
    // With nothing beside the installer in usr/bin, the search must go up one level and into
    // libexec.
    writeFile(dir.path() / "usr/libexec/glimmerdeck/glimmerdeck", "saver");
    fs::create_directories(dir.path() / "usr/bin");
    EXPECT_EQ(InstallerPaths::findSaverBeside(dir.path() / "usr/bin/glimmerdeck-installer"),
        dir.path() / "usr/libexec/glimmerdeck/glimmerdeck");
    // Now both places hold a saver, and the one beside the installer must win.
    writeFile(dir.path() / "usr/bin/glimmerdeck", "saver");
    EXPECT_EQ(InstallerPaths::findSaverBeside(dir.path() / "usr/bin/glimmerdeck-installer"),
        dir.path() / "usr/bin/glimmerdeck");
    // Neither place exists relative to this folder, so the result is empty instead of a path that
    // leads nowhere.
    EXPECT_FALSE(InstallerPaths::findSaverBeside(dir.path() / "elsewhere/glimmerdeck-installer"));
}
