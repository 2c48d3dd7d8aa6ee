#pragma once

#include "App/HeadlessRun.hpp"
#include "App/HeapTrim.hpp"
#include "Gfx/Cairo/ImageCanvas.hpp"

#include <iosfwd>

namespace glimmer {

// A headless run with an image of its size to draw into: snapshots, the
// command-line benchmark, the frame benchmarks and the soak run.
struct HeadlessFrame {
    explicit HeadlessFrame(const Options& o, EngineObserver* observer = nullptr);

    // False, with a message on `err`, when the image could not be made.
    bool ready(std::ostream& err) const;
    // Draws the view's current state into the image.
    void draw();
    // One frame as the host runs it: a step, then the drawing.
    void stepAndDraw()
    {
        run.step();
        draw();
    }

    // The share of the image's pixels the last frame reported as changed,
    // in the rects a screen would be sent: 1 when it changed whole.
    double changedShare() const;

    HeadlessRun run;
    gfx::ImageCanvas picture;
    HeapTrim heapTrim;
};

} // namespace glimmer
