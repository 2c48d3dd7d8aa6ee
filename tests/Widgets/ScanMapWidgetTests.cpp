/*
 * Checks a panel whose sweep moves to the right and wraps, changing the contacts it passes. The
 * tests of motion place sweep and contacts with setScan, run update with chosen story effects,
 * then read markers() and sweepX(). The tests of drawing skip update and compare what draw leaves
 * on a recording canvas, by kind and order. The widget holds positions as fractions of the plot,
 * while the drawing tests expect panel points. Random results are held to ranges or gathered over
 * repeated tries.
 */
#include "Support/RecordingCanvas.hpp"
#include "Support/WidgetTest.hpp"
#include "Widgets/ScanMapWidget.hpp"

#include <gtest/gtest.h>

#include <regex>

using namespace glimmer;
using gfx::RecordingCanvas;
using Marker = ScanMapWidget::Marker;

namespace {

struct ScanMapTest : testing_support::WidgetTest<WidgetKind::scanMap> {
    // The text comes back after the dash in the title that the last test expects.
    ScanMapTest()
        : WidgetTest(
            9, ThemeKind::lcars, "CONTACT LOCK", { WidgetKind::terminal, WidgetKind::banner, WidgetKind::radar })
    {
    }
    // Contacts from 0.1 in steps of 0.05, so eight of them end at 0.45. The count test starts its
    // sweep at 0.95, and half a second takes it across the wrap to 0.06 at most, short of the
    // first contact.
    static std::vector<Marker> spread(int n)
    {
        std::vector<Marker> v;
        for (int i = 0; i < n; ++i)
            v.push_back({ 0.1 + 0.05 * i, 0.5, "AAAA" });
        return v;
    }
};

} // namespace

TEST_F(ScanMapTest, FirstUpdateMovesTheSweepThenSeedsFiveContacts)
{
    ScanMapWidget w(random);
    EXPECT_FALSE(w.seeded());
    w.update(0.5, context(ScenarioEffects::idle()));
    EXPECT_TRUE(w.seeded());
    // Half a second at 0.12 a second. lastSweepX keeps the position from before the move, here the
    // starting 0.
    EXPECT_NEAR(w.sweepX(), 0.06, 1e-12);
    EXPECT_EQ(w.lastSweepX(), 0);
    ASSERT_EQ(w.markers().size(), 5u);
    const std::regex tag("[0-9A-F]{4}");
    for (const auto& m : w.markers()) {
        EXPECT_GE(m.x, 0.08);
        EXPECT_LE(m.x, 0.92);
        EXPECT_GE(m.y, 0.1); // a contact the first pass reached may have drifted
        EXPECT_LE(m.y, 0.9);
        EXPECT_TRUE(std::regex_match(m.tag, tag)) << m.tag;
    }
    // Only scan intensity above 0.7 speeds the sweep up.
    ScenarioEffects hard = story(ScenarioCategory::sensors, ScenarioBeat::peak, false);
    hard.scanIntensity = 0.71;
    w.update(1, context(hard));
    // The fast rate is 0.22 a second: 0.06 + 0.22 = 0.28. The normal rate would give 0.18.
    EXPECT_NEAR(w.sweepX(), 0.28, 1e-12);
}

TEST_F(ScanMapTest, TheSweepRelocatesWhatItPassedIncludingAcrossTheWrap)
{
    // Being negative, it can't be confused with a real position in the table.
    constexpr double atNew = -1; // the sweep's new position, as the update computes it
    struct Row {
        double from, delta; // at 0.12 a second
        double x;
        bool passed;
    };
    // From 0.30 one second reaches 0.42. Both ends of that stretch count as passed, while 0.29 and
    // 0.43 lie just outside.
    const Row rows[] = {
        { 0.30, 1, 0.30, true }, // at the old position
        { 0.30, 1, atNew, true },
        { 0.30, 1, 0.36, true },
        { 0.30, 1, 0.29, false },
        { 0.30, 1, 0.43, false },
        // 0.9 + 0.24 wraps to 0.14: both sides of the wrap point count.
        { 0.90, 2, 0.95, true },
        { 0.90, 2, 0.90, true },
        { 0.90, 2, 0.05, true },
        { 0.90, 2, atNew, true },
        { 0.90, 2, 0.15, false },
        { 0.90, 2, 0.89, false },
        { 0.90, 2, 0.50, false },
    };
    // Involved with busy alarms: every passed contact jumps somewhere new.
    ScenarioEffects e = story(ScenarioCategory::security, ScenarioBeat::resolution);
    // 0.65 is enough to make contacts jump; at the 0.4 of the next test they drift in place.
    e.alertDensity = 0.65;
    for (const auto& row : rows) {
        // The same arithmetic as the update, so the contact sits on exactly the same double as the
        // new sweep position. A literal 0.42 could differ in its last bit and fall just past the
        // inclusive end.
        double raw = row.from + 0.12 * row.delta;
        double x = row.x == atNew ? (raw > 1 ? raw - 1 : raw) : row.x;
        ScanMapWidget w(random);
        // The tag starts empty because an involved pass writes a new one. That shows the pass even
        // if the random new x lands near the old one.
        w.setScan(row.from, { Marker { x, 0.5, "" } });
        w.update(row.delta, context(e));
        const Marker& m = w.markers().at(0);
        EXPECT_EQ(!m.tag.empty(), row.passed) << row.from << " +" << row.delta << " at " << x;
        if (!row.passed) {
            EXPECT_EQ(m.x, x);
        }
    }
}

