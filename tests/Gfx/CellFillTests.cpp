#include "Support/Pixels.hpp"

#include <cairo.h>
#include <cstring>
#include <gtest/gtest.h>
#include <span>
#include <string>
#include <vector>

using namespace gfx;
using testing_support::PixelCanvas;

namespace {

// A background with every channel varying, so blending errors show.
void paintBackground(Canvas& c, double w, double h)
{
    c.setFillColor(Color::rgb(0.05, 0.1, 0.2));
    c.fillRect({ 0, 0, w, h });
    for (int k = 0; k < 12; ++k) {
        c.setFillColor(Color::rgb(0.08 * k, 1 - 0.07 * k, 0.5, 0.4));
        c.fillRect({ k * w / 12.0, 0.3 * k, w / 12.0 + 0.7, h - 0.6 * k });
    }
}

bool samePixels(PixelCanvas& a, PixelCanvas& b, std::string& where)
{
    a.image.flush();
    b.image.flush();
    for (int y = 0; y < a.image.height(); ++y)
        for (int x = 0; x < a.image.width(); ++x)
            if (a.at(x, y) != b.at(x, y)) {
                where = std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(a.at(x, y)) + " vs "
                    + std::to_string(b.at(x, y));
                return false;
            }
    return true;
}

struct Grid {
    std::vector<Rect> cells;
    std::vector<std::uint8_t> colourOf;
};

// A grid of cells `pad` apart at fractional positions, coloured by `pattern`.
Grid grid(int rows, int cols, double pitch, double pad, int pattern)
{
    Grid g;
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) {
            g.cells.push_back(
                { 3.3 + j * pitch + pad / 2, 2.7 + i * pitch * 0.9 + pad / 2, pitch - pad, pitch * 0.9 - pad });
            int k = (i * 7 + j * 3 + pattern) % 5;
            g.colourOf.push_back(k == 4 ? Canvas::noColour : static_cast<std::uint8_t>(k % 3));
        }
    return g;
}

// The pixels of each cell filled alone, colour by colour, through the canvas.
void fillEachAlone(Canvas& c, const Grid& g, double radius, std::span<const Color> colours)
{
    for (std::size_t k = 0; k < colours.size(); ++k)
        for (std::size_t i = 0; i < g.cells.size(); ++i)
            if (g.colourOf[i] == k) {
                c.setFillColor(colours[k]);
                c.fill(Path::roundedRect(g.cells[i], radius, radius));
            }
}

} // namespace

// The cached route must give the pixels each cell filled alone gives, frame
// after frame, as the colours change under the same cells.
TEST(CellFill, MatchesOneFillPerColour)
{
    struct Case {
        const char* name;
        double scale;
        double radius;
        double pad; // points between cells
        bool cached; // whether the mask route can take it
    };
    const Case cases[] = {
        { "rounded", 1, 1.5, 1.6, true },
        { "plain rects", 1, 0, 1.3, true },
        { "retina", 2, 1.5, 1.1, true },
        { "fractional scale", 1.25, 2, 2.2, true },
        { "cells sharing pixels", 1, 1.5, 0.4, false },
    };
    // Translucent and opaque: Cairo fills the two by different routes.
    const Color colours[] { Color::rgb(1, 0.2, 0.1, 0.85), Color::rgb(0.3, 0.9, 1), Color::rgb(0.7, 0.7, 0.7, 0.12) };
    for (const Case& c : cases) {
        PixelCanvas fast(220, 130, c.scale), plain(220, 130, c.scale);
        for (int frame = 0; frame < 3; ++frame) {
            Grid g = grid(9, 14, 15.1, c.pad, frame);
            for (PixelCanvas* p : { &fast, &plain }) {
                p->canvas.beginFrame(130, c.scale);
                paintBackground(p->canvas, 220, 130);
            }
            fast.canvas.fillCells(g.cells, c.radius, g.colourOf, colours);
            fillEachAlone(plain.canvas, g, c.radius, colours);
            std::string where;
            EXPECT_TRUE(samePixels(fast, plain, where)) << c.name << ", frame " << frame << ": first at " << where;
            fast.canvas.endFrame();
            plain.canvas.endFrame();
        }
        EXPECT_EQ(fast.canvas.cellFill().maskedFills(), c.cached ? 3u : 0u) << c.name;
        EXPECT_EQ(fast.canvas.cellFill().cachedMaskCount(), 1u) << c.name; // one mask for every frame
    }
}

// A clip cuts into cells; the canvas then fills them plainly, still clipped.
TEST(CellFill, ClippedCellsKeepTheClip)
{
    const Color colours[] { Color::rgb(1, 1, 1, 0.9) };
    Grid g = grid(5, 8, 12, 2, 0);
    for (auto& k : g.colourOf)
        k = 0;
    PixelCanvas fast(120, 80), plain(120, 80);
    for (PixelCanvas* p : { &fast, &plain }) {
        paintBackground(p->canvas, 120, 80);
        p->canvas.save();
        p->canvas.clipToRect({ 20.5, 10.25, 50, 30 });
    }
    fast.canvas.fillCells(g.cells, 1.5, g.colourOf, colours);
    fillEachAlone(plain.canvas, g, 1.5, colours);
    std::string where;
    EXPECT_TRUE(samePixels(fast, plain, where)) << where;
    EXPECT_EQ(testing_support::red(fast.at(10, 75)), testing_support::red(plain.at(10, 75)));
    EXPECT_EQ(fast.canvas.cellFill().maskedFills(), 0u);
}

