/*
 * Checks a panel of twenty labelled pills whose labels and lights flicker at intervals set by the
 * story. Tests of behaviour either let the widget fill its own cells or place them with setCells,
 * then step update and compare the cells with a copy taken earlier. Tests of drawing place known
 * cells, draw on a recording canvas and check colours, fonts and positions, relying on pills being
 * drawn row by row from the top left. The canvas measures text by a fixed rule, so expected label
 * sizes can be worked out by hand.
 */
#include "Common/RandomSource.hpp"
#include "Support/RecordingCanvas.hpp"
#include "Support/WidgetContexts.hpp"
#include "Widgets/StatusGridWidget.hpp"

#include <gtest/gtest.h>

#include <regex>

using namespace glimmer;
using gfx::RecordingCanvas;
using Cell = StatusGridWidget::Cell;

namespace {

struct StatusGridTest : ::testing::Test {
    RandomSource random { 8 };
    testing_support::WidgetContexts contexts { ThemeKind::lcars, "INTRUSION" };
    // Refers into contexts, so it has to be declared after it.
    const ThemePalette& theme = contexts.theme;
    ScenarioEffects ambient;
    const ScenarioEffects& security(ScenarioBeat beat)
    {
        return contexts.story(ScenarioCategory::security, beat, { WidgetKind::statusGrid, WidgetKind::scanMap });
    }
    // Urgency is passed separately from the effects here, so a test has to give the level that
    // suits its beat.
    RenderContext context(const ScenarioEffects& e, UrgencyLevel u = UrgencyLevel::nominal) const
    {
        return contexts.context(e, { .urgency = u });
    }
    // A full grid of identical cells, so that any later difference comes from the widget.
    static std::vector<Cell> grid(const char* label, bool lit)
    {
        return std::vector<Cell>(StatusGridWidget::cellCount, Cell { label, lit });
    }
    // Counts cells that differ in label or light, a cell with both changes once. It walks the
    // length of a, so b must be at least as long.
    static int changed(const std::vector<Cell>& a, const std::vector<Cell>& b)
    {
        int n = 0;
        for (std::size_t i = 0; i < a.size(); ++i)
            n += a[i].label != b[i].label || a[i].lit != b[i].lit;
        return n;
    }
};

} // namespace

// Draw must fill the cells itself when no update came first. Each pill gives one fill and one
// text, while the title is a separate kind of operation and doesn't disturb the counts.
TEST_F(StatusGridTest, FirstDrawBeforeAnyUpdateShowsTwentyPills)
{
    StatusGridWidget w(random);
    RecordingCanvas canvas;
    w.draw(canvas, { 0, 0, 400, 200 }, context(ambient));
    ASSERT_EQ(w.cells().size(), 20u);
    EXPECT_EQ(canvas.opsOf(RecordingCanvas::Kind::fill).size(), 20u);
    EXPECT_EQ(canvas.opsOf(RecordingCanvas::Kind::text).size(), 20u);
    auto title = canvas.opsOf(RecordingCanvas::Kind::textInRect);
    ASSERT_EQ(title.size(), 1u);
    EXPECT_EQ(title[0].text, StatusGridWidget::title(w.mode()));
}

TEST_F(StatusGridTest, EveryModeIsPickedAndLabelsItsCells)
{
    // Indexed by the mode's numeric value below, so the entries must stay in the order of the
    // enum.
    const std::pair<NodeLabelMode, const char*> shapes[]
        = { { NodeLabelMode::nodeCodes, "[A-Z]{3}" }, { NodeLabelMode::irq, "IRQ[0-9A-F]{2}" },
              { NodeLabelMode::hexAddr, "\\$[0-9A-F]{4}|0x[0-9A-F]{3}|[0-9A-F]{4}h" },
              { NodeLabelMode::vector, "VEC[0-9A-F]{2}" }, { NodeLabelMode::port, "P[A-D]:[0-9A-F]{2}" },
              { NodeLabelMode::page, "PG:[0-9A-F]{2}" } };
    // 120 seeds over six modes average 20 each; asking for more than 5 leaves wide room for
    // chance.
    int seen[6] {};
    for (std::uint64_t seed = 0; seed < 120; ++seed) {
        RandomSource r(seed);
        StatusGridWidget w(r);
        // A step of zero seconds is enough to fill the cells.
        w.update(0, context(ambient));
        auto mode = w.mode();
        ++seen[static_cast<int>(mode)];
        // The whole label must match. Address labels come in three styles, such as $0100, 0x1FF
        // and 0100h, hence the alternatives.
        std::regex shape(shapes[static_cast<int>(mode)].second);
        int lit = 0;
        for (const auto& cell : w.cells()) {
            ASSERT_TRUE(std::regex_match(cell.label, shape)) << toString(mode) << " " << cell.label;
            lit += cell.lit;
        }
        // A fresh grid must mix lit and dim pills, never all of one kind.
        EXPECT_GT(lit, 0);
        EXPECT_LT(lit, 20);
    }
    for (int n : seen)
        EXPECT_GT(n, 5);
}

