#pragma once

#include "Gfx/Path.hpp"
#include "Widgets/CircuitBoard/CircuitBoard.hpp"
#include "Widgets/CircuitBoard/ComponentPainter.hpp"
#include "Widgets/FittedText.hpp"
#include "Widgets/WidgetRendering.hpp"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace glimmer {

// A procedurally generated printed circuit board with pulses running along
// its traces. While a story involves it, it zooms onto one faulted chip and
// prints diagnostics in its corners; left alone it grows a new board every
// 90 seconds.
class CircuitBoardWidget final : public WidgetRendering {
public:
    using Trace = CircuitBoard::Trace;
    using Component = CircuitBoard::Component;
    using Via = CircuitBoard::Via;
    using Pulse = CircuitBoard::Pulse;

    static constexpr double regenInterval = 90; // seconds of uninvolved time
    static constexpr std::uint64_t regenSeedStep = 17;

    explicit CircuitBoardWidget(RandomSource& random);

    WidgetKind kind() const override { return WidgetKind::circuitBoard; }
    void update(double delta, const RenderContext& context) override;
    void draw(gfx::Canvas& canvas, const gfx::Rect& in, const RenderContext& context) override;

    const std::vector<Trace>& traces() const { return m_board.traces; }
    const std::vector<Component>& components() const { return m_board.components; }
    const std::vector<Via>& vias() const { return m_board.vias; }
    const std::vector<Pulse>& pulses() const { return m_board.pulses; }
    bool seeded() const { return m_seeded; }
    std::uint64_t boardSeed() const { return m_boardSeed; }
    double zoom() const { return m_zoom; }
    double targetZoom() const { return m_targetZoom; }
    gfx::Point pan() const { return m_pan; }
    gfx::Point targetPan() const { return m_targetPan; }
    int faultIndex() const { return m_board.faultIndex; }
    const std::string& overlayTL() const { return m_overlayTL; }
    const std::string& overlayTR() const { return m_overlayTR; }
    const std::string& overlayBL() const { return m_overlayBL; }
    const std::string& overlayBR() const { return m_overlayBR; }
    double loadLevel() const { return m_loadLevel; }
    double regenTimer() const { return m_regenTimer; }
    std::optional<ScenarioBeat> lastBeat() const { return m_lastBeat; }

    // Puts a known board on the widget, as if the first update had drawn
    // `seed`, so tests and snapshots can pin what the wall shows.
    void seedBoard(std::uint64_t seed);
    // Tests place pulses and load where they need them.
    void setPulses(const std::vector<Pulse>& pulses) { m_board.pulses.assign(pulses.begin(), pulses.end()); }
    void setLoadLevel(double level) { m_loadLevel = level; }

    // The point at fraction t of the polyline's length; none when it is empty.
    static std::optional<gfx::Point> pointOnTrace(std::span<const gfx::Point> points, double t);
    // The slowly wandering activity level of an idle board, 0.28...0.48.
    static double idleLevel(double time);

private:
    void generateBoard(std::uint64_t seed);
    void updateOverlays(const RenderContext& context, ScenarioBeat beat);
    void updatePulses(double dt, bool hotRespawn);
    void drawBoard(gfx::Canvas& canvas, const gfx::Rect& plot, const RenderContext& context);
    void drawCorners(
        gfx::Canvas& canvas, const gfx::Rect& plot, const RenderContext& context, bool involved, gfx::Color accent);
    int randomTraceIndex();

    RandomSource& m_random;
    CircuitBoard m_board;
    bool m_seeded = false;
    std::uint64_t m_boardSeed = 0;
    double m_zoom = 1.0;
    double m_targetZoom = 1.0;
    gfx::Point m_pan { 0.5, 0.5 }; // board units
    gfx::Point m_targetPan { 0.5, 0.5 }; // board units
    std::string m_overlayTL, m_overlayTR, m_overlayBL, m_overlayBR;
    FittedText m_fitTR, m_fitBR; // the right-aligned corners shrink to fit their half

    double m_loadLevel = 0.35; // 0...1
    double m_regenTimer = 0; // seconds since the last regeneration
    std::optional<ScenarioBeat> m_lastBeat;

    std::vector<int> m_faultable; // scratch for the fault choice
    std::string m_loadText; // the idle corner's text
    int m_loadTextPercent = -1; // what m_loadText shows
    std::string m_title;
    gfx::Path m_path;
    ComponentPainter m_painter;
};

} // namespace glimmer
