/*
 * Plays the scenario director against a simulated clock with a seeded random source and checks the
 * timing and order of what comes out. DirectorRun is both driver and observer: step advances the
 * clock, ticks the director and gathers the released lines, while the callbacks made during the
 * tick record stories, beats and ends. Each line is tagged with what released it, which is how the
 * cadence test tells timed lines from entry lines. Long runs cover hours of random behaviour;
 * several short tests start a named story and step on from there.
 */
#include "Common/RandomSource.hpp"
#include "Scenarios/ScenarioCatalog.hpp"
#include "Scenarios/ScenarioDirector.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

using namespace glimmer;

namespace {

constexpr double dt = 1.0 / 30.0;
// Takes up the rounding error that builds up in now over many additions of dt.
constexpr double eps = 1e-9;

struct Story {
    std::string id;
    ScenarioSeverity severity;
    std::array<double, 4> durations;
    double start = 0;
    // The rising beat is not entered by a change, so a finished full run has three entries and a
    // quick one two.
    std::vector<std::pair<ScenarioBeat, double>> beats; // beat entered, time
    double end = -1;
};

// What caused a line. cadence is the default for pending lines in a step without a turn, or ahead
// of the turn.
enum class Released { ambient, start, beatEntry, cadence, resume };

struct Line {
    double t;
    std::string text;
    Released how;
    bool quick; // released during a quick run
};

// Drives a director frame by frame, as the engine does, and keeps what it
// released and when.
struct DirectorRun : ScenarioObserver {
    explicit DirectorRun(std::uint64_t seed, bool preview = false)
        : random(seed)
        , director(preview, random)
    {
        director.setObserver(this);
    }

    // The callbacks come before the lines of the turn they announce, so the
    // lines already pending then belong to the beat before.
    void storyStarted(const ActiveScenario& s) override
    {
        // Values are copied out at once, and the durations come from the running story rather than
        // from the catalogue, since a quick run has shorter ones.
        stories.push_back({ s.definition.id, s.severity, s.definition.beatDurations, now, {}, -1 });
        markFrom(0, Released::start);
    }
    void beatChanged(ScenarioBeat b) override
    {
        stories.back().beats.emplace_back(b, now);
        // With one timed line already pending, size() is 1, so index 0 stays cadence and all from
        // index 1 on count as entry lines.
        markFrom(director.pendingLogLines().size(), Released::beatEntry);
    }
    void storyEnded() override
    {
        stories.back().end = now;
        markFrom(director.pendingLogLines().size(), Released::resume);
    }
    void markFrom(std::size_t index, Released how)
    {
        turnAt = index;
        turnKind = how;
    }

    void step(double delta = dt)
    {
        // The clock moves first, so callbacks and lines carry the time at the end of the frame.
        // Events can thus be stamped up to one dt late but not early, which is where the dt in the
        // upper bounds comes from.
        now += delta;
        // Without the reset, a mark from an earlier step would relabel timed lines.
        turnAt.reset();
        director.tick(delta);
        if (auto line = director.ambientLogChance(delta))
            lines.push_back({ now, *line, Released::ambient, false });
        bool quick = !stories.empty() && stories.back().severity == ScenarioSeverity::quick;
        const auto& pending = director.pendingLogLines();
        for (std::size_t i = 0; i < pending.size(); ++i)
            lines.push_back({ now, pending[i], turnAt && i >= *turnAt ? turnKind : Released::cadence, quick });
    }
    void runFor(double seconds)
    {
        // Rounds because dt is inexact: cutting off the fraction could lose a frame.
        for (long i = 0, n = std::lround(seconds / dt); i < n; ++i)
            step();
    }

    // Must stand before director: members are built in declaration order, and the director's
    // constructor is given this one.
    RandomSource random;
    ScenarioDirector director;
    double now = 0;
    std::vector<Story> stories;
    std::vector<Line> lines;
    std::optional<std::size_t> turnAt;
    Released turnKind = Released::cadence;
};

} // namespace

TEST(ScenarioDirector, FirstStoryStartsAfterOneToTwoMinutes)
{
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        DirectorRun run(seed);
        double due = run.director.nextScenarioIn();
        EXPECT_GE(due, 60);
        EXPECT_LE(due, 120);
        while (run.director.isAmbient())
            run.step();
        EXPECT_GE(run.now, due - eps);
        EXPECT_LT(run.now, due + dt + eps);
        EXPECT_EQ(run.director.scenario()->beat, ScenarioBeat::rising);
        EXPECT_EQ(run.director.pendingLogLines().size(), 1u);
    }
}