TEST_F(StatusGridTest, AmbientFlickerEveryHalfSecondTouchesTwoToFourCells)
{
    for (std::uint64_t seed = 0; seed < 40; ++seed) {
        RandomSource r(seed);
        StatusGridWidget w(r);
        w.update(0.1, context(ambient));
        // A copy, taken after the first update has filled the cells, so that filling isn't counted
        // as flicker.
        auto before = w.cells();
        for (int f = 0; f < 3; ++f)
            w.update(0.1, context(ambient));
        EXPECT_EQ(changed(before, w.cells()), 0);
        EXPECT_NEAR(w.tick(), 0.4, 1e-12);
        w.update(0.1, context(ambient)); // 0.5 > 0.48
        // The tick restarts from 0 and the 0.02 beyond the interval is dropped, not carried over.
        EXPECT_EQ(w.tick(), 0);
        // Only the upper limit is checked: picks may repeat or draw the value a cell already had,
        // so fewer cells may differ.
        EXPECT_LE(changed(before, w.cells()), 4);
    }
}

TEST_F(StatusGridTest, InvolvedPeakLightsCellsAndPutsFaultWordsEveryPointEighteen)
{
    StatusGridWidget w(random);
    // Cells placed by hand count as filled. The first update must leave them alone, as the zero
    // changes below confirm.
    w.setCells(NodeLabelMode::vector, grid("VEC01", false));
    ScenarioEffects effects = security(ScenarioBeat::peak);
    RenderContext peak = context(effects, UrgencyLevel::critical);
    w.update(0.18, peak);
    EXPECT_EQ(changed(grid("VEC01", false), w.cells()), 0); // not yet past the interval
    // Brings the tick to 0.19. The interval has to be exceeded, not just reached, for a flicker to
    // happen.
    w.update(0.01, peak);
    EXPECT_GE(changed(grid("VEC01", false), w.cells()), 3); // 5 to 10 picks, some may repeat
    for (int i = 0; i < 6; ++i) {
        auto before = w.cells();
        // 0.19 passes the interval by itself, so each round makes exactly one flicker of at most
        // ten picks.
        w.update(0.19, peak);
        EXPECT_LE(changed(before, w.cells()), 10);
        for (std::size_t c = 0; c < 20; ++c) {
            // A peak never dims a pill, and relabels only with the fault word.
            EXPECT_TRUE(w.cells()[c].lit || !before[c].lit);
            EXPECT_TRUE(w.cells()[c].label == before[c].label || w.cells()[c].label == "NMI!") << w.cells()[c].label;
        }
    }
    int lit = 0, faults = 0;
    for (const auto& cell : w.cells()) {
        lit += cell.lit;
        faults += cell.label == "NMI!";
    }
    // Seven flickers have run, one before the loop and six in it: 35 to 70 picks over twenty
    // pills. Picks may repeat, so the limits stay below the full twenty.
    EXPECT_GE(lit, 15);
    EXPECT_GE(faults, 4);
}

// The grid starts dim and full of this mode's fault word. No ordinary page label can equal it, so
// a label still reading PF! marks a cell that was not picked, and any other label one that was.
TEST_F(StatusGridTest, ClearLightsPickedCellsWithFreshLabels)
{
    StatusGridWidget w(random);
    w.setCells(NodeLabelMode::page, grid("PF!", false));
    ScenarioEffects effects = security(ScenarioBeat::clear);
    RenderContext clear = context(effects, UrgencyLevel::resolved);
    for (int i = 0; i < 5; ++i) {
        auto before = w.cells();
        w.update(0.5, clear);
        for (std::size_t c = 0; c < 20; ++c) {
            const Cell& now = w.cells()[c];
            if (now.label != "PF!") {
                EXPECT_TRUE(now.lit);
                // The fresh label must follow the mode given to setCells, not one chosen at
                // random.
                EXPECT_TRUE(std::regex_match(now.label, std::regex("PG:[0-9A-F]{2}"))) << now.label;
            } else {
                EXPECT_FALSE(now.lit); // never picked: the fault word stays
            }
        }
    }
    int faults = 0;
    for (const auto& cell : w.cells())
        faults += cell.label == "PF!";
    // After five flickers both kinds must remain, or one branch above would have gone untested.
    EXPECT_GT(faults, 0);
    EXPECT_LT(faults, 20);
}

