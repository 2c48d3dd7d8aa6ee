/*
 * Checks the installer's command line at two levels: the parser is called directly, and the built
 * program is run through a shell in a temporary home. The runs check the exit status, the printed
 * text and what is left in the home. Status 0 stands for success, 1 for a failed install and 2 for
 * a mistake in the options.
 */
#include "Installer/InstallerCli.hpp"
#include "Installer/InstallerTexts.hpp"
#include "TestSupport.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/wait.h>

using namespace glimmer::installer;
using namespace glimmer::installer::test;

namespace {

// A status of -1 means that the pipe could not be opened or that the command did not exit
// normally.
struct Outcome {
    int status;
    std::string output; // stdout then stderr
};

// Runs the built installer with nothing of our environment but a home, so
// no running screen saver of this machine is asked to restart.
Outcome runInstaller(const std::string& home, const std::string& args)
{
    // The home and the program are quoted for the shell, while `args` is left bare so that the
    // shell splits it into words.
    std::string command = "env -i HOME='" + home + "' PATH=/usr/bin:/bin '" + INSTALLER_BINARY + "' " + args + " 2>&1";
    Outcome outcome { -1, {} };
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return outcome;
    char buffer[4096];
    // Reads until end of file before pclose(), so a long output can't leave the child blocked on a
    // full pipe.
    while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe))
        outcome.output.append(buffer, n);
    int status = pclose(pipe);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

} // namespace

TEST(InstallerCli, ParsesItsThreeOptionsWithOneOrTwoDashes)
{
    struct Case {
        std::vector<std::string> args;
        InstallerMode mode;
    };
    // Besides the plain spellings, the pairs show that help and version win over install, whether
    // they come after it or before it. Near misses, a bare word and an option with a value are
    // errors.
    const Case cases[] = {
        { {}, InstallerMode::window },
        { { "--install" }, InstallerMode::install },
        { { "-install" }, InstallerMode::install },
        { { "--help" }, InstallerMode::help },
        { { "-version" }, InstallerMode::version },
        { { "--install", "--help" }, InstallerMode::help },
        { { "--version", "--install" }, InstallerMode::version },
        { { "--instal" }, InstallerMode::error },
        { { "install" }, InstallerMode::error },
        { { "--" }, InstallerMode::error },
        { { "--install=yes" }, InstallerMode::error },
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(InstallerCli::parse(c.args, error), c.mode) << (c.args.empty() ? "" : c.args[0]);
        // The error text must be set exactly when the mode is error, so callers may go by either.
        EXPECT_EQ(error.empty(), c.mode != InstallerMode::error);
    }
}

TEST(InstallerCli, HeadlessInstallPrintsTheStatusAndExitsByIt)
{
    TempDir dir;
    Outcome first = runInstaller(dir.path().string(), "--install");
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(first.output, std::string(texts::installed) + "\n");
    EXPECT_EQ(runInstaller(dir.path().string(), "-install").status, 0);
    // Read after the second install, so it also shows that installing twice leaves a single entry.
    EXPECT_EQ(readFile(dir.path() / ".xscreensaver"),
        "programs:\t\\\n\t\t\t\t\"Glimmerdeck\"  " + (dir.path() / ".local/libexec/glimmerdeck/glimmerdeck").string()
            + " --root \\n\\\n\n");

    writeFile(dir.path() / ".xscreensaver", "programs: a \\n\nprograms: b \\n\n");
    Outcome failed = runInstaller(dir.path().string(), "--install");
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.output,
        texts::settingsRefused(
            (dir.path() / ".xscreensaver").string(), "it sets \u201cprograms\u201d twice (line 1 and line 2)")
            + "\n");
}

TEST(InstallerCli, HelpVersionAndMistakes)
{
    TempDir dir;
    Outcome help = runInstaller(dir.path().string(), "--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("--install"), std::string::npos);
    Outcome version = runInstaller(dir.path().string(), "--version");
    EXPECT_EQ(version.status, 0);
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(version.output.rfind("glimmerdeck-installer ", 0), 0u);
    Outcome wrong = runInstaller(dir.path().string(), "--instal");
    EXPECT_EQ(wrong.status, 2);
    EXPECT_EQ(wrong.output.rfind("glimmerdeck-installer: unknown option '--instal'", 0), 0u);
    // None of the three runs may write to the home, not even the one with the mistyped install
    // option.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}
