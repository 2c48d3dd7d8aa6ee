/*
 * Plays scenarios on a real ScenarioDirector with set time steps and checks the display values
 * ScenarioEffects::compute derives from it. Most tests build a Played, which starts a story and
 * feeds it the listed steps, then call at() to compute fresh effects for a clock time. The steps
 * alone settle the beat and the progress. The time given to at() never advances the director; here
 * it shows in the flash phase. A test that needs a certain beat therefore has to choose its steps
 * from the beat lengths.
 */
#include "Common/RandomSource.hpp"
#include "Scenarios/ScenarioCatalog.hpp"
#include "Scenarios/ScenarioDirector.hpp"
#include "Scenarios/ScenarioEffects.hpp"

#include <gtest/gtest.h>

using namespace glimmer;

namespace {

constexpr double dt = 1.0 / 30.0;

// A director playing `id`, advanced by the given steps after its start.
struct Played {
    // One tick of dt runs before the listed steps and adds nothing to the progress the tests
    // expect: steps of 4, 8 and 1 s count as exactly 13 s. An empty list leaves the story just
    // begun.
    Played(const char* id, std::initializer_list<double> steps, ScenarioSeverity severity = ScenarioSeverity::full,
        std::uint64_t seed = 1)
        : random(seed)
        , director(false, random)
    {
        director.startStory(id, severity);
        director.tick(dt);
        for (double s : steps)
            director.tick(s);
    }
    ScenarioEffects at(double time) const
    {
        ScenarioEffects e;
        ScenarioEffects::compute(e, director, time);
        return e;
    }
    // Must stay declared ahead of director: members are initialised in declaration order, and the
    // director's constructor is handed this one.
    RandomSource random;
    ScenarioDirector director;
};

} // namespace

TEST(ScenarioEffects, AmbientIsExactlyIdle)
{
    RandomSource random(1);
    ScenarioDirector director(false, random);
    ScenarioEffects e;
    // The effects start out dirty, so the test fails if compute fills in new values without
    // resetting the old category and title.
    e.category = ScenarioCategory::power;
    e.overlayTitle = "LEFTOVER";
    ScenarioEffects::compute(e, director, 12.5);
    EXPECT_EQ(e, ScenarioEffects::idle());

    // These steps run the story through to its end, so the director is ambient again and even
    // clock time 40 has to give plain idle values.
    Played done("MemoryLeakPurge", { 3, 7, 9, 3 });
    ASSERT_TRUE(done.director.isAmbient());
    EXPECT_EQ(done.at(40), ScenarioEffects::idle());
}

TEST(ScenarioEffects, AlertRepairHalfway)
{
    // 4 + 8 s behind and 1 s into a 10 s repair: 13 of 26 s.
    Played p("SystemAlertRepair", { 4, 8, 1 });
    auto e = p.at(100);
    ASSERT_EQ(e.beat, ScenarioBeat::resolution);
    EXPECT_DOUBLE_EQ(e.progress, 0.5);
    EXPECT_EQ(e.category, ScenarioCategory::alert);
    EXPECT_DOUBLE_EQ(e.powerLevel, 0.295);
    EXPECT_DOUBLE_EQ(e.thermalStress, 0.725);
    EXPECT_DOUBLE_EQ(e.integrity, 0.88);
    EXPECT_DOUBLE_EQ(e.alertDensity, 0.15);
    EXPECT_DOUBLE_EQ(e.scanIntensity, 0.3);
    // Progress runs over the whole story, not the repair beat: the repair is only 1 s into its 10,
    // yet the amount and the percentage in the detail text both say half.
    EXPECT_DOUBLE_EQ(e.repairAmount, 0.5);
    EXPECT_EQ(e.overlayTitle, "CRITICAL \u2014 AUTO-REPAIR");
    EXPECT_EQ(e.overlayDetail, "PATCH APPLY 50%");
    EXPECT_TRUE(e.overlayVisible);
}