// Six hours of one seeded director: every run's beats, their lengths, the
// pauses between runs and the share of quick fixes.
TEST(ScenarioDirector, LongRunPlaysBeatsInOrderForTheirDurations)
{
    DirectorRun run(7);
    run.runFor(6 * 3600);
    ASSERT_GT(run.stories.size(), 150u);
    int quick = 0;
    double previousEnd = 0;
    // Leaves out the last story, which may still be running and have no end.
    for (std::size_t i = 0; i + 1 < run.stories.size(); ++i) {
        const Story& s = run.stories[i];
        SCOPED_TRACE(s.id + " at " + std::to_string(s.start));
        const ScenarioDefinition* d = ScenarioCatalog::definition(s.id);
        ASSERT_NE(d, nullptr);
        // previousEnd starts at 0, so the wait before the first story is held to the same range.
        double pause = s.start - previousEnd;
        EXPECT_GE(pause, 60 - eps);
        EXPECT_LT(pause, 120 + dt + eps);
        previousEnd = s.end;

        std::vector<ScenarioBeat> expected { ScenarioBeat::peak, ScenarioBeat::resolution, ScenarioBeat::clear };
        if (s.severity == ScenarioSeverity::quick) {
            ++quick;
            expected.erase(expected.begin());
            EXPECT_GE(s.durations[0], 2);
            EXPECT_LE(s.durations[0], 3.5);
            EXPECT_EQ(s.durations[1], 0);
            EXPECT_GE(s.durations[2], 3);
            EXPECT_LE(s.durations[2], 5);
            EXPECT_GE(s.durations[3], 1.5);
            EXPECT_LE(s.durations[3], 2.5);
        } else {
            EXPECT_EQ(s.durations, d->beatDurations);
        }
        ASSERT_EQ(s.beats.size(), expected.size());
        double entered = s.start;
        ScenarioBeat current = ScenarioBeat::rising;
        // One pass more than there are entries: pass b measures the beat that entry b ends, and
        // the last pass measures clear up to the story's end. Each earlier pass then makes the
        // entered beat the current one.
        for (std::size_t b = 0; b <= s.beats.size(); ++b) {
            double left = b < s.beats.size() ? s.beats[b].second : s.end;
            double length = left - entered;
            // The beat serves as index, so the enum's order must match the order of the durations.
            double want = s.durations[static_cast<std::size_t>(current)];
            EXPECT_GE(length, want - eps) << toString(current);
            EXPECT_LT(length, want + dt + eps) << toString(current);
            if (b < s.beats.size()) {
                EXPECT_EQ(s.beats[b].first, expected[b]);
                current = s.beats[b].first;
                entered = left;
            }
        }
    }
    double share = double(quick) / double(run.stories.size() - 1);
    EXPECT_GT(share, 0.3);
    EXPECT_LT(share, 0.55);
}

TEST(ScenarioDirector, NeverRetellsOneOfTheLastTwelve)
{
    DirectorRun run(21);
    run.runFor(30 * 3600);
    ASSERT_GT(run.stories.size(), 700u);
    int backAfterThirteen = 0;
    for (std::size_t i = 0; i < run.stories.size(); ++i) {
        for (std::size_t back = 1; back <= 12 && back <= i; ++back)
            ASSERT_NE(run.stories[i].id, run.stories[i - back].id) << "story " << i;
        // Shows that the memory ends at twelve: a longer one would never let this happen.
        if (i >= 13 && run.stories[i].id == run.stories[i - 13].id)
            ++backAfterThirteen;
    }
    // The thirteenth most recent is one of 43 candidates each time.
    EXPECT_GT(backAfterThirteen, 0);
    const auto& recent = run.director.recentIDs();
    ASSERT_EQ(recent.size(), 12u);
    for (std::size_t k = 0; k < 12; ++k)
        EXPECT_EQ(recent[k], run.stories[run.stories.size() - 12 + k].id);
}

TEST(ScenarioDirector, NoLineTwiceInARowAndEveryStoryEndsWithTheResumeLine)
{
    for (std::uint64_t seed : { 1, 2, 3 }) {
        DirectorRun run(seed);
        run.runFor(2 * 3600);
        ASSERT_GT(run.lines.size(), 500u);
        for (std::size_t i = 1; i < run.lines.size(); ++i)
            ASSERT_NE(run.lines[i].text, run.lines[i - 1].text) << "seed " << seed << " at " << run.lines[i].t;
        for (const auto& s : run.stories) {
            if (s.end < 0)
                continue;
            const Line* last = nullptr;
            // Exact comparison of doubles holds here, since both times are copies of now from the
            // same step.
            for (const auto& l : run.lines)
                if (l.t == s.end && l.how != Released::ambient)
                    last = &l;
            ASSERT_NE(last, nullptr);
            EXPECT_EQ(last->text, ScenarioDirector::resumeLine);
        }
    }
}

