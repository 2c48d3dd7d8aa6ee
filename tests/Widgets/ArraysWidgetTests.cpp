/*
 * Exercises the array widget's rows, from their creation through their changing values to their
 * drawing. The widget starts without rows; syncRows, or a draw, makes as many as the plot height
 * allows, and update then eases each value towards its target and picks a new target when the
 * row's timer runs out. Tests that need exact numbers call setRow after the rows exist. Drawing
 * goes to a recording canvas, whose list of operations shows positions, colours and order.
 */
#include "Support/RecordingCanvas.hpp"
#include "Support/WidgetTest.hpp"
#include "Widgets/ArraysWidget.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <regex>

using namespace glimmer;
using gfx::RecordingCanvas;

namespace {

struct ArraysTest : testing_support::WidgetTest<WidgetKind::arrays> {
    // "BUS DRAIN" comes back in the title that the drawing test expects.
    ArraysTest()
        : WidgetTest(11, ThemeKind::neonFUI, "BUS DRAIN", { WidgetKind::terminal, WidgetKind::banner })
    {
    }
};

} // namespace

TEST_F(ArraysTest, RowCountFollowsThePlotHeight)
{
    struct Row {
        double h;
        int rows;
    };
    // One row per full 28 units, held between 2 and 10: 83.9 still gives 2, 84 gives 3 and 280
    // gives 10. Negative and NaN heights fall back to the minimum.
    for (auto row :
        { Row { 0, 2 }, Row { 21, 2 }, Row { 21.5, 2 }, Row { 56, 2 }, Row { 83.9, 2 }, Row { 84, 3 }, Row { 280, 10 },
            Row { 300, 10 }, Row { 5000, 10 }, Row { -40, 2 }, Row { std::numeric_limits<double>::quiet_NaN(), 2 } })
        EXPECT_EQ(ArraysWidget::rowCount(row.h), row.rows) << row.h;
}

TEST_F(ArraysTest, RowsAreMadeByTheFirstDrawAndSurviveAChangeOfHeight)
{
    ArraysWidget w(random);
    w.update(1, context(ScenarioEffects::idle())); // no rows yet: nothing to do
    EXPECT_TRUE(w.rows().empty());

    // 150 / 28 is 5.36, hence five.
    w.syncRows(150); // five rows
    ASSERT_EQ(w.rows().size(), 5u);
    const std::regex identifier("[0-9A-F]{5}/[0-9A-F]{5}");
    for (std::size_t i = 0; i < 5; ++i) {
        const auto& row = w.rows()[i];
        EXPECT_EQ(row.name, ArraysWidget::rowNames[i]);
        EXPECT_TRUE(std::regex_match(row.identifier, identifier)) << row.identifier;
        EXPECT_GE(row.value, 0.3);
        EXPECT_LE(row.value, 0.9);
        // A new row starts at its target, so it stays still until its first timer runs out.
        EXPECT_EQ(w.targets()[i], row.value);
        EXPECT_GE(w.retargetIn()[i], 0.2);
        EXPECT_LE(w.retargetIn()[i], 1.4);
        EXPECT_GE(w.lerpRates()[i], 1);
        EXPECT_LE(w.lerpRates()[i], 3.5);
    }
    // Copies, because the calls below change the widget's own vectors.
    auto before = w.rows();
    auto timers = w.retargetIn();

    // A small change with the same count leaves everything, even lastPlotH.
    w.syncRows(155.9);
    // 5.9 away from the recorded 150 is too little to be noted, while the 10 of the next call is
    // enough.
    EXPECT_EQ(w.lastPlotH(), 150);
    // The same count but a bigger change only records the height.
    w.syncRows(160);
    EXPECT_EQ(w.lastPlotH(), 160);
    EXPECT_EQ(w.rows().size(), 5u);

    // Rows are dropped from the end, and the four parallel vectors must shrink together, since one
    // index addresses them all.
    w.syncRows(90); // three rows: A, B and C untouched
    ASSERT_EQ(w.rows().size(), 3u);
    ASSERT_EQ(w.targets().size(), 3u);
    ASSERT_EQ(w.retargetIn().size(), 3u);
    ASSERT_EQ(w.lerpRates().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(w.rows()[i].name, before[i].name);
        EXPECT_EQ(w.rows()[i].identifier, before[i].identifier);
        EXPECT_EQ(w.rows()[i].value, before[i].value);
        EXPECT_EQ(w.retargetIn()[i], timers[i]);
    }

    // 400 / 28 would be 14, so the upper limit applies. Surviving rows keep their identifiers, and
    // the tenth row gets the tenth name.
    w.syncRows(400); // back up to ten: new rows continue the names
    ASSERT_EQ(w.rows().size(), 10u);
    EXPECT_EQ(w.rows()[2].identifier, before[2].identifier);
    EXPECT_EQ(w.rows()[9].name, "J_ARRAY");
}

