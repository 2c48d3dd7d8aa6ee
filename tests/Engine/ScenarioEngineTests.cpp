/*
 * Feeds time steps to an animation engine and checks the log lines it hands its observer and the
 * urgency of the running story. One fixture ties a seeded random source, a settings store and a
 * recording observer to an engine, and each run gets a fresh one. Stories either start by
 * themselves over many small ticks, or are started by name on the director and ticked to a chosen
 * moment before anything is read.
 */
#include "Common/RandomSource.hpp"
#include "Engine/AnimationEngine.hpp"
#include "Engine/SettingsStore.hpp"
#include "Scenarios/ScenarioDirector.hpp"

#include <gtest/gtest.h>

using namespace glimmer;

namespace {

constexpr double dt = 1.0 / 30.0;

// Keeps calls in arrival order with the urgency passed at the time, so it can still be checked
// after the engine has moved on.
struct Handed : EngineObserver {
    void logLines(const std::vector<std::string>& lines, UrgencyLevel u) override
    {
        calls.push_back({ lines, u, time ? *time : 0 });
    }
    struct Call {
        std::vector<std::string> lines;
        UrgencyLevel urgency;
        double t;
    };
    std::vector<Call> calls;
    const double* time = nullptr;
};

struct EngineRun {
    explicit EngineRun(std::uint64_t seed)
        : random(seed)
        , engine(false, random, settings, &handed)
    {
    }
    // Members are built in this order and destroyed in reverse, so the engine, which is given the
    // other three, must stay last.
    RandomSource random;
    MemorySettingsStore settings;
    Handed handed;
    AnimationEngine engine;
};

} // namespace

// Two hours of the engine handing lines on: never the same line twice in a
// row, not across a story's end nor between ambient and story lines, and
// always with the urgency of the moment.
TEST(ScenarioEngine, HandsOnEveryLineOnceInARowWithTheMomentsUrgency)
{
    EngineRun run(5);
    std::string previous;
    int stories = 0;
    bool wasAmbient = true;
    // 216,000 ticks of 1/30 s make 7,200 s; the 30 here must change along with dt.
    for (long i = 0; i < 2 * 3600 * 30; ++i) {
        // Calls from this index on came from this tick, so their urgency is compared before
        // another tick can change it.
        std::size_t before = run.handed.calls.size();
        run.engine.tick(dt);
        if (wasAmbient && !run.engine.director().isAmbient())
            ++stories;
        wasAmbient = run.engine.director().isAmbient();
        for (std::size_t c = before; c < run.handed.calls.size(); ++c) {
            const auto& call = run.handed.calls[c];
            EXPECT_EQ(call.urgency, run.engine.scenarioUrgency());
            for (const auto& line : call.lines) {
                ASSERT_NE(line, previous) << "at " << run.engine.time();
                previous = line;
            }
        }
    }
    // Without enough stories the checks above would hardly cross a story's start or end.
    EXPECT_GT(stories, 40);
}

TEST(ScenarioEngine, UrgencyFollowsTheBeats)
{
    struct Case {
        // Seconds fed one tick each after the first dt tick, so { 4, 8, 8.7 } ends 20.7 s past it.
        std::vector<double> steps;
        UrgencyLevel urgency;
    } cases[] {
        { {}, UrgencyLevel::elevated },
        { { 4, 1 }, UrgencyLevel::critical },
        { { 4, 8, 8.7 }, UrgencyLevel::critical },
        { { 4, 8, 8.8 }, UrgencyLevel::elevated },
        // Where the banner first prints 88 % it reads STABILIZING, and the
        // urgency turns with it.
        { { 4, 8, 8.8 - 5e-11 }, UrgencyLevel::elevated },
        { { 4, 8, 8.8 - 2e-9 }, UrgencyLevel::critical },
        { { 4, 8, 10, 1 }, UrgencyLevel::resolved },
        { { 4, 8, 10, 4 }, UrgencyLevel::nominal },
    };
    for (const auto& c : cases) {
        EngineRun run(6);
        EXPECT_EQ(run.engine.scenarioUrgency(), UrgencyLevel::nominal);
        ASSERT_TRUE(run.engine.director().startStory("SystemAlertRepair"));
        run.engine.tick(dt);
        for (double s : c.steps)
            run.engine.tick(s);
        EXPECT_EQ(run.engine.scenarioUrgency(), c.urgency) << c.steps.size();
        // The case without steps is elevated too, but its size of 0 keeps it out of the banner
        // check.
        if (c.urgency == UrgencyLevel::elevated && c.steps.size() == 3) {
            EXPECT_TRUE(run.engine.director().bannerText()->starts_with("STABILIZING"));
        }
    }
}

TEST(ScenarioEngine, ContextsCarryTheStory)
{
    EngineRun run(8);
    ASSERT_TRUE(run.engine.director().startStory("PowerOverload"));
    run.engine.tick(dt);
    run.engine.tick(3);
    run.engine.tick(1);
    RenderContext ctx = run.engine.makeContext(true, false);
    EXPECT_EQ(ctx.urgency, UrgencyLevel::critical);
    EXPECT_EQ(ctx.scenarioBeat, ScenarioBeat::peak);
    EXPECT_EQ(ctx.scenarioCategory, ScenarioCategory::power);
    EXPECT_EQ(ctx.bannerText, "POWER OVERLOAD");
    EXPECT_EQ(ctx.statusPhrase, "CRITICAL");
    EXPECT_EQ(ctx.effects.beat, ScenarioBeat::peak);
    EXPECT_DOUBLE_EQ(ctx.effects.powerLevel, 0.1);
    EXPECT_TRUE(ctx.effects.involvedKinds.contains(WidgetKind::gauge));
    EXPECT_DOUBLE_EQ(ctx.scenarioProgress, run.engine.director().scenario()->progress);
    // The story's first line and its peak line both reached the terminal hook.
    ASSERT_GE(run.handed.calls.size(), 2u);
    // The first call keeps its elevated urgency although the context above is already critical.
    EXPECT_EQ(run.handed.calls[0].urgency, UrgencyLevel::elevated);
}
