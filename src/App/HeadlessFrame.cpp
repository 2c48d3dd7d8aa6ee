#include "App/HeadlessFrame.hpp"

#include <ostream>

namespace glimmer {

HeadlessFrame::HeadlessFrame(const Options& o, EngineObserver* observer)
    : run(o, observer)
    , picture(run.width, run.height)
{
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
}

} // namespace glimmer