TEST_F(ArraysTest, NextTargetByInvolvementBeatAndCategory)
{
    struct Row {
        const char* name;
        ScenarioCategory category;
        ScenarioBeat beat;
        bool involved;
        double power, repair;
        double lo, hi; // every target within
    };
    // The bounds scale with the story's levels. At an alert peak with power 0.5 they are 0.5 and
    // 0.9 times the power, 0.25 to 0.45; at power 0.02 those products fall below the floor, so
    // every target is 0.04. In the resolution with repair 0.8 they are 0.6 and 1.1 times the
    // repair. The uninvolved row has a power of 0.1, which must have no influence.
    const Row rows[] = {
        { "uninvolved", ScenarioCategory::alert, ScenarioBeat::peak, false, 0.1, 0, 0.3, 0.95 },
        { "alert peak drains with power", ScenarioCategory::alert, ScenarioBeat::peak, true, 0.5, 0, 0.25, 0.45 },
        { "alert peak floor", ScenarioCategory::alert, ScenarioBeat::peak, true, 0.02, 0, 0.04, 0.04 },
        { "comms peak drops", ScenarioCategory::comms, ScenarioBeat::peak, true, 0.72, 0, 0.05, 0.4 },
        { "resolution follows repair", ScenarioCategory::ops, ScenarioBeat::resolution, true, 0.72, 0.8, 0.48, 0.88 },
        { "resolution floor", ScenarioCategory::power, ScenarioBeat::resolution, true, 0.3, 0, 0.15, 0.15 },
        { "clear refills", ScenarioCategory::comms, ScenarioBeat::clear, true, 0.78, 1, 0.7, 0.95 },
        { "power rising", ScenarioCategory::power, ScenarioBeat::rising, true, 0.55, 0, 0.3575, 0.5775 },
        { "ops rising", ScenarioCategory::ops, ScenarioBeat::rising, true, 0.72, 0, 0.3, 0.95 },
    };
    for (const auto& row : rows) {
        ScenarioEffects e = story(row.category, row.beat, row.involved);
        // Set after story(), so that the row's levels replace whatever it filled in.
        e.powerLevel = row.power;
        e.repairAmount = row.repair;
        RenderContext c = context(e, UrgencyLevel::critical);
        ArraysWidget w(random);
        // Both start outside the range of targets, so the first draw replaces them.
        double lo = 2, hi = -1;
        for (int i = 0; i < 400; ++i) {
            double t = w.nextTarget(c);
            lo = std::min(lo, t);
            hi = std::max(hi, t);
        }
        EXPECT_GE(lo, row.lo - 1e-12) << row.name;
        EXPECT_LE(hi, row.hi + 1e-12) << row.name;
        // The tolerance is what lets the two floor rows pass: their spread is 0 and so is their
        // allowed width.
        EXPECT_LT(hi - lo, row.hi - row.lo + 1e-12) << row.name;
        // Staying inside the bounds is not enough: the draws must also cover over 80% of the
        // range, or a target stuck at one value would pass.
        EXPECT_GT(hi - lo, 0.8 * (row.hi - row.lo) - 1e-12) << row.name;
    }
}

