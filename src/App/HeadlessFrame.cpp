/*
 * Pairs a headless run with an image in memory and draws the view into it frame by frame. The run
 * is built first because the image takes its size and scale from it. Call `ready` before the first
 * draw; after a draw, the engine's damage tells how much of the image changed.
 */
#include "App/HeadlessFrame.hpp"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace glimmer {

HeadlessFrame::HeadlessFrame(const Options& o, EngineObserver* observer)
    : run(o, observer)
    , picture(static_cast<int>(run.widthPoints()), static_cast<int>(run.heightPoints()), run.scale)
{
    // The image keeps each frame's pixels, as a screen does.
    run.view->engine().setDamageTracking(true);
    run.view->engine().setDrawThreads(o.threads);
}

bool HeadlessFrame::ready(std::ostream& err) const
{
    if (!picture.ok())
        err << "glimmerdeck: cannot make a " << run.width << "x" << run.height << " image\n";
    return picture.ok();
}

void HeadlessFrame::draw()
{
    picture.beginFrame();
    run.view->draw(picture.canvas);
    picture.endFrame();
    heapTrim.afterFrame(run.view->engine().layoutSeed());
}

double HeadlessFrame::changedShare() const
{
    const FrameDamage& damage = run.view->engine().frameDamage();
    const int width = picture.image.width(), height = picture.image.height();
    if (damage.whole || width <= 0 || height <= 0)
        return 1;
    const double scale = picture.scale, heightPoints = picture.heightPoints;
    double pixels = 0;
    for (const gfx::Rect& r : damage.rects) {
        int x0 = std::max(0, static_cast<int>(std::floor(r.minX() * scale)));
        // Points count y upwards and image rows downwards, so the rect's top edge gives the first
        // row. Rounding outwards keeps partly covered pixels: at scale 2 and 100 points high, y 0
        // to 10.3 gives rows 179 to 200.
        int y0 = std::max(0, static_cast<int>(std::floor((heightPoints - r.maxY()) * scale)));
        int x1 = std::min(width, static_cast<int>(std::ceil(r.maxX() * scale)));
        int y1 = std::min(height, static_cast<int>(std::ceil((heightPoints - r.minY()) * scale)));
        if (x1 > x0 && y1 > y0)
            pixels += static_cast<double>(x1 - x0) * static_cast<double>(y1 - y0);
    }
    // Overlapping rects are counted twice, hence the cap.
    return std::min(1.0, pixels / (static_cast<double>(width) * static_cast<double>(height)));
}

} // namespace glimmer
