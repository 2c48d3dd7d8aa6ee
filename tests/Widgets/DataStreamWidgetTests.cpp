/*
 * Runs a DataStreamWidget through update(), which creates lines and scrolls them, and draw(),
 * which fits the number of columns to the panel. The tests then read the widget's state or the
 * recorded operations. Lines, scroll offsets and speeds are kept in parallel lists indexed by
 * column, so they have to grow and shrink together. The two calls may come in either order: an
 * update with no earlier draw makes four columns, while a draw first settles the count from the
 * panel width.
 */
#include "Common/RandomSource.hpp"
#include "Support/RecordingCanvas.hpp"
#include "Support/WidgetContexts.hpp"
#include "Widgets/DataStreamWidget.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace glimmer;
using gfx::RecordingCanvas;

namespace {

// The test framework builds a new fixture for each TEST_F, so the random source starts from the
// same seed whichever tests ran before.
struct DataStreamTest : ::testing::Test {
    RandomSource random { 21 };
    testing_support::WidgetContexts contexts { ThemeKind::cyanHUD, "LINK DOWN" };
    // Refers into contexts, so it must stay declared after it: members are initialised in
    // declaration order.
    const ThemePalette& theme = contexts.theme;
    const ScenarioEffects& comms(ScenarioBeat beat, bool involved = true)
    {
        return contexts.story(ScenarioCategory::comms, beat,
            testing_support::involving(
                { WidgetKind::waveform, WidgetKind::terminal }, WidgetKind::dataStream, involved));
    }
    RenderContext context(const ScenarioEffects& e, bool showTitle = true) const
    {
        // A story at any beat counts as critical, even at clear; without a beat the urgency is
        // nominal.
        return contexts.context(
            e, { .urgency = e.beat ? UrgencyLevel::critical : UrgencyLevel::nominal, .showTitle = showTitle });
    }
    RenderContext ambient() { return context(ScenarioEffects::idle()); }
    // RecordingCanvas measures "0.0000" at 0.6 em a character: 43.2 wide at
    // 12 points, so columns are at most 51.2 wide and 61.2 apart.
    static gfx::Rect panelFor(int columns) { return { 0, 0, 16 + columns * 61.2 - 5, 300 }; }
};

bool isLine(const std::string& s)
{
    // The length is tested first so that the indexing is valid. The cast matters because isdigit
    // is undefined for negative char values. "3.1415" passes, while "12.345" fails on its second
    // character.
    return s.size() == 6 && s[1] == '.' && std::isdigit(static_cast<unsigned char>(s[0]))
        && s.find_first_not_of("0123456789", 2) == std::string::npos;
}

} // namespace

TEST(DataStreamColumns, CountFollowsPlotAndColumnWidth)
{
    struct Row {
        double plot, col;
        int count;
    };
    // A count n fits when n columns plus n - 1 gaps of 10 are no wider than the plot: 4 × 50 + 30
    // = 230 fits exactly, and 229 drops to 3. The result stays within 2 to 10, and an unusable
    // width on either side gives 2.
    const Row rows[] = {
        { 300, 0, 2 },
        { 300, -5, 2 },
        { 50, 48, 2 }, // room for one column only
        { 190, 50, 3 },
        { 230, 50, 4 },
        { 229, 50, 3 },
        { 2000, 50, 10 },
        { std::nan(""), 50, 2 },
    };
    for (const auto& row : rows)
        EXPECT_EQ(DataStreamWidget::columnCount(row.plot, row.col), row.count) << row.plot << " " << row.col;
}

TEST(DataStreamColumns, LinesFadeWithAgeToAFloor)
{
    struct Row {
        std::size_t age;
        double alpha;
    };
    // Each line of age costs 0.045: age 17 gives 1 - 0.765 = 0.235, and age 18 would give 0.19, so
    // the floor of 0.2 takes over.
    for (auto row : { Row { 0, 1 }, Row { 10, 0.55 }, Row { 17, 0.235 }, Row { 18, 0.2 }, Row { 49, 0.2 } })
        EXPECT_NEAR(DataStreamWidget::lineAlpha(row.age), row.alpha, 1e-12) << row.age;
}