TEST(ScenarioDirector, BannerTurnsAtEightyEightPercentOfTheRepair)
{
    struct Case {
        double into;
        const char* banner;
        const char* status;
        bool chrome;
    } cases[] {
        { 0.001, "CRITICAL \u2014 REPAIR 0%", "CRITICAL", true },
        { 8.7, "CRITICAL \u2014 REPAIR 87%", "CRITICAL", true },
        { 8.8, "STABILIZING 88%", "REPAIRING", false },
        // A hair short of 8.8 s already prints 88 %, so it must already say
        // STABILIZING: the words and the number come from one value.
        { 8.8 - 5e-11, "STABILIZING 88%", "REPAIRING", false },
        { 8.8 - 2e-9, "CRITICAL \u2014 REPAIR 87%", "CRITICAL", true },
        { 9.99, "STABILIZING 99%", "REPAIRING", false },
    };
    for (const auto& c : cases) {
        DirectorRun run(9);
        ASSERT_TRUE(run.director.startStory("SystemAlertRepair"));
        run.step(dt); // starts the story
        run.step(4); // rising
        run.step(8); // peak
        ASSERT_EQ(run.director.scenario()->beat, ScenarioBeat::resolution);
        // The repair lasts 10 s, so 8.8 gives 88%. Tiny shortfalls matter: 5e-11 s is 5e-12 of the
        // whole and must still count as 88%, while 2e-9 s, 2e-10 of the whole, must not. This also
        // needs the beat's clock to start at zero; a carried-over dt would push the last but one
        // case to 88%.
        run.step(c.into);
        EXPECT_EQ(run.director.bannerText(), c.banner);
        EXPECT_EQ(run.director.statusPhrase(), c.status);
        EXPECT_EQ(run.director.showAlertChrome(), c.chrome);
    }
}

TEST(ScenarioDirector, FullRunBannersAndStatusByBeat)
{
    DirectorRun run(10);
    ASSERT_TRUE(run.director.startStory("PowerOverload"));
    run.step();
    EXPECT_EQ(run.director.bannerText(), "POWER OVERLOAD");
    EXPECT_EQ(run.director.statusPhrase(), "ANOMALY");
    EXPECT_TRUE(run.director.showAlertChrome());
    // PowerOverload's beats last 3, 8, 11 and 4 s; the steps split peak into 0.5 + 7.5 and clear
    // into 0.5 + 3.5 to look at the director midway.
    run.step(3);
    run.step(0.5);
    EXPECT_EQ(run.director.statusPhrase(), "CRITICAL");
    run.step(7.5);
    run.step(11);
    run.step(0.5);
    EXPECT_EQ(run.director.scenario()->beat, ScenarioBeat::clear);
    EXPECT_EQ(run.director.bannerText(), "POWER STABILIZED");
    EXPECT_EQ(run.director.statusPhrase(), "CLEARED");
    EXPECT_FALSE(run.director.showAlertChrome());
    run.step(3.5);
    EXPECT_TRUE(run.director.isAmbient());
    EXPECT_FALSE(run.director.bannerText().has_value());
    EXPECT_EQ(run.director.statusPhrase(), "MONITORING");
    EXPECT_GE(run.director.nextScenarioIn(), 60);
}

