/*
 * Checks a widget that keeps a grid of bits, flips a few of them on a timer in update and paints
 * them in draw. The grid gets its size from the panel in draw, not in update, so a test that needs
 * bits draws first, or seeds them with setBits and then draws. Story effects reach the widget
 * through a render context and change both the flip rate and the colours. Expected flips are
 * worked out by replaying the random source that the fixture shares with the widget.
 */
#include "Common/RandomSource.hpp"
#include "Support/RecordingCanvas.hpp"
#include "Support/WidgetContexts.hpp"
#include "Widgets/BitStreamWidget.hpp"

#include <gtest/gtest.h>

#include <algorithm>

using namespace glimmer;
using gfx::RecordingCanvas;

namespace {

struct BitStreamTest : ::testing::Test {
    RandomSource random { 9 };
    testing_support::WidgetContexts contexts { ThemeKind::neonFUI, "LINK DOWN" };
    // A reference into contexts, so it must be declared after it: members are initialised in
    // declaration order.
    const ThemePalette& theme = contexts.theme;
    ScenarioEffects ambient;

    const ScenarioEffects& story(ScenarioBeat beat, bool involved = true)
    {
        // The uninvolved variant still runs a story with a beat, but names only the gauge. This
        // separates "a story is on" from "a story touches this widget".
        return contexts.story(ScenarioCategory::comms, beat,
            involved ? WidgetKindSet { WidgetKind::bitStream } : WidgetKindSet { WidgetKind::gauge });
    }
    RenderContext context(const ScenarioEffects& e, bool showTitle = false, double time = 0) const
    {
        // Urgency follows from the effects: a story with a beat counts as critical, even when this
        // widget is not involved, and the beatless ambient effects as nominal.
        return contexts.context(e,
            { .urgency = e.beat ? UrgencyLevel::critical : UrgencyLevel::nominal,
                .time = time,
                .showTitle = showTitle });
    }
    // Copies the bits out so that two states can be compared with ==, which the widget's later
    // changes cannot disturb.
    static std::vector<std::vector<bool>> grid(const BitStreamWidget& w)
    {
        std::vector<std::vector<bool>> g(static_cast<std::size_t>(w.rows()));
        for (int i = 0; i < w.rows(); ++i)
            for (int j = 0; j < w.columns(); ++j)
                g[static_cast<std::size_t>(i)].push_back(w.bit(i, j));
        return g;
    }
    static int cellsIn(const RecordingCanvas::Op& fill)
    {
        // Many cells share one filled path and each cell's outline opens with a move, so counting
        // the moves counts the cells.
        return static_cast<int>(std::count_if(fill.elements.begin(), fill.elements.end(),
            [](const gfx::Path::Element& e) { return e.op == gfx::Path::Op::move; }));
    }
};

} // namespace

TEST_F(BitStreamTest, NoGridBeforeTheFirstDraw)
{
    BitStreamWidget w(random);
    w.update(0.1, context(ambient));
    EXPECT_DOUBLE_EQ(w.flipTimer(), 0.1);
    // The total of 0.2 s passes the ambient interval of 0.18 s, so the timer restarts even though
    // there is no bit to flip yet.
    w.update(0.1, context(ambient));
    EXPECT_EQ(w.flipTimer(), 0);
    EXPECT_EQ(w.rows(), 0);
    EXPECT_EQ(w.columns(), 0);
}

