#include "App/HeadlessFrame.hpp"

#include <ostream>

namespace glimmer {

HeadlessFrame::HeadlessFrame(const Options& o, EngineObserver* observer)
    : run(o, observer)
    , picture(static_cast<int>(run.widthPoints()), static_cast<int>(run.heightPoints()), run.scale)
{
    // The image keeps each frame's pixels, as a screen does.
    run.view->engine().setDamageTracking(true);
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

} // namespace glimmer
