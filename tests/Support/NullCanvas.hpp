#pragma once

#include "Gfx/Canvas.hpp"

namespace testing_support {

// Draws nothing, so what a widget costs or allocates is its own work and not
// a backend's. A line of text measures 0.6 em a byte and 1.2 em high. It
// counts the path elements it is handed, so the widgets' path building
// stays observable to an optimiser.
class NullCanvas : public gfx::Canvas {
public:
    void save() override { }
    void restore() override { }
    void translate(double, double) override { }
    void scale(double, double) override { }
    void concat(const gfx::AffineTransform&) override { }
    void setFillColor(gfx::Color) override { }
    void setStrokeColor(gfx::Color) override { }
    void fill(const gfx::Path& p) override;
    void stroke(const gfx::Path& p) override;
    void fillRect(const gfx::Rect&) override { }
    void clipToRect(const gfx::Rect&) override { }
    void clipToPath(const gfx::Path&) override { }
    void drawText(std::string_view, gfx::Point, const gfx::Font&, gfx::Color) override { }
    void drawText(std::string_view, const gfx::Rect&, const gfx::Font&, gfx::Color, gfx::TextAlign) override { }
    gfx::Size measureText(std::string_view text, const gfx::Font& font) override;
    gfx::FontMetrics metrics(const gfx::Font& font) override;

    // Path elements filled or stroked so far.
    long pathElements() const { return m_pathElements; }

private:
    long m_pathElements = 0;
};

} // namespace testing_support