TEST_F(StatusGridTest, ModeTitlesFaultWordsAndPillColours)
{
    struct Row {
        NodeLabelMode mode;
        const char* title;
        const char* fault;
        const char* ordinary;
    };
    const Row rows[] = { { NodeLabelMode::nodeCodes, "NODE GRID", "ERR", "KQX" },
        { NodeLabelMode::irq, "IRQ MAP", "IRQ!!", "IRQ1F" }, { NodeLabelMode::hexAddr, "ADDR MAP", "----", "$0100" },
        { NodeLabelMode::vector, "VECTOR TABLE", "NMI!", "VEC3F" },
        { NodeLabelMode::port, "I/O PORTS", "BUSY", "PA:0F" }, { NodeLabelMode::page, "PAGE TABLE", "PF!", "PG:FF" } };
    for (const auto& row : rows) {
        EXPECT_EQ(StatusGridWidget::title(row.mode), row.title);
        EXPECT_EQ(StatusGridWidget::faultWord(row.mode), row.fault);

        // Row by row from the top: fault word, "ERR", lit, dim, then dim.
        std::vector<Cell> cells = grid(row.ordinary, false);
        // Both fault cells are dim on purpose: the danger colour must win over the unlit one. ERR
        // counts as a fault in each mode, even where the mode has its own word.
        cells[0] = { row.fault, false };
        cells[1] = { "ERR", false };
        cells[2] = { row.ordinary, true };
        StatusGridWidget w(random);
        w.setCells(row.mode, cells);
        RecordingCanvas canvas;
        w.draw(canvas, { 0, 0, 400, 200 }, context(security(ScenarioBeat::peak), UrgencyLevel::critical));

        auto fills = canvas.opsOf(RecordingCanvas::Kind::fill);
        ASSERT_EQ(fills.size(), 20u);
        // Cells and fills share their order, and with five columns the four special cases all lie
        // in the top row.
        EXPECT_EQ(fills[0].color, theme.danger.withAlpha(0.85)) << row.title;
        EXPECT_EQ(fills[1].color, theme.danger.withAlpha(0.85)) << row.title;
        EXPECT_EQ(fills[2].color, theme.primary.withAlpha(0.85)) << row.title;
        EXPECT_EQ(fills[3].color, theme.mutedText.withAlpha(0.25)) << row.title;
        auto texts = canvas.opsOf(RecordingCanvas::Kind::text);
        // Fault and lit pills carry text in the background colour, to stand out from the solid
        // fill; dim ones use muted text.
        EXPECT_EQ(texts[0].color, theme.background);
        EXPECT_EQ(texts[2].color, theme.background);
        EXPECT_EQ(texts[3].color, theme.mutedText);
        EXPECT_EQ(canvas.opsOf(RecordingCanvas::Kind::textInRect)[0].text, std::string(row.title) + " — INTRUSION");
    }
}

TEST_F(StatusGridTest, PillGeometryAndFonts)
{
    struct Row {
        NodeLabelMode mode;
        bool preview;
        ThemeKind theme;
        gfx::Font font;
    };
    using gfx::Font;
    using gfx::FontWeight;
    // Node codes get 14 points and the other modes listed 12, each 2 less in a preview. The lcars
    // theme takes the system face, the other two a monospaced one.
    const Row rows[] = {
        { NodeLabelMode::nodeCodes, false, ThemeKind::lcars, Font::system(14, FontWeight::semibold) },
        { NodeLabelMode::port, false, ThemeKind::lcars, Font::system(12, FontWeight::semibold) },
        { NodeLabelMode::nodeCodes, true, ThemeKind::cyanHUD, Font::monospaced(12, FontWeight::bold) },
        { NodeLabelMode::irq, true, ThemeKind::phosphor, Font::monospaced(10, FontWeight::bold) },
    };
    for (const auto& row : rows) {
        StatusGridWidget w(random);
        // Five characters at 14 points measure 42, within the 52.8 that a pill offers, so no row
        // here has its font reduced.
        w.setCells(row.mode, grid("AB:CD", true));
        RenderContext c = context(ambient);
        // The theme is replaced in the context alone; the font must follow what draw is given.
        c.theme = ThemePalette::palette(row.theme);
        c.isPreview = row.preview;
        RecordingCanvas canvas;
        w.draw(canvas, { 10, 20, 306, 240 }, c);
        // Area (16, 40, 294, 200): columns of 58.8, rows of 50.
        auto texts = canvas.opsOf(RecordingCanvas::Kind::text);
        ASSERT_EQ(texts.size(), 20u);
        EXPECT_EQ(texts[0].font, row.font);
        // The top-left pill (17, 191, 56.8, 48), label centred by its measured size.
        double w0 = 0.6 * row.font.size * 5, h0 = 1.2 * row.font.size;
        // At 14 points the label is 42 wide and 16.8 high, so it starts at 45.4 - 21 = 24.4 and
        // 215 - 8.4 = 206.6. The pill is at y 191 because y grows upward: 40 + 3 × 50 + 1.
        EXPECT_NEAR(texts[0].point.x, 17 + 28.4 - w0 / 2, 1e-9);
        EXPECT_NEAR(texts[0].point.y, 191 + 24 - h0 / 2, 1e-9);
        // The last pill sits in the bottom row, right column.
        EXPECT_NEAR(texts[19].point.x, 16 + 4 * 58.8 + 1 + 28.4 - w0 / 2, 1e-9);
        // The bottom row starts at the area's lower edge, 40, plus the 1-point gap.
        EXPECT_NEAR(texts[19].point.y, 41 + 24 - h0 / 2, 1e-9);
        EXPECT_EQ(canvas.opsOf(RecordingCanvas::Kind::textInRect)[0].font.size, row.preview ? 11 : 14);
    }
}

