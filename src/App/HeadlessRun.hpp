#pragma once

#include "App/FileSettingsStore.hpp"
#include "App/Options.hpp"
#include "Common/RandomSource.hpp"
#include "View/GlimmerdeckView.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

namespace glimmer {

// A view driven in exact steps of 1/30 s of engine time, with the options'
// seeds, theme, size and story, and the user's real settings store.
struct HeadlessRun {
    static constexpr double frameStep = 1.0 / 30.0;

    explicit HeadlessRun(const Options& o, EngineObserver* observer = nullptr)
        : random(o.randomSeed ? RandomSource(*o.randomSeed) : RandomSource())
        , settings(FileSettingsStore::defaultLocation())
        , width(o.width.value_or(1920))
        , height(o.height.value_or(1080))
        , scale(o.scale.value_or(1))
    {
        settings.writeInBackground(true);
        AnimationEngine::Overrides overrides { o.theme, o.seed };
        view = std::make_unique<GlimmerdeckView>(
            gfx::Rect { 0, 0, widthPoints(), heightPoints() }, o.preview, clock, random, settings, observer, overrides);
        view->startAnimation();
        if (o.story)
            view->engine().director().startStory(*o.story);
    }

    static long framesFor(double seconds) { return std::lround(seconds / frameStep); }
    void step() { view->stepFrame(frameStep); }
    // The wall's size in points: the pixels over `scale`, whole points.
    double widthPoints() const { return std::max(1.0, std::round(width / scale)); }
    double heightPoints() const { return std::max(1.0, std::round(height / scale)); }

    RandomSource random;
    FileSettingsStore settings;
    ManualClock clock;
    int width; // pixels
    int height; // pixels
    double scale; // pixels per point
    std::unique_ptr<GlimmerdeckView> view;
};

} // namespace glimmer
