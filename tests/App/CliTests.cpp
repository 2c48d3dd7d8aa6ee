/*
 * Runs the built program as a child process through a shell and checks its exit status and printed
 * text, while one test calls the option parsers directly. One helper runs a plain command line
 * with a private settings folder; the other runs a bash script, for tests that need a full device,
 * a closed pipe or a file size limit. The statuses expected are 0 for success, 2 for a bad command
 * line and 1 for work that failed after the line was accepted.
 */
#include "App/Options.hpp"

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <string_view>
#include <sys/wait.h>

using namespace glimmer;

namespace {
// The exit status, or -1 if the child did not exit normally, with stdout and stderr merged in out.
struct Result {
    int status;
    std::string out;
};

// Runs the real binary with a throwaway settings folder.
Result run(const std::string& args)
{
    // The lambda runs once per process, so all calls share one folder, and the process id keeps
    // test programs running side by side apart.
    static const std::string config = [] {
        auto dir = std::filesystem::temp_directory_path() / ("glimmer-cli-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        return dir.string();
    }();
    std::string cmd = "XDG_CONFIG_HOME='" + config + "' " + GLIMMER_BINARY + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    std::array<char, 4096> buf;
    while (std::size_t n = fread(buf.data(), 1, buf.size(), p))
        out.append(buf.data(), n);
    // pclose gives a wait status, not an exit code: on Linux an exit with 2 arrives as 512, which
    // WEXITSTATUS turns back into 2.
    int status = pclose(p);
    return { WIFEXITED(status) ? WEXITSTATUS(status) : -1, out };
}
}

TEST(Cli, HelpAndVersion)
{
    for (const char* flag : { "--help", "-help" }) {
        auto r = run(flag);
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.out.find("--snapshot FILE.png"), std::string::npos);
        for (const char* bound : { "at most 3600)", "at most 86400)", "at most 16384 a side and 7680x4320 in" })
            EXPECT_NE(r.out.find(bound), std::string::npos) << bound;
    }
    auto v = run("--version");
    EXPECT_EQ(v.status, 0);
    EXPECT_EQ(v.out.rfind("glimmerdeck ", 0), 0u);
}

TEST(Cli, BadLinesExitTwoWithOneLineAndUsage)
{
    // 18446744073709551616 is 2^64, one more than 64 bits hold. Theme names are case sensitive, so
    // Phosphor fails where phosphor passes. 16384x16384 keeps to the side limit but has 268435456
    // pixels, far over the 33177600 of 7680x4320, and 7681x4320 is over by a single column.
    for (const char* args : { "--bogus", "--size 12", "--size 0x10", "--theme Phosphor", "--at -1", "--snapshot",
             "--random-seed 0x", "--seed 18446744073709551616", "--preview=yes", "stray",
             // Accepted once, and then gigabytes or days of work.
             "--benchmark --duration 1e7", "--trace --duration 86401", "--snapshot x.png --at 1e7",
             "--snapshot x.png --at 3600.5", "--snapshot x.png --size 16384x16384", "--snapshot x.png --size 16385x1",
             "--snapshot x.png --size 7681x4320" }) {
        auto r = run(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_EQ(r.out.rfind("glimmerdeck: ", 0), 0u) << args;
        EXPECT_NE(r.out.find("Usage:"), std::string::npos) << args;
    }
}

TEST(Cli, SnapshotWritesAPng)
{
    auto file = std::filesystem::temp_directory_path() / ("glimmer-snap-" + std::to_string(::getpid()) + ".png");
    auto r = run("--snapshot " + file.string() + " --size 320x200 --at 0.5 --theme phosphor --random-seed 3");
    EXPECT_EQ(r.status, 0) << r.out;
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_GT(std::filesystem::file_size(file), 100u);
    std::filesystem::remove(file);

    // This line parses, so the failure comes from writing the file and gives 1 rather than 2.
    auto bad = run("--snapshot /nonexistent-dir/x.png --size 32x20 --at 0");
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.out.find("cannot write"), std::string::npos);
}

TEST(Cli, BenchmarkPrintsOneJsonLine)
{
    auto r = run("--benchmark --size 160x90 --duration 0.2 --random-seed 1");
    EXPECT_EQ(r.status, 0) << r.out;
    // 0.2 seconds must give exactly 6 frames, which is 30 a second.
    EXPECT_EQ(r.out.rfind("{\"size\":[160,90],\"frames\":6,\"median_ms\":", 0), 0u) << r.out;
    // The goal figures sit beside the frame times, each a plain number.
    for (const char* key : { "\"p95_ms\":", "\"floor_ms\":", "\"ratio\":", "\"first_frame_ms\":",
             "\"first_frame_cpu_ms\":", "\"cpu_s_per_s\":", "\"changed_share\":", "\"peak_rss_mb\":" }) {
        auto at = r.out.find(key);
        ASSERT_NE(at, std::string::npos) << key << " in " << r.out;
        // The first character after the key must be a digit, so a quoted, negative or null figure
        // fails.
        char next = r.out[at + std::string_view(key).size()];
        EXPECT_TRUE(next >= '0' && next <= '9') << key << " in " << r.out;
    }
    for (const char* bad : { "inf", "nan", "null" })
        EXPECT_EQ(r.out.find(bad), std::string::npos) << r.out;
}