TEST_F(DataStreamTest, FirstUpdateMakesFourFreshColumns)
{
    DataStreamWidget w(random);
    EXPECT_TRUE(w.cols().empty());
    // No time passes, so this creates the columns without moving them, and the offsets below can
    // be compared with exactly 0.
    w.update(0, ambient());
    ASSERT_EQ(w.cols().size(), 4u);
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(w.cols()[k].size(), 40u);
        for (const auto& line : w.cols()[k])
            ASSERT_TRUE(isLine(line)) << line;
        EXPECT_EQ(w.scroll()[k], 0);
        EXPECT_GE(w.speeds()[k], 22);
        EXPECT_LE(w.speeds()[k], 38);
    }
}

TEST_F(DataStreamTest, ColumnsStayBoundedAndScrollStaysWithinALine)
{
    DataStreamWidget w(random);
    // At the peak factor of 1.7 and the top speed of 38, a half-second step moves 32.3 points, or
    // two 16-point lines with 0.3 left over. Removing only one line per update would leave the
    // offset above 16.
    for (int f = 0; f < 30 * 120; ++f) {
        // Big and small steps alike: 0.5 s scrolls past several lines at once.
        w.update(f % 100 == 0 ? 0.5 : 1.0 / 30, context(comms(ScenarioBeat::peak)));
        for (std::size_t k = 0; k < w.cols().size(); ++k) {
            ASSERT_LE(w.cols()[k].size(), 50u);
            ASSERT_GE(w.scroll()[k], 0);
            ASSERT_LT(w.scroll()[k], 16);
        }
    }
    // Columns start with 40 lines and the run scrolls through hundreds, so by now the cap of 50
    // has been reached and older lines dropped.
    EXPECT_EQ(w.cols()[0].size(), 50u);
    EXPECT_TRUE(isLine(w.cols()[0].front()));
}

TEST_F(DataStreamTest, StoriesThatInvolveItScrollFaster)
{
    struct Row {
        // Held by value, because comms() returns a reference and is called again for the following
        // rows.
        ScenarioEffects effects;
        double factor;
    };
    const Row rows[] = {
        { ScenarioEffects::idle(), 1.0 },
        { comms(ScenarioBeat::rising), 1.25 },
        { comms(ScenarioBeat::peak), 1.7 },
        { comms(ScenarioBeat::clear), 1.25 },
        { comms(ScenarioBeat::peak, false), 1.0 },
    };
    for (const auto& row : rows) {
        // The same seed for each row gives the same speeds, so only the factor differs.
        RandomSource r(4);
        DataStreamWidget w(r);
        // Creates the columns at offset 0, so the offset after the next update is exactly the
        // distance moved.
        w.update(0, ambient());
        // Short enough that no column passes a whole line.
        w.update(0.1, context(row.effects));
        for (std::size_t k = 0; k < 4; ++k)
            EXPECT_NEAR(w.scroll()[k], w.speeds()[k] * 0.1 * row.factor, 1e-9) << row.factor;
    }
}

TEST_F(DataStreamTest, SmallResizesKeepColumnsAndNewCountsKeepSurvivors)
{
    DataStreamWidget w(random);
    w.update(0, ambient());
    RecordingCanvas canvas;
    w.draw(canvas, panelFor(6), ambient());
    ASSERT_EQ(w.colCount(), 6);
    // A copy, since the widget's own columns change in the draws below.
    auto before = w.cols();
    double plot = w.lastPlotW();

    // Widen by 8 points: still six columns and the same plot width noted.
    w.draw(canvas, { 0, 0, panelFor(6).width + 8, 300 }, ambient());
    EXPECT_EQ(w.lastPlotW(), plot);
    EXPECT_EQ(w.cols(), before);

    // Shrinking drops columns from the end, so the first three keep their lines.
    w.draw(canvas, panelFor(3), ambient());
    ASSERT_EQ(w.colCount(), 3);
    ASSERT_EQ(w.cols().size(), 3u);
    for (std::size_t k = 0; k < 3; ++k)
        EXPECT_EQ(w.cols()[k], before[k]);

    // Growing again keeps those three and appends five new ones with 40 lines each; the columns
    // dropped before do not come back.
    w.draw(canvas, panelFor(8), ambient());
    ASSERT_EQ(w.cols().size(), 8u);
    EXPECT_EQ(w.cols()[2], before[2]);
    EXPECT_EQ(w.cols()[7].size(), 40u);
    EXPECT_EQ(w.scroll().size(), 8u);
    EXPECT_EQ(w.speeds().size(), 8u);

    // Ten at most, however wide.
    w.draw(canvas, { 0, 0, 3000, 300 }, ambient());
    EXPECT_EQ(w.colCount(), 10);
}