TEST_F(BitStreamTest, GridFollowsThePlot)
{
    struct Row {
        gfx::Rect panel; // no title: the plot is 10 points in on every side
        int rows, columns; // 0: nothing but the frame
    };
    const Row rows[] = {
        { { 0, 0, 120, 80 }, 6, 10 }, // cells of at least 10 points
        { { 0, 0, 333, 228 }, 11, 17 }, // and at most 18
        { { 0, 0, 968, 548 }, 24, 48 }, // capped
        { { 0, 0, 41, 100 }, 8, 4 }, // at least 4 columns
        { { 0, 0, 300, 41 }, 3, 28 }, // and 3 rows
        { { 0, 0, 40, 300 }, 0, 0 }, // a plot 20 points wide
        { { 0, 0, 300, 40 }, 0, 0 }, // or high
    };
    for (const auto& row : rows) {
        BitStreamWidget w(random);
        RecordingCanvas canvas;
        w.draw(canvas, row.panel, context(ambient));
        EXPECT_EQ(w.rows(), row.rows) << row.panel.width << "x" << row.panel.height;
        EXPECT_EQ(w.columns(), row.columns) << row.panel.width << "x" << row.panel.height;
        // One glyph per cell, set or not; without a title no other text is drawn, so an empty grid
        // gives zero.
        EXPECT_EQ(canvas.opsOf(RecordingCanvas::Kind::text).size(), static_cast<std::size_t>(row.rows * row.columns));
    }
}

TEST_F(BitStreamTest, ATinyPlotShowsOnlyTheFrameAndTitle)
{
    BitStreamWidget w(random);
    RecordingCanvas canvas;
    // The context refers to the effects, so they must outlive it.
    const ScenarioEffects effects = story(ScenarioBeat::peak);
    RenderContext c = context(effects, true);
    c.showPanelChrome = true;
    // The title takes 24 points on top of the two 10-point margins: 64 - 20 - 24 = 20, a height
    // that still gets no grid.
    w.draw(canvas, { 0, 0, 200, 64 }, c); // plot 180 × 20
    EXPECT_EQ(canvas.texts(), std::vector<std::string> { "BUS — LINK DOWN" });
    EXPECT_EQ(canvas.opsOf(RecordingCanvas::Kind::fill).size(), 1u); // the chrome's
    EXPECT_EQ(w.rows(), 0);
}

TEST_F(BitStreamTest, ResizingKeepsTheOldBitsTopLeft)
{
    std::vector<std::vector<bool>> old(6, std::vector<bool>(10));
    // Modulo 4 this is j - i, so a bit is set where row and column differ by a multiple of 4. A
    // copy shifted by one row or column would not match.
    for (std::size_t i = 0; i < 6; ++i)
        for (std::size_t j = 0; j < 10; ++j)
            old[i][j] = (i * 3 + j * 5) % 4 == 0;
    // One panel gives a grid no smaller than the old 6 by 10, the other has room for at most 4
    // rows and 6 columns, so both growing and cropping are covered.
    for (gfx::Rect panel : { gfx::Rect { 0, 0, 200, 140 }, gfx::Rect { 0, 0, 80, 60 } }) {
        BitStreamWidget w(random);
        w.setBits(old);
        RecordingCanvas canvas;
        w.draw(canvas, panel, context(ambient));
        auto now = grid(w);
        for (int i = 0; i < std::min(6, w.rows()); ++i)
            for (int j = 0; j < std::min(10, w.columns()); ++j)
                EXPECT_EQ(now[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)],
                    old[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)])
                    << panel.width << ": " << i << "," << j;
    }
}

TEST_F(BitStreamTest, FlipsAFewRandomBitsEachInterval)
{
    struct Row {
        const char* name;
        // Held by value, so a later story() call in the table cannot change an earlier row.
        ScenarioEffects effects;
        double interval; // seconds
        int flips;
    };
    const Row rows[] = {
        { "ambient", ambient, 0.18, 3 },
        { "uninvolved peak", story(ScenarioBeat::peak, false), 0.18, 3 },
        { "involved rising", story(ScenarioBeat::rising), 0.18, 6 },
        { "involved peak", story(ScenarioBeat::peak), 0.08, 6 },
    };
    for (const auto& row : rows) {
        BitStreamWidget w(random);
        RecordingCanvas canvas;
        w.draw(canvas, { 0, 0, 220, 140 }, context(row.effects));
        auto expected = grid(w);
        // Two steps of 0.6 intervals: the first falls short (0.108 s of 0.18) and must flip
        // nothing, the second reaches 1.2 intervals and triggers one pass.
        w.update(0.6 * row.interval, context(row.effects));
        EXPECT_EQ(grid(w), expected) << row.name;

        // The same draws, replayed: a row, then a column, for every flip.
        RandomSource replay = random;
        for (int k = 0; k < row.flips; ++k) {
            auto i = replay.below(static_cast<std::uint64_t>(w.rows()));
            auto j = replay.below(static_cast<std::uint64_t>(w.columns()));
            // Toggled one at a time because the same cell may come up twice, which puts it back as
            // it was.
            expected[i][j] = !expected[i][j];
        }
        w.update(0.6 * row.interval, context(row.effects));
        // The timer restarts from zero; the 0.2 interval of overshoot is not carried over.
        EXPECT_EQ(w.flipTimer(), 0) << row.name;
        EXPECT_EQ(grid(w), expected) << row.name;
    }
}