TEST(ScenarioEffects, PeakByCategory)
{
    // ZoneScanComplete shows the levels that stay put at a peak: 0.72, 0.25, 0.88, 0.15 and 0.3.
    // Where another row departs from them, its story moved that level; SensorSweepLock, for
    // instance, raises alert to 0.85 and scan to 1.
    struct Case {
        const char* id;
        double power, thermal, integrity, alert, scan;
        const char* detail;
    } cases[] {
        { "PowerOverload", 0.1, 0.95, 0.88, 0.15, 0.3, "POWER CRITICAL \u2014 LOAD SHEDDING" },
        { "IntrusionCounter", 0.72, 0.25, 0.12, 0.9, 0.3, "INTRUSION ACTIVE \u2014 COUNTERMEASURES" },
        { "SensorSweepLock", 0.72, 0.25, 0.88, 0.85, 1.0, "CONTACT LOCK \u2014 TRACKING" },
        { "CommsDropRestore", 0.72, 0.25, 0.88, 0.7, 0.3, "LINK DOWN \u2014 RECONNECTING" },
        { "ZoneScanComplete", 0.72, 0.25, 0.88, 0.15, 0.3, "OPS FAULT \u2014 CONTAINMENT" },
        { "KernelPanicRecover", 0.1, 0.95, 0.88, 0.15, 0.3, "CRITICAL FAULT \u2014 AUTO-REPAIR ARMED" },
    };
    for (const auto& c : cases) {
        // The first beat's length is read from the catalogue, so the extra 0.5 s lands inside the
        // peak even if that length changes. The id has to be in the catalogue, since the result is
        // dereferenced.
        const ScenarioDefinition* d = ScenarioCatalog::definition(c.id);
        Played p(c.id, { d->beatDurations[0], 0.5 });
        auto e = p.at(0.4);
        // A wrong beat ends the test here, because the levels below are expected for the peak
        // alone.
        ASSERT_EQ(e.beat, ScenarioBeat::peak) << c.id;
        EXPECT_DOUBLE_EQ(e.powerLevel, c.power) << c.id;
        EXPECT_DOUBLE_EQ(e.thermalStress, c.thermal) << c.id;
        EXPECT_DOUBLE_EQ(e.integrity, c.integrity) << c.id;
        EXPECT_DOUBLE_EQ(e.alertDensity, c.alert) << c.id;
        EXPECT_DOUBLE_EQ(e.scanIntensity, c.scan) << c.id;
        EXPECT_EQ(e.overlayDetail, c.detail);
        EXPECT_EQ(e.overlayTitle, p.director.bannerText());
        EXPECT_EQ(e.involvedKinds, ScenarioEffects::involvedKindsFor(d->category));
    }
}

TEST(ScenarioEffects, FlashPhaseFollowsTheClock)
{
    // The clock is multiplied by three and the flash is lit while the whole part is even: 0.4
    // gives 1.2 and 0.7 gives 2.1.
    Played p("PowerOverload", { 3, 0.5 });
    EXPECT_FALSE(p.at(0.4).overlayFlash); // whole part of 1.2 is odd
    EXPECT_TRUE(p.at(0.7).overlayFlash); // whole part of 2.1 is even
    // Time 0.7 was lit at the peak, so a dark flash here comes from the rising beat and not from
    // the phase.
    Played rising("PowerOverload", { 1 });
    EXPECT_FALSE(rising.at(0.7).overlayFlash);
    EXPECT_EQ(rising.at(0.7).overlayDetail, "DIAGNOSTIC RUNNING");
}