TEST(ScenarioDirector, QuickRunSkipsThePeak)
{
    DirectorRun run(12);
    ASSERT_TRUE(run.director.startStory("ClockDriftCorrect", ScenarioSeverity::quick));
    run.step();
    const ActiveScenario* s = run.director.scenario();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->severity, ScenarioSeverity::quick);
    EXPECT_FALSE(s->codeTyping);
    EXPECT_EQ(run.director.statusPhrase(), "QUICK FIX");
    EXPECT_FALSE(run.director.showAlertChrome());
    EXPECT_EQ(run.director.bannerText()->rfind("CLOCK DRIFT ", 0), 0u);

    while (run.director.scenario()->beat == ScenarioBeat::rising) {
        run.step();
        // On its last pass this is checked after the beat has turned to resolution, so the phrase
        // still holds at zero progress and changes with the tiny step below.
        EXPECT_EQ(run.director.statusPhrase(), "QUICK FIX");
    }
    EXPECT_EQ(run.director.scenario()->beat, ScenarioBeat::resolution);
    std::size_t released = run.director.pendingLogLines().size();
    EXPECT_GE(released, 2u);
    run.step(0.001);
    EXPECT_EQ(run.director.bannerText(), "FIXING 0%");
    EXPECT_EQ(run.director.statusPhrase(), "CRITICAL");
    EXPECT_FALSE(run.director.showAlertChrome());
    while (!run.director.isAmbient())
        run.step();
    ASSERT_EQ(run.stories.size(), 1u);
    EXPECT_EQ(run.stories[0].beats.size(), 2u);
    double total = run.stories[0].end - run.stories[0].start;
    // The shortest beats add up to 2 + 3 + 1.5, the longest to 3.5 + 5 + 2.5, and each of the
    // three may end up to a frame late.
    EXPECT_GE(total, 6.5);
    EXPECT_LE(total, 11 + 3 * dt);
}

// The gap after a run's start is 0.8 to 1.6 s, after a beat change 0.5 to
// 1.2 s, and 1.4 to 3.2 s between later lines of a full run (1.8 to 3.5 s in
// a quick one); a frame late at most.
TEST(ScenarioDirector, ReleasesLinesAtTheirCadence)
{
    DirectorRun run(13);
    run.runFor(3 * 3600);
    int checked = 0, quickChecked = 0;
    double previous = 0;
    bool afterStart = false;
    int inBeat = 0;
    for (const auto& l : run.lines) {
        switch (l.how) {
        case Released::ambient:
        case Released::resume:
            break;
        case Released::start:
        case Released::beatEntry:
            previous = l.t;
            afterStart = l.how == Released::start;
            inBeat = 0;
            break;
        case Released::cadence: {
            double gap = l.t - previous;
            double lo = inBeat > 0 ? (l.quick ? 1.8 : 1.4) : afterStart ? 0.8 : 0.5;
            double hi = inBeat > 0 ? (l.quick ? 3.5 : 3.2) : afterStart ? 1.6 : 1.2;
            EXPECT_GE(gap, lo - eps) << l.text << " at " << l.t;
            EXPECT_LT(gap, hi + dt + eps) << l.text << " at " << l.t;
            previous = l.t;
            ++inBeat;
            ++checked;
            quickChecked += l.quick && inBeat > 1;
        }
        }
    }
    EXPECT_GT(checked, 300);
    EXPECT_GT(quickChecked, 5);
}

TEST(ScenarioDirector, PreviewTellsOneTenSecondStoryAfterEightSeconds)
{
    DirectorRun run(14, true);
    EXPECT_EQ(run.director.nextScenarioIn(), 8);
    run.runFor(1000);
    ASSERT_EQ(run.stories.size(), 1u);
    const Story& s = run.stories[0];
    EXPECT_GE(s.start, 8 - eps);
    EXPECT_LT(s.start, 8 + dt + eps);
    EXPECT_EQ(s.severity, ScenarioSeverity::full);
    EXPECT_EQ(s.durations, (std::array<double, 4> { 2, 3, 3, 2 }));
    // Each of the four beats may end up to a frame late.
    EXPECT_GE(s.end - s.start, 10 - eps);
    EXPECT_LT(s.end - s.start, 10 + 4 * dt + eps);
    // Still the exact value some 980 s after the story's end, so the countdown stands still in the
    // preview.
    EXPECT_EQ(run.director.nextScenarioIn(), 99999);
}

TEST(ScenarioDirector, PendingLinesHoldOnlyTheLatestTick)
{
    DirectorRun run(15);
    ASSERT_TRUE(run.director.startStory("IntrusionCounter"));
    run.step();
    ASSERT_EQ(run.director.pendingLogLines().size(), 1u);
    // 0.01 s is well below the shortest gap of 0.8 s, so nothing new is due and an old line would
    // show.
    run.step(0.01);
    EXPECT_TRUE(run.director.pendingLogLines().empty());
}

TEST(ScenarioDirector, UnknownStoryIsRefused)
{
    DirectorRun run(16);
    EXPECT_FALSE(run.director.startStory("NoSuchStory"));
    run.step();
    // The first wait is at least 60 s, so a start after one frame could only come from the refused
    // request.
    EXPECT_TRUE(run.director.isAmbient());
}
