/*
 * Runs the command line in-process with tracing on and checks the event lines it prints, plus the
 * option parser and a headless snapshot run. The trace helper builds the arguments, calls runCli
 * and splits its output into lines, and field then picks one value out of a line. Tests that
 * compare streams depend on fixed seeds, and the fixture points the configuration home at a
 * temporary directory for each test.
 */
#include "App/Cli.hpp"
#include "App/HeadlessRun.hpp"
#include "App/Options.hpp"
#include "App/Trace.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>

using namespace glimmer;

namespace {

class TraceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time out of each other's
        // directory, which TearDown deletes whole.
        m_home = std::filesystem::temp_directory_path() / ("glimmer-trace-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_home);
        setenv("XDG_CONFIG_HOME", m_home.c_str(), 1);
    }
    void TearDown() override { std::filesystem::remove_all(m_home); }

    static std::vector<std::string> trace(std::vector<std::string> args, int* status = nullptr)
    {
        args.insert(args.begin(), "glimmerdeck");
        args.insert(args.begin() + 1, "--trace");
        // argv holds pointers into the strings of args, so both inserts must come first: a later
        // one could move the strings and leave the pointers dangling. { "--story", "Nope" }
        // becomes four arguments: glimmerdeck, --trace, --story, Nope.
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        std::ostringstream out, err;
        int rc = runCli(static_cast<int>(argv.size()), argv.data(), out, err);
        if (status)
            *status = rc;
        std::vector<std::string> lines;
        std::istringstream in(out.str());
        for (std::string l; std::getline(in, l);)
            lines.push_back(l);
        return lines;
    }

private:
    std::filesystem::path m_home;
};

// Returns the value as raw text, so strings keep their quotes and escapes while numbers come bare;
// a missing name gives an empty string. An unquoted value ends at the first comma or brace, so an
// array such as [3,8,11,4] would come back as "[3".
std::string field(const std::string& line, const std::string& name)
{
    std::smatch m;
    std::regex re("\"" + name + "\":(\"([^\"\\\\]|\\\\.)*\"|[^,}]*)");
    return std::regex_search(line, m, re) ? m[1].str() : "";
}

} // namespace

TEST_F(TraceTest, StoryRunsThroughItsBeatsInTheStream)
{
    // The four durations of this story add up to 3 + 8 + 11 + 4 = 26, so a run of 30 also reaches
    // the ambient state after it.
    auto lines = trace({ "--story", "PowerOverload", "--duration", "30", "--random-seed", "1", "--size", "800x600" });
    ASSERT_GT(lines.size(), 10u);
    EXPECT_EQ(field(lines[0], "t"), "0.000000");
    EXPECT_EQ(field(lines[0], "event"), "\"theme\"");
    EXPECT_EQ(field(lines[1], "event"), "\"layout\"");
    // rfind with position 0 can match only at the start of the line, which makes this a prefix
    // test; the rest of the line is left open.
    EXPECT_EQ(lines[2].rfind("{\"t\":0.033333,\"event\":\"story\",\"id\":\"PowerOverload\",\"severity\":\"full\","
                             "\"durations\":[3,8,11,4],",
                  0),
        0u)
        << lines[2];

    const std::regex shape(R"(\{"t":\d+\.\d{6},"event":"[a-z]+".*\})");
    double lastT = 0;
    std::vector<std::string> turns;
    // No beat event comes before the peak, so the urgency of the opening beat has to be set by
    // hand.
    std::string urgency = "\"elevated\"";
    bool resumed = false;
    for (const auto& l : lines) {
        ASSERT_TRUE(std::regex_match(l, shape)) << l;
        double t = std::stod(field(l, "t"));
        // Equal times are allowed, because several events may fall in the same step.
        EXPECT_GE(t, lastT);
        lastT = t;
        std::string event = field(l, "event");
        if (event == "\"beat\"" || event == "\"ambient\"")
            turns.push_back(event == "\"beat\"" ? field(l, "beat") : "ambient");
        // The repair turns from critical to elevated at 88 % of its beat.
        if (event == "\"beat\"")
            urgency = field(l, "beat") == "\"peak\"" ? "\"critical\""
                : field(l, "beat") == "\"clear\""    ? "\"resolved\""
                                                     : "\"critical\" or \"elevated\"";
        if (event == "\"ambient\"")
            urgency = "\"nominal\"";
        if (event == "\"log\"") {
            // The expected text may name two urgencies, so the line's value is searched for in it,
            // quotes included.
            EXPECT_NE(urgency.find(field(l, "urgency")), std::string::npos) << l;
            resumed |= field(l, "text") == "\"> SYSTEM_OK \u2014 RESUME MONITORING\"";
        }
    }
    EXPECT_EQ(turns, (std::vector<std::string> { "\"peak\"", "\"resolution\"", "\"clear\"", "ambient" }));
    EXPECT_TRUE(resumed);
}

TEST_F(TraceTest, SameSeedSameStream)
{
    auto a = trace({ "--duration", "400", "--random-seed", "3", "--seed", "9", "--theme", "lcars" });
    auto b = trace({ "--duration", "400", "--random-seed", "3", "--seed", "9", "--theme", "lcars" });
    EXPECT_EQ(a, b);
    // Without a story in the stream, the comparison above would say nothing about whether stories
    // repeat.
    bool story = false;
    for (const auto& l : a)
        story |= field(l, "event") == "\"story\"";
    EXPECT_TRUE(story);
}

TEST_F(TraceTest, UnknownStoryListsTheValidIds)
{
    // Ids are case-sensitive: only the first letter differs from the valid PowerOverload.
    auto parsed = parseOptions({ "--trace", "--story", "powerOverload" });
    EXPECT_NE(parsed.error.find("unknown story 'powerOverload'"), std::string::npos) << parsed.error;
    EXPECT_NE(parsed.error.find("SystemAlertRepair, CascadeFailureContain"), std::string::npos);
    EXPECT_NE(parsed.error.find("CraneBeamFault"), std::string::npos);
    int status = 0;
    auto lines = trace({ "--story", "Nope" }, &status);
    EXPECT_EQ(status, 2);
    EXPECT_TRUE(lines.empty());
}

TEST_F(TraceTest, SnapshotRunsStartTheStoryToo)
{
    Options o;
    o.mode = RunMode::snapshot;
    o.randomSeed = 4;
    o.story = "GhostSignalDetect";
    HeadlessRun run(o);
    // One step has to be enough for the story to be active, as a snapshot may not run any longer.
    run.step();
    const ActiveScenario* s = run.view->engine().director().scenario();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->definition.id, "GhostSignalDetect");
    EXPECT_EQ(s->severity, ScenarioSeverity::full);
}