TEST_F(ArraysTest, RowsEaseAndRetargetOnTheirOwnTimers)
{
    ArraysWidget w(random);
    w.syncRows(60);
    ASSERT_EQ(w.rows().size(), 2u);
    // The arguments are value, target, seconds to the next retarget and easing rate. Row 0 keeps
    // its target through the update below, while row 1's 0.1 s runs out within the 0.25 s step.
    w.setRow(0, 0.2, 0.8, 5, 2);
    w.setRow(1, 0.5, 0.5, 0.1, 2);
    std::string id0 = w.rows()[0].identifier;
    w.update(0.25, context(story(ScenarioCategory::comms, ScenarioBeat::clear)));
    // Rate 2 over 0.25 s covers half of the remaining 0.6, which takes 0.2 to 0.5.
    EXPECT_NEAR(w.rows()[0].value, 0.2 + 0.5 * 0.6, 1e-12);
    EXPECT_NEAR(w.retargetIn()[0], 4.75, 1e-12);
    EXPECT_EQ(w.rows()[0].identifier, id0);
    // Row 1's timer ran out: a clear target, a timer scaled by its place.
    EXPECT_GE(w.targets()[1], 0.7);
    // For row 1 the factor is 0.85, so the new timer lies between 0.2975 and 1.53 seconds.
    EXPECT_GE(w.retargetIn()[1], 0.85 * 0.35);
    EXPECT_LE(w.retargetIn()[1], 0.85 * 1.8);

    // A whole second's worth of easing lands on the target at once.
    w.setRow(0, 0.2, 0.8, 5, 2);
    // Rate 2 over 0.5 s makes a full step of 1. The 5 s timer is still running, so the target
    // remains 0.8.
    w.update(0.5, context(ScenarioEffects::idle()));
    EXPECT_DOUBLE_EQ(w.rows()[0].value, 0.8);
}

TEST_F(ArraysTest, DrawsTitleTextsTracksAndBars)
{
    ArraysWidget w(random);
    RecordingCanvas canvas;
    gfx::Rect r { 10, 20, 300, 120 };
    // No syncRows beforehand: this draw has to create the rows itself.
    w.draw(canvas, r, context(story(ScenarioCategory::power, ScenarioBeat::peak), UrgencyLevel::critical));
    // Title band: top = 140 − 28, plot 112 − 28 = 84 high: three rows.
    auto titles = canvas.opsOf(RecordingCanvas::Kind::textInRect);
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles[0].text, "ARRAY BUS — BUS DRAIN");
    // y grows upwards here. The title is inset by 8 on both sides: x is 10 + 8 and the width 300 −
    // 16.
    EXPECT_EQ(titles[0].rect, (gfx::Rect { 18, 122, 284, 16 }));
    ASSERT_EQ(w.rows().size(), 3u);

    // The second draw uses the same rectangle, so the row count stays and this value survives.
    // Drawing does not ease values; that is left to update.
    w.setRow(0, 1.25, 1.25, 5, 1); // above 1: the bar outruns its track
    canvas.clear();
    w.draw(canvas, r, context(story(ScenarioCategory::power, ScenarioBeat::peak), UrgencyLevel::critical));
    auto texts = canvas.opsOf(RecordingCanvas::Kind::text);
    auto rects = canvas.opsOf(RecordingCanvas::Kind::fillRect);
    ASSERT_EQ(texts.size(), 3u);
    // One track and one bar for each of the three rows.
    ASSERT_EQ(rects.size(), 6u);
    // Pitch 28, thickness min(max(5.04, 3), 8).
    double t = 0.18 * 28;
    for (std::size_t k = 0; k < 3; ++k) {
        // Row centres run from the top down: 98, 70 and 42.
        double y = 112 - (k + 0.5) * 28;
        const auto& row = w.rows()[k];
        EXPECT_EQ(texts[k].text, std::string(row.name) + "  " + row.identifier);
        EXPECT_EQ(texts[k].color, theme.danger);
        EXPECT_EQ(texts[k].font.size, 15);
        EXPECT_NEAR(texts[k].point.x, 18, 1e-9);
        // For the first row the label's baseline is at 98 + 2.52 + 2 = 102.52. Its track spans
        // 93.48 to 98.52, which leaves a gap of 4 between them.
        EXPECT_NEAR(texts[k].point.y, y + t / 2 + 2, 1e-9);
        // Rows stand apart here: all tracks, then all bars.
        const auto& track = rects[k];
        EXPECT_EQ(track.color, theme.mutedText.withAlpha(0.25));
        EXPECT_NEAR(track.rect.y, y - t / 2 - 2, 1e-9);
        EXPECT_NEAR(track.rect.height, t, 1e-9);
        EXPECT_EQ(track.rect.width, 284);
        EXPECT_EQ(rects[3 + k].color, theme.secondary);
        EXPECT_NEAR(rects[3 + k].rect.width, 284 * row.value, 1e-9);
    }
    // Row 0's bar is 284 × 1.25 = 355 wide against a track of 284, so values above 1 are not
    // clipped.
    EXPECT_GT(rects[3].rect.width, rects[0].rect.width);
}