// The sweep runs from 0.2 to at least 0.32, so it passes the contact at 0.25 in each try. An
// uninvolved panel moves the contact by up to 0.02 and keeps its tag; a quiet involved one allows
// 0.04 and may retag it.
TEST_F(ScanMapTest, PassedContactsDriftOrChangeTagsByInvolvement)
{
    struct Row {
        const char* name;
        ScenarioEffects effects;
        double maxDrift;
        bool tagsChange;
    };
    ScenarioEffects quietInvolved = story(ScenarioCategory::sensors, ScenarioBeat::rising);
    quietInvolved.alertDensity = 0.4;
    const Row rows[] = {
        { "ambient", ScenarioEffects::idle(), 0.02, false },
        { "uninvolved peak", story(ScenarioCategory::security, ScenarioBeat::peak, false), 0.02, false },
        { "involved quiet", quietInvolved, 0.04, true },
    };
    for (const auto& row : rows) {
        // Gathered over all sixty tries, since a single random drift or tag may happen to equal
        // the old value.
        bool drifted = false, retagged = false;
        for (int i = 0; i < 60; ++i) {
            ScanMapWidget w(random);
            w.setScan(0.2, { Marker { 0.25, 0.5, "AAAA" } });
            w.update(1, context(row.effects));
            const Marker& m = w.markers().at(0);
            // Drift is vertical only, so x must stay exactly as set.
            EXPECT_EQ(m.x, 0.25) << row.name;
            // The 1e-12 covers rounding when a drift at the limit is added to 0.5 and subtracted
            // again.
            EXPECT_LE(std::abs(m.y - 0.5), row.maxDrift + 1e-12) << row.name;
            drifted |= m.y != 0.5;
            retagged |= m.tag != "AAAA";
        }
        EXPECT_TRUE(drifted) << row.name;
        EXPECT_EQ(retagged, row.tagsChange) << row.name;
    }

    // Drift stays inside the plot's band.
    ScanMapWidget edge(random);
    // The contact goes back onto the upper limit each time, so any upward drift would leave the
    // band if it were not clamped.
    for (int i = 0; i < 200; ++i) {
        edge.setScan(0.2, { Marker { 0.25, 0.9, "AAAA" } });
        edge.update(1, context(quietInvolved));
        ASSERT_LE(edge.markers()[0].y, 0.9);
    }
}

// In the table, additions need a peak, an involved panel and a security or sensors story. Trimming
// needs an involved clear and goes from eight to four within one update.
TEST_F(ScanMapTest, PeaksAddContactsUpToEightAndClearTrimsToFour)
{
    struct Row {
        const char* name;
        ScenarioEffects effects;
        int before, after;
    };
    const Row rows[] = {
        { "security peak adds", story(ScenarioCategory::security, ScenarioBeat::peak), 5, 6 },
        { "sensors peak adds the eighth", story(ScenarioCategory::sensors, ScenarioBeat::peak), 7, 8 },
        { "no ninth", story(ScenarioCategory::sensors, ScenarioBeat::peak), 8, 8 },
        { "comms peak adds none", story(ScenarioCategory::comms, ScenarioBeat::peak), 5, 5 },
        { "uninvolved peak adds none", story(ScenarioCategory::security, ScenarioBeat::peak, false), 5, 5 },
        { "involved clear trims", story(ScenarioCategory::security, ScenarioBeat::clear), 8, 4 },
        { "involved clear keeps four", story(ScenarioCategory::security, ScenarioBeat::clear), 4, 4 },
        { "uninvolved clear keeps", story(ScenarioCategory::security, ScenarioBeat::clear, false), 8, 8 },
        { "ambient keeps", ScenarioEffects::idle(), 8, 8 },
    };
    for (const auto& row : rows) {
        ScanMapWidget w(random);
        w.setScan(0.95, spread(row.before));
        // Half a second makes an addition certain.
        w.update(0.5, context(row.effects));
        ASSERT_EQ(static_cast<int>(w.markers().size()), row.after) << row.name;
        // A new contact is appended at the sweep's new position, so back() finds it and its x
        // matches exactly.
        if (row.after > row.before) {
            EXPECT_EQ(w.markers().back().x, w.sweepX()) << row.name;
            EXPECT_GE(w.markers().back().y, 0.15);
            EXPECT_LE(w.markers().back().y, 0.85);
        }
    }

    ScanMapWidget w(random);
    w.setScan(0, spread(5));
    // Twenty seconds of peak with three places free: the cap must be reached and then hold.
    for (int f = 0; f < 600; ++f)
        w.update(1.0 / 30, context(story(ScenarioCategory::security, ScenarioBeat::peak), UrgencyLevel::critical));
    EXPECT_EQ(w.markers().size(), ScanMapWidget::maxMarkers);
}