TEST(Cli, BenchmarkDrawsPixelsAtTheGivenScale)
{
    // 4K at two pixels a point is a 1920x1080-point wall in 3840x2160 pixels.
    auto r = run("--benchmark --size 160x90 --scale 2 --duration 0.1 --random-seed 1 --threads 2");
    EXPECT_EQ(r.status, 0) << r.out;
    // The size stays in points: 160x90 at scale 2 is 320x180 pixels but is still reported as
    // 160x90.
    EXPECT_EQ(r.out.rfind("{\"size\":[160,90]", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("\"scale\":2.000"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"threads\":2,"), std::string::npos) << r.out;
}

TEST(Options, ParsesNumbersAndSizes)
{
    EXPECT_EQ(parseUnsigned("0"), 0u);
    EXPECT_EQ(parseUnsigned("0xDEADBEEF"), 0xDEADBEEFu);
    EXPECT_EQ(parseUnsigned("18446744073709551615"), UINT64_MAX);
    EXPECT_FALSE(parseUnsigned("-1"));
    EXPECT_FALSE(parseUnsigned("12a"));
    int w, h;
    EXPECT_TRUE(parseSize("725x407", w, h));
    EXPECT_EQ(w, 725);
    EXPECT_EQ(h, 407);
    // Taken as a size this would be 0 wide and 10 high, so it is refused.
    EXPECT_FALSE(parseSize("0x10", w, h));
    EXPECT_FALSE(parseSize("100", w, h));
    auto p = parseOptions({ "-snapshot", "a.png", "--size=640x480", "-preview" });
    EXPECT_TRUE(p.error.empty());
    EXPECT_EQ(p.options.mode, RunMode::snapshot);
    EXPECT_EQ(p.options.width, 640);
    EXPECT_TRUE(p.options.preview);
}

namespace {
// Runs a bash script with GLIMMER standing for the binary; stdout and stderr
// of the script together.
Result runScript(const std::string& script)
{
    // The script sits inside single quotes, so it must not contain one itself. The inner bash
    // expands $GLIMMER from its environment, and it has to be bash because a script below uses
    // PIPESTATUS.
    std::string cmd
        = "GLIMMER='" + std::string(GLIMMER_BINARY) + "' XDG_CONFIG_HOME=/nonexistent bash -c '" + script + "' 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    std::array<char, 4096> buf;
    while (std::size_t n = fread(buf.data(), 1, buf.size(), p))
        out.append(buf.data(), n);
    int status = pclose(p);
    return { WIFEXITED(status) ? WEXITSTATUS(status) : -1, out };
}
}

TEST(Cli, OutputThatCannotBeWrittenIsAFailure)
{
    auto snapshot = std::filesystem::temp_directory_path() / ("glimmer-full-" + std::to_string(::getpid()) + ".png");
    // Writing to /dev/full always fails for lack of space, so each mode must notice that its own
    // output was lost. The snapshot's picture goes to a real file, so there it is the text on
    // stdout that fails.
    for (const std::string& args : std::vector<std::string> { "--help", "--version",
             "--print-layout --seed 1 --size 320x200", "--benchmark --size 32x20 --duration 0.1",
             "--trace --duration 5 --random-seed 2", "--snapshot " + snapshot.string() + " --size 32x20 --at 0" }) {
        auto r = runScript("$GLIMMER " + args + " >/dev/full");
        EXPECT_EQ(r.status, 1) << args;
        EXPECT_NE(r.out.find("glimmerdeck: cannot write the output (No space left on device)"), std::string::npos)
            << args << ": " << r.out;
    }
    std::filesystem::remove(snapshot);
}

TEST(Cli, ATraceStopsAtTheFirstLineItCannotWrite)
{
    // Whether the parent left SIGPIPE ignored or not, the trace ends early
    // with status 1 instead of running a day of engine time.
    for (const char* pipeSignal : { "", "trap \"\" PIPE; " }) {
        auto r = runScript(std::string(pipeSignal)
            + "$GLIMMER --trace --duration 86400 --random-seed 2 2>/tmp/glimmer-trace-err.$$ | head -n 1 >/dev/null; "
              "status=${PIPESTATUS[0]}; cat /tmp/glimmer-trace-err.$$; rm -f /tmp/glimmer-trace-err.$$; exit $status");
        // head leaves after one line. PIPESTATUS[0] is the program's own status, saved at once
        // because the next command overwrites it; a program killed by SIGPIPE would give 141 here,
        // not 1. Its stderr goes through a file, which cat then prints.
        EXPECT_EQ(r.status, 1) << pipeSignal << r.out;
        auto at = r.out.find("the trace stopped at ");
        // Must hold before the next step, which skips the 21 characters of the searched text to
        // reach the number that stod reads.
        ASSERT_NE(at, std::string::npos) << r.out;
        // What the pipe held before the reader left, a few hundred lines, is
        // far less than two hours of the wall's log.
        EXPECT_LT(std::stod(r.out.substr(at + 21)), 7200) << r.out;
    }
}

TEST(Cli, ASnapshotThatCannotBeWrittenLeavesTheOldOneWhole)
{
    auto dir = std::filesystem::temp_directory_path() / ("glimmer-png-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto file = dir / "wall.png";
    ASSERT_EQ(run("--snapshot " + file.string() + " --size 64x40 --at 0 --random-seed 1").status, 0);
    std::ifstream before(file, std::ios::binary);
    std::string good((std::istreambuf_iterator<char>(before)), std::istreambuf_iterator<char>());

    // Room for a few kilobytes only, as on a nearly full disk.
    auto r = runScript("trap \"\" XFSZ; ulimit -f 4; $GLIMMER --snapshot " + file.string()
        + " --size 1280x800 --at 0 --random-seed 1");
    // ulimit -f 4 allows 4 blocks of 1024 bytes. Going past that normally kills the process with
    // SIGXFSZ; the trap makes bash and its children ignore the signal, so the write fails with an
    // error instead.
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("cannot write " + file.string() + ": File too large"), std::string::npos) << r.out;
    std::ifstream after(file, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after)), std::istreambuf_iterator<char>()), good);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1) << "no temporary file is left behind";
    std::filesystem::remove_all(dir);
}
