#include "Support/RecordingCanvas.hpp"

#include <gtest/gtest.h>

using namespace gfx;

// The recording canvas wraps text in a rect the way the real one does, at
// 0.6 em a character, and keeps only the lines that fit whole (the first
// always), so tests can see what a reader would.
TEST(RecordingCanvas, TextInARectKeepsTheLinesThatFitWhole)
{
    struct Case {
        const char* text;
        Rect rect; // 10-point font: 6 points a character, 12 a line
        std::vector<std::string> lines;
    } cases[] = {
        { "ALPHA BRAVO", { 0, 0, 200, 12 }, { "ALPHA BRAVO" } },
        { "ALPHA BRAVO", { 0, 0, 60, 30 }, { "ALPHA", "BRAVO" } },
        { "ALPHA BRAVO", { 0, 0, 60, 20 }, { "ALPHA" } }, // the second line would be cut
        { "ALPHA BRAVO", { 0, 0, 60, 5 }, { "ALPHA" } }, // lower than a line: the first still shows
        { "ABCDEFGHIJ", { 0, 0, 24, 100 }, { "ABCD", "EFGH", "IJ" } }, // a long word breaks
        { "\u00C9T\u00C9 ON", { 0, 0, 18, 100 }, { "\u00C9T\u00C9", "ON" } }, // characters, not bytes
    };
    for (const auto& c : cases) {
        RecordingCanvas canvas;
        canvas.drawText(c.text, c.rect, Font::system(10), Color::white());
        EXPECT_EQ(canvas.ops().at(0).lines, c.lines) << c.text << " in " << c.rect.width << "x" << c.rect.height;
    }
}