TEST(ScenarioEffects, LateResolutionAndClear)
{
    // Only a story with a short clear beat passes 88 % overall before it
    // clears: ArchiveIndexRebuild is 4 / 5 / 14 / 3, so 13.95 s into the
    // repair is 22.95 of 26.
    Played early("ArchiveIndexRebuild", { 4, 5, 1 });
    // 4 + 5 + 1 is 10 of 26 s, so the density is 0.7 less about 0.077, or 0.623, which is above
    // the 0.45 floor.
    EXPECT_DOUBLE_EQ(early.at(0.7).alertDensity, std::max(0.7 - 0.2 * 10.0 / 26, 0.45));
    Played late("ArchiveIndexRebuild", { 4, 5, 13.95 });
    auto e = late.at(0.7);
    ASSERT_EQ(e.beat, ScenarioBeat::resolution);
    // 22.95 / 26 is about 0.883, just past the threshold where the title and alert density change;
    // the detail text shows it as 88%.
    ASSERT_GE(e.progress, 0.88);
    EXPECT_EQ(e.overlayTitle, "STABILIZING");
    // Checked at 0.7 because the flash phase is lit then, so a false flag can't be put down to the
    // clock.
    EXPECT_FALSE(e.overlayFlash);
    EXPECT_DOUBLE_EQ(e.alertDensity, 0.15);
    EXPECT_DOUBLE_EQ(e.repairAmount, e.progress);
    EXPECT_EQ(e.overlayDetail, "REBUILDING CHANNEL 88%");

    // 5 + 8 + 8 s use up the first three beats, and the last second falls in the clear beat.
    Played full("SensorSweepLock", { 5, 8, 8, 1 });
    auto c = full.at(3);
    ASSERT_EQ(c.beat, ScenarioBeat::clear);
    EXPECT_TRUE(c.overlayVisible);
    EXPECT_EQ(c.overlayTitle, "TRACK COMPLETE");
    EXPECT_EQ(c.overlayDetail, "SYSTEM NOMINAL");
    EXPECT_DOUBLE_EQ(c.repairAmount, 1.0);

    Played quick("SensorSweepLock", {}, ScenarioSeverity::quick);
    const auto& d = quick.director.scenario()->definition.beatDurations;
    // A quick story goes from the rising beat straight to resolution, so entry 1, the peak length,
    // is skipped. The last 0.1 s steps into the clear beat, which shows no overlay here, unlike
    // the full story above.
    quick.director.tick(d[0]);
    quick.director.tick(d[2]);
    quick.director.tick(0.1);
    auto q = quick.at(3);
    ASSERT_EQ(q.beat, ScenarioBeat::clear);
    EXPECT_FALSE(q.overlayVisible);
    EXPECT_EQ(q.severity, ScenarioSeverity::quick);
}

TEST(ScenarioEffects, CodeTypingOnlyInAFullRepair)
{
    // Find a run that drew code typing.
    for (std::uint64_t seed = 1;; ++seed) {
        // Whether a run types code is drawn from the seed, so seeds are tried in turn until one
        // has the flag set on its scenario.
        Played p("KernelPanicRecover", {}, ScenarioSeverity::full, seed);
        if (!p.director.scenario()->codeTyping)
            continue;
        // The scenario's own flag is set all along, but the effect must stay off through the first
        // two checks, come on after the 10 s tick and go off again after the 11 s one.
        EXPECT_FALSE(p.at(1).codeTyping);
        p.director.tick(4);
        EXPECT_FALSE(p.at(1).codeTyping);
        p.director.tick(10);
        EXPECT_TRUE(p.at(1).codeTyping);
        p.director.tick(11);
        EXPECT_FALSE(p.at(1).codeTyping);
        break;
    }
    // Nineteen seeds are tried because the draw varies by seed; a quick repair must not show
    // typing for any of them.
    for (std::uint64_t seed = 1; seed < 20; ++seed) {
        Played q("KernelPanicRecover", {}, ScenarioSeverity::quick, seed);
        q.director.tick(q.director.scenario()->definition.beatDurations[0]);
        q.director.tick(0.1);
        ASSERT_EQ(q.director.scenario()->beat, ScenarioBeat::resolution);
        EXPECT_FALSE(q.at(1).codeTyping);
    }
}

TEST(ScenarioEffects, InvolvedKindsByCategory)
{
    using K = WidgetKind;
    struct Case {
        const char* category;
        WidgetKindSet added;
    } cases[] {
        { "power", { K::gauge, K::bars, K::progressLadder, K::arrays, K::waveform, K::circuitBoard } },
        { "security", { K::statusGrid, K::scanMap, K::schematic, K::lcarsRail, K::letterRing, K::circuitBoard } },
        { "sensors", { K::radar, K::scanMap, K::waveform } },
        { "comms", { K::waveform, K::dataStream, K::bars, K::arrays, K::circuitBoard, K::bitStream, K::cascadeBars } },
        { "ops", { K::arrays, K::statusGrid, K::progressLadder, K::ledGrid, K::gauge, K::circuitBoard } },
        { "alert", { K::gauge, K::arrays, K::statusGrid, K::bars, K::circuitBoard } },
        { "", { K::gauge, K::arrays, K::statusGrid, K::bars, K::circuitBoard } },
    };
    // Copied by value, since the two kinds expected in every category are inserted into the row
    // before comparing.
    for (auto c : cases) {
        c.added.insert(K::terminal);
        c.added.insert(K::banner);
        EXPECT_EQ(ScenarioEffects::involvedKindsFor(scenarioCategoryFromString(c.category)), c.added) << c.category;
    }
}
