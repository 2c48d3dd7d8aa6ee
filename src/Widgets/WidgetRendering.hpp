#pragma once

#include "Common/WidgetKind.hpp"
#include "Gfx/Canvas.hpp"
#include "Widgets/RenderContext.hpp"

#include <string>
#include <vector>

namespace glimmer {

class RandomSource; // every widget is built from one

// One long-lived widget per kind, owned by the engine and kept across layouts
// and theme changes, so per-frame work is only advancing and drawing.
class WidgetRendering {
public:
    virtual ~WidgetRendering() = default;
    virtual WidgetKind kind() const = 0;
    virtual void update(double delta, const RenderContext& context) = 0;
    virtual void draw(gfx::Canvas& canvas, const gfx::Rect& in, const RenderContext& context) = 0;
    // Only the terminal listens; everyone else ignores log lines.
    virtual void ingestLogs(const std::vector<std::string>&, UrgencyLevel) { }
};

} // namespace glimmer