TEST_F(DataStreamTest, DrawnBeforeAnyUpdateItStillFillsThePanel)
{
    DataStreamWidget narrow(random);
    RecordingCanvas canvas;
    narrow.draw(canvas, panelFor(2), ambient()); // fewer than the initial four
    // The first update must respect the count already set by draw() and not fall back to four.
    narrow.update(1.0 / 30, ambient());
    EXPECT_EQ(narrow.cols().size(), 2u);

    DataStreamWidget wide(random);
    // Here draw() itself has to create the columns, as no update follows.
    wide.draw(canvas, panelFor(7), ambient());
    EXPECT_EQ(wide.cols().size(), 7u);
}

TEST_F(DataStreamTest, ColumnsAreClippedAndFadeDownwards)
{
    DataStreamWidget w(random);
    w.update(0.25, ambient());
    RecordingCanvas canvas;
    const gfx::Rect r { 0, 0, panelFor(6).width, 480 };
    w.draw(canvas, r, context(comms(ScenarioBeat::peak)));
    EXPECT_EQ(w.colCount(), 6);

    auto clips = canvas.opsOf(RecordingCanvas::Kind::clipRect);
    ASSERT_EQ(clips.size(), 6u);
    // Columns of 51.2 points, 10 apart, between 6 above the floor and 26
    // below the top.
    EXPECT_NEAR(clips[1].rect.x, 8 + 61.2, 1e-9);
    EXPECT_NEAR(clips[1].rect.width, 51.2, 1e-9);
    EXPECT_EQ(clips[1].rect.y, 6);
    EXPECT_EQ(clips[1].rect.height, 480 - 26 - 6);

    auto texts = canvas.opsOf(RecordingCanvas::Kind::text);
    // 448 points of column hold the lines down to 16 below the floor.
    std::size_t perColumn = 0;
    // Text at x 8 belongs to the first column. Columns are drawn one after another, so its lines
    // fill the start of the list and texts[perColumn] is the first line of the second column.
    for (const auto& t : texts)
        perColumn += t.point.x == 8;
    // Repeats the layout independently: from the top of the clip at 454, less the offset, down in
    // steps of 16 until a line would start below -10. An offset of 8 gives 29 lines.
    double y = 454 - w.scroll()[0];
    std::size_t expected = 0;
    while (true) {
        ++expected;
        y -= 16;
        if (y < 6 - 16)
            break;
    }
    EXPECT_EQ(perColumn, expected);
    for (std::size_t j = 0; j < perColumn; ++j) {
        const auto& t = texts[j];
        // Line j is j places from the top and also has age j, which is why the same index selects
        // its text and its alpha.
        EXPECT_EQ(t.text, w.cols()[0][j]);
        EXPECT_EQ(t.font, gfx::Font::monospacedDigit(12));
        // The recorded point is below the line's top by the line height, 1.2 × 12 = 14.4.
        EXPECT_NEAR(t.point.y, 454 - w.scroll()[0] - 16.0 * static_cast<double>(j) - 14.4, 1e-9);
        EXPECT_EQ(t.color, theme.primary.withAlpha(DataStreamWidget::lineAlpha(j)));
    }
    // Setting alpha to 1 removes the fade, leaving only the base colour to compare.
    EXPECT_EQ(texts[perColumn].color.withAlpha(1), theme.secondary);
    // The title has a fixed width.
    auto title = canvas.opsOf(RecordingCanvas::Kind::textInRect);
    ASSERT_EQ(title.size(), 1u);
    EXPECT_EQ(title[0].text, "DATASTREAM — LINK DOWN");
    EXPECT_EQ(title[0].rect.width, 140);
}