// Cells in an opaque colour go by the plain route: a few of them drawn by
// themselves must leave what they leave drawn with the whole grid, as a
// partial repaint draws only the cells that changed.
TEST(CellFill, OpaqueCellsAloneMatchTheGrid)
{
    const Color colours[] { Color::rgb(0.3, 0.9, 1), Color::rgb(1, 0.2, 0.1, 0.85) };
    Grid g = grid(6, 14, 14.3, 1.8, 0);
    for (auto& k : g.colourOf)
        k = k == Canvas::noColour ? k : static_cast<std::uint8_t>(k % 2);
    Grid rest, some;
    for (std::size_t i = 0; i < g.cells.size(); ++i) {
        Grid& to = i % 29 == 3 ? some : rest;
        to.cells.push_back(g.cells[i]);
        to.colourOf.push_back(g.colourOf[i]);
    }
    PixelCanvas whole(220, 90), parts(220, 90);
    for (PixelCanvas* p : { &whole, &parts })
        paintBackground(p->canvas, 220, 90);
    whole.canvas.fillCells(g.cells, 1.5, g.colourOf, colours);
    parts.canvas.fillCells(rest.cells, 1.5, rest.colourOf, colours);
    parts.canvas.fillCellsOnce(some.cells, 1.5, some.colourOf, colours);
    std::string where;
    EXPECT_TRUE(samePixels(whole, parts, where)) << where;
}

// A mask the widgets stopped using is let go after a few seconds of frames.
TEST(CellFill, UnusedMasksAreDropped)
{
    const Color colours[] { Color::rgb(1, 1, 1, 0.5) };
    Grid g = grid(3, 3, 10, 2, 0);
    PixelCanvas p(60, 40);
    p.canvas.fillCells(g.cells, 1.5, g.colourOf, colours);
    EXPECT_EQ(p.canvas.cellFill().cachedMaskCount(), 1u);
    for (int frame = 0; frame < 200; ++frame)
        p.canvas.endFrame();
    EXPECT_EQ(p.canvas.cellFill().cachedMaskCount(), 0u);
}

// A few cells of a grid drawn again alone give the pixels the kept route
// gives them, and leave the grid's kept mask where it was: they take a mask
// of their own, gone at the frame's end.
TEST(CellFill, CellsDrawnOnceKeepNothing)
{
    const Color colours[] { Color::rgb(1, 0.2, 0.1, 0.85), Color::rgb(0.7, 0.7, 0.7, 0.12) };
    Grid g = grid(6, 9, 14.3, 1.8, 0);
    for (auto& k : g.colourOf)
        k = k == Canvas::noColour ? k : static_cast<std::uint8_t>(k % 2);
    PixelCanvas once(150, 90), kept(150, 90);
    for (PixelCanvas* p : { &once, &kept }) {
        paintBackground(p->canvas, 150, 90);
        p->canvas.fillCells(g.cells, 1.5, g.colourOf, colours);
    }
    const std::uint64_t fills = once.canvas.cellFill().maskedFills();
    // Three cells far apart, drawn again over what is there.
    const std::size_t some[] { 2, 25, 51 };
    std::vector<Rect> cells;
    std::vector<std::uint8_t> picks;
    for (std::size_t k : some) {
        cells.push_back(g.cells[k]);
        picks.push_back(g.colourOf[k]);
    }
    once.canvas.fillCellsOnce(cells, 1.5, picks, colours);
    kept.canvas.fillCells(cells, 1.5, picks, colours);
    std::string where;
    EXPECT_TRUE(samePixels(once, kept, where)) << where;
    EXPECT_EQ(kept.canvas.cellFill().cachedMaskCount(), 2u);
    EXPECT_GT(once.canvas.cellFill().maskedFills(), fills);
    EXPECT_EQ(once.canvas.cellFill().cachedMaskCount(), 1u);
    // The grid's own mask still serves the whole grid.
    once.canvas.endFrame();
    const std::uint64_t before = once.canvas.cellFill().maskedFills();
    once.canvas.fillCells(g.cells, 1.5, g.colourOf, colours);
    EXPECT_EQ(once.canvas.cellFill().maskedFills(), before + 1);
    EXPECT_EQ(once.canvas.cellFill().cachedMaskCount(), 1u);
}

// Glyph runs: one call per colour must put every copy's pixels where
// drawing the copies one by one does, at any scale.
TEST(CellFill, TextAtManyPointsMatchesTextAtEachPoint)
{
    // Apart far enough that no two copies share a pixel, as callers promise.
    std::vector<Point> points;
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 11; ++j)
            points.push_back({ 4.37 + j * 19.13, 3.71 + i * 14.29 });
    for (double scale : { 1.0, 2.0, 1.5 }) {
        for (const char* text : { "1", "0", "A7" }) {
            PixelCanvas run(220, 140, scale), each(220, 140, scale);
            Font font = Font::system(11.5, FontWeight::semibold);
            for (PixelCanvas* p : { &run, &each })
                paintBackground(p->canvas, 220, 140);
            run.canvas.drawTextAtPoints(text, points, font, Color::rgb(1, 0.9, 0.2, 0.9));
            each.canvas.Canvas::drawTextAtPoints(text, points, font, Color::rgb(1, 0.9, 0.2, 0.9));
            std::string where;
            EXPECT_TRUE(samePixels(run, each, where)) << text << " at scale " << scale << ": first at " << where;
        }
    }
}