// A label wider than its pill steps down half a point at a time until it
// fits, but not below 7 points; past that it is cut at the pill's edge, so
// neighbouring labels never run into each other. The recording canvas
// measures 0.6 em a character: "IRQ0D" at 12 points is 36 wide.
TEST_F(StatusGridTest, WideLabelsStepDownToFitTheirPills)
{
    // Each row gives the space left for the text, and the panel width is worked back from it.
    struct Row {
        double room; // pill width less 2 points each side
        double size;
        bool clipped;
    } rows[] = {
        { 60, 12, false }, // fits as it is
        { 36, 12, false }, // fits exactly
        { 30, 10, false }, // 5 × 0.6 × 10 = 30
        { 25, 8, false }, // 8.33 steps down to the half point below
        { 21, 7, false }, // the floor, and it fits
        { 15, 7, true }, // the floor is still too wide: cut at the pill
    };
    for (const auto& row : rows) {
        StatusGridWidget w(random);
        w.setCells(NodeLabelMode::irq, grid("IRQ0D", true));
        RenderContext c = context(ambient);
        c.showTitle = false;
        // Area = r inset by (6, 10); pills are a fifth of it less 2 points.
        double cw = row.room + 6;
        // The column is the room plus 4 for the margins and 2 for the gap, and the panel adds 6 on
        // each side. A room of 30 gives columns of 36 and a panel of 192.
        gfx::Rect r { 0, 0, 5 * cw + 12, 100 };
        RecordingCanvas canvas;
        // The second draw of an unchanged grid must match the first, so a reduced size must not
        // shrink further from frame to frame.
        for (int frame = 0; frame < 2; ++frame) {
            canvas.clear();
            w.draw(canvas, r, c);
            auto texts = canvas.opsOf(RecordingCanvas::Kind::text);
            ASSERT_EQ(texts.size(), 20u);
            EXPECT_DOUBLE_EQ(texts[0].font.size, row.size) << row.room;
            EXPECT_EQ(canvas.opsOf(RecordingCanvas::Kind::clipRect).size(), row.clipped ? 20u : 0u) << row.room;
            // The first five texts are the top row. With a room of 30, the second pill runs from
            // 43 to 77 and its label from 45 to 75.
            for (int i = 0; i < 5; ++i) {
                const auto& t = texts[static_cast<std::size_t>(i)];
                double pillLeft = 6 + i * cw + 1, pillRight = pillLeft + cw - 2;
                double width = 0.6 * t.font.size * 5;
                if (!row.clipped) {
                    EXPECT_GE(t.point.x, pillLeft + 2 - 1e-9) << row.room;
                    EXPECT_LE(t.point.x + width, pillRight - 2 + 1e-9) << row.room;
                }
                // Centring holds for clipped labels too, so both ends are cut by the same amount.
                EXPECT_NEAR(t.point.x + width / 2, (pillLeft + pillRight) / 2, 1e-9);
            }
        }
    }
}

// A label never grows taller than its pill, so rows of a low panel keep
// their labels apart too.
TEST_F(StatusGridTest, LabelsInLowPillsShrinkToThePillHeight)
{
    StatusGridWidget w(random);
    w.setCells(NodeLabelMode::nodeCodes, grid("N1", true));
    RenderContext c = context(ambient);
    c.showTitle = false;
    RecordingCanvas canvas;
    // 60 less 10 at top and bottom leaves 40 for four rows. The two-character label is narrow, so
    // height alone brings its font from 14 down to 8.
    w.draw(canvas, { 0, 0, 400, 60 }, c); // rows of 10, pills of 8
    EXPECT_DOUBLE_EQ(canvas.opsOf(RecordingCanvas::Kind::text)[0].font.size, 8);
}