TEST_F(BitStreamTest, HotDiagonalsMoveOneCellFiveTimesASecond)
{
    struct Row {
        int row, column;
        double time;
        bool hot;
    };
    // The rows fit a cell being hot when row + column + whole fifths of a second is a multiple of
    // 7: 3 + 4 + 0 is, 3 + 4 + 1 is not, 3 + 3 + 1 is. At 1.4 s seven steps have passed and the
    // pattern repeats.
    for (auto r : { Row { 0, 0, 0, true }, Row { 3, 4, 0, true }, Row { 3, 4, 0.19, true }, Row { 3, 4, 0.2, false },
             Row { 3, 3, 0.2, true }, Row { 2, 4, 0.2, true }, Row { 0, 0, 1.4, true }, Row { 1, 0, 1.0, false },
             Row { 1, 1, 1.0, true } })
        EXPECT_EQ(BitStreamWidget::isHot(r.row, r.column, r.time), r.hot) << r.row << "," << r.column << " @" << r.time;
}

TEST_F(BitStreamTest, OnlyAnInvolvedStoryLightsSetBitsInDanger)
{
    const double time = 0.6;
    for (bool involved : { false, true }) {
        BitStreamWidget w(random);
        // The seeded size equals the 6 by 10 grid this panel yields, so the draw keeps the seeded
        // bits and adds none of its own.
        w.setBits(std::vector<std::vector<bool>>(6, std::vector<bool>(10, true)));
        RecordingCanvas canvas;
        w.draw(canvas, { 0, 0, 120, 80 }, context(story(ScenarioBeat::peak, involved), false, time));
        ASSERT_EQ(w.rows(), 6);
        // Counted with the widget's own rule; at 0.6 s the diagonals where row + column is 4 or 11
        // are hot, 5 + 4 = 9 cells, leaving 51.
        int hot = 0;
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 10; ++j)
                hot += BitStreamWidget::isHot(i, j, time);
        auto fills = canvas.opsOf(RecordingCanvas::Kind::fill);
        auto glyphs = canvas.opsOf(RecordingCanvas::Kind::text);
        ASSERT_EQ(glyphs.size(), 60u);
        int brightGlyphs = static_cast<int>(std::count_if(
            glyphs.begin(), glyphs.end(), [&](const RecordingCanvas::Op& op) { return op.color == theme.background; }));
        if (involved) {
            // The indices below rely on the danger cells being filled before the primary ones. The
            // two counts add up to 60, so no cell is painted twice or left out.
            ASSERT_EQ(fills.size(), 2u);
            EXPECT_EQ(fills[0].color, theme.danger.withAlpha(0.85));
            EXPECT_EQ(cellsIn(fills[0]), hot);
            EXPECT_EQ(fills[1].color, theme.primary.withAlpha(0.75));
            EXPECT_EQ(cellsIn(fills[1]), 60 - hot);
            EXPECT_EQ(brightGlyphs, hot);
        } else {
            ASSERT_EQ(fills.size(), 1u);
            EXPECT_EQ(fills[0].color, theme.primary.withAlpha(0.75));
            EXPECT_EQ(brightGlyphs, 0);
        }
        for (const auto& g : glyphs)
            EXPECT_EQ(g.text, "1");
    }
}
