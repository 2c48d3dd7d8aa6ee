#pragma once

#include "Widgets/WidgetRendering.hpp"

namespace glimmer {

// Stands in for a kind whose instrument is not built yet: the shared panel
// chrome and the kind's name, so the wall's layout can be read.
class PlainPanelWidget final : public WidgetRendering {
public:
    explicit PlainPanelWidget(WidgetKind kind)
        : m_kind(kind)
    {
    }
    WidgetKind kind() const override { return m_kind; }
    void update(double, const RenderContext&) override { }
    void draw(gfx::Canvas& canvas, const gfx::Rect& in, const RenderContext& context) override;

private:
    WidgetKind m_kind;
};

} // namespace glimmer