// Labels go out before tracks and bars only where that leaves the pixels of
// row after row: no label may reach into another row's track or bar, its
// ascent counted as the whole font size and its descent as 0.3 of it.
// Cramped rows keep row after row.
TEST_F(ArraysTest, LabelsGoFirstOnlyWhereTheyMeetNoOtherRow)
{
    for (double height : { 50.0, 70.0, 90.0, 120.0, 200.0, 420.0 })
        for (bool preview : { false, true }) {
            ArraysWidget w(random);
            RecordingCanvas canvas;
            gfx::Rect r { 10, 20, 300, height };
            auto c = context(ScenarioEffects::idle());
            c.isPreview = preview;
            w.draw(canvas, r, c);
            std::vector<RecordingCanvas::Op> texts, rects;
            // The draw counts as grouped when no label comes after a rectangle.
            bool grouped = true, seenRect = false;
            for (const auto& op : canvas.ops()) {
                if (op.kind == RecordingCanvas::Kind::text) {
                    texts.push_back(op);
                    grouped = grouped && !seenRect;
                } else if (op.kind == RecordingCanvas::Kind::fillRect) {
                    rects.push_back(op);
                    seenRect = true;
                }
            }
            const std::size_t n = texts.size();
            // Holds in either order, and the index arithmetic below depends on it.
            ASSERT_EQ(rects.size(), 2 * n) << height;
            // Grouped rectangles are all tracks, then all bars; otherwise each row's track is
            // followed by its own bar. With three rows, row 1 has its track and bar at 1 and 4
            // when grouped, at 2 and 3 when not.
            auto trackOf = [&](std::size_t k) { return grouped ? rects[k] : rects[2 * k]; };
            auto barOf = [&](std::size_t k) { return grouped ? rects[n + k] : rects[2 * k + 1]; };
            bool meets = false;
            for (std::size_t k = 0; k < n; ++k)
                for (std::size_t j = 0; j < n; ++j) {
                    if (j == k)
                        continue;
                    const double size = texts[k].font.size;
                    const double bottom = texts[k].point.y - 0.3 * size, top = texts[k].point.y + size;
                    // Only heights are compared, as if labels and bars always overlapped sideways.
                    // Edges that merely touch do not count as meeting.
                    for (const auto& q : { trackOf(j).rect, barOf(j).rect })
                        meets = meets || (top > q.minY() && bottom < q.maxY());
                }
            // The rule runs one way: drawing row after row is allowed even where nothing meets.
            EXPECT_FALSE(grouped && meets) << height << (preview ? " preview" : "");
            // Rows of a roomy panel are grouped.
            if (height >= 120) {
                // Without this, a widget that never grouped its labels would pass the check above.
                EXPECT_TRUE(grouped) << height << (preview ? " preview" : "");
            }
        }
}

TEST_F(ArraysTest, TextColourFollowsThePanelUrgency)
{
    struct Row {
        const char* name;
        ScenarioEffects effects;
        UrgencyLevel urgency;
        gfx::Color colour;
    };
    // Danger needs both involvement and a critical urgency: the uninvolved peak is just as
    // critical but keeps the primary colour, as does an involved row that is only elevated.
    const Row rows[] = {
        { "ambient", ScenarioEffects::idle(), UrgencyLevel::nominal, theme.primary },
        { "involved peak", story(ScenarioCategory::ops, ScenarioBeat::peak), UrgencyLevel::critical, theme.danger },
        { "uninvolved peak", story(ScenarioCategory::sensors, ScenarioBeat::peak, false), UrgencyLevel::critical,
            theme.primary },
        { "involved rising", story(ScenarioCategory::ops, ScenarioBeat::rising), UrgencyLevel::elevated,
            theme.primary },
    };
    for (const auto& row : rows) {
        ArraysWidget w(random);
        RecordingCanvas canvas;
        RenderContext c = context(row.effects, row.urgency);
        // Without the title band only the 8-unit insets come off: 100 − 16 = 84, room for three
        // rows.
        c.showTitle = false;
        w.draw(canvas, { 0, 0, 300, 100 }, c);
        auto texts = canvas.opsOf(RecordingCanvas::Kind::text);
        ASSERT_EQ(texts.size(), 3u) << row.name; // plot 84 without a title
        EXPECT_EQ(texts[0].color, row.colour) << row.name;
        EXPECT_TRUE(canvas.opsOf(RecordingCanvas::Kind::textInRect).empty());
    }
}