TEST_F(ScanMapTest, DrawsGridSweepTrailAndContacts)
{
    ScanMapWidget w(random);
    // Plot (16, 40, 288, 180) under the title: the sweep at its left edge.
    w.setScan(0, { Marker { 0.02, 0.5, "1A2B" }, Marker { 0.5, 0.25, "" } });
    RecordingCanvas canvas;
    w.draw(canvas, { 10, 20, 300, 220 }, context(ScenarioEffects::idle()));

    auto strokes = canvas.opsOf(RecordingCanvas::Kind::stroke);
    // The indexes below rely on the drawing order: grid, sweep line, then one stroke per contact
    // in list order.
    ASSERT_EQ(strokes.size(), 4u);
    EXPECT_EQ(strokes[0].elements.size(), 28u); // 14 lines
    EXPECT_EQ(strokes[0].color, theme.grid);
    EXPECT_EQ(strokes[0].lineWidth, 0.5);
    EXPECT_EQ(strokes[1].color, theme.primary.withAlpha(0.45));
    EXPECT_EQ(strokes[1].lineWidth, 2);
    EXPECT_EQ(strokes[1].elements[0].p, (gfx::Point { 16, 40 }));
    EXPECT_EQ(strokes[1].elements[1].p, (gfx::Point { 16, 220 }));

    auto trail = canvas.opsOf(RecordingCanvas::Kind::fillRect);
    ASSERT_EQ(trail.size(), 1u);
    EXPECT_EQ(trail[0].rect, (gfx::Rect { 16, 40, 18, 180 }));
    EXPECT_EQ(trail[0].color, theme.primary.withAlpha(0.08));

    // Near the sweep: larger, thicker, in warning. Far: the accent colour.
    gfx::Point near { 16 + 288 * 0.02, 130 };
    EXPECT_EQ(strokes[2].color, theme.warning);
    EXPECT_EQ(strokes[2].lineWidth, 2);
    // Elements 1 and 4 are opposite corners of the mark, each 10 points from the centre on both
    // axes.
    EXPECT_EQ(strokes[2].elements[1].p, (gfx::Point { near.x - 10, near.y - 10 }));
    EXPECT_EQ(strokes[2].elements[4].p, (gfx::Point { near.x + 10, near.y + 10 }));
    EXPECT_EQ(strokes[3].color, theme.accent);
    EXPECT_EQ(strokes[3].lineWidth, 1.5);
    // The far contact is at 16 + 288 × 0.5 = 160 and 40 + 180 × 0.25 = 85, and its mark reaches
    // only 7 points.
    EXPECT_EQ(strokes[3].elements[1].p, (gfx::Point { 160 - 7, 85 - 7 }));

    auto labels = canvas.opsOf(RecordingCanvas::Kind::textInRect);
    ASSERT_EQ(labels.size(), 2u); // the title, and one tag: the other is empty
    EXPECT_EQ(labels[0].text, "LONG RANGE SCAN");
    // y grows upward: the plot's top edge is 220, so this band lies above it.
    EXPECT_EQ(labels[0].rect, (gfx::Rect { 16, 222, 288, 16 }));
    EXPECT_EQ(labels[1].text, "1A2B");
    EXPECT_EQ(labels[1].rect, (gfx::Rect { near.x + 8, near.y - 6, 56, 14 }));
    EXPECT_EQ(labels[1].color, theme.text);
    EXPECT_EQ(labels[1].font.size, 12);
}

TEST_F(ScanMapTest, TitleAccentAndTagsNearTheRightEdge)
{
    ScanMapWidget w(random);
    w.setScan(0.5, { Marker { 0.92, 0.5, "FFFF" } });
    RecordingCanvas canvas;
    ScenarioEffects peak = story(ScenarioCategory::sensors, ScenarioBeat::peak);
    RenderContext c = context(peak, UrgencyLevel::critical);
    c.isPreview = true;
    w.draw(canvas, { 0, 0, 160, 120 }, c);
    auto strokes = canvas.opsOf(RecordingCanvas::Kind::stroke);
    EXPECT_EQ(strokes[1].color, theme.danger.withAlpha(0.45));
    auto labels = canvas.opsOf(RecordingCanvas::Kind::textInRect);
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0].text, "SCAN — CONTACT LOCK");
    EXPECT_EQ(labels[0].font.size, 11);
    // The tag would run out of the panel on the right: it goes on the left.
    double x = 6 + 148 * 0.92, width = 0.6 * 10 * 4;
    // The contact is at 142.16. On the right its 24-point tag would end at 174.16, beyond the
    // panel's 160; on the left it starts at 110.16.
    EXPECT_NEAR(labels[1].rect.x, x - 8 - width, 1e-9);
    EXPECT_LE(labels[1].rect.x + width, 160);

    // Without a title the plot takes a 10-point inset.
    c.showTitle = false;
    // Otherwise index 0 below would still be the trail of the first draw.
    canvas.clear();
    w.draw(canvas, { 0, 0, 160, 120 }, c);
    EXPECT_EQ(canvas.opsOf(RecordingCanvas::Kind::fillRect)[0].rect.y, 10);
}
