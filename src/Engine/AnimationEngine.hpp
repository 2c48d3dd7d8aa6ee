#pragma once

#include "Engine/PanelPlayer.hpp"
#include "Engine/WallDamage.hpp"
#include "Gfx/Canvas.hpp"
#include "Layout/PanelSlot.hpp"
#include "Scenarios/ScenarioDirector.hpp"
#include "Scenarios/ScenarioEffects.hpp"
#include "Theme/ThemePalette.hpp"
#include "Widgets/WallPainter.hpp"
#include "Widgets/WidgetRendering.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace glimmer {

class RandomSource;
class SettingsStore;

// Hooks for the trace and for tests: what the engine hands on, as it happens.
class EngineObserver {
public:
    virtual ~EngineObserver() = default;
    virtual void logLines(const std::vector<std::string>&, UrgencyLevel) { }
    virtual void layoutMade(std::uint64_t /*seed*/, const std::vector<PanelSlot>&) { }
    virtual void themeChosen(ThemeKind) { }
};

// The heart of the saver: the theme, the layout, one widget per kind, the
// director and every clock. The view ticks it once per frame and asks it to
// draw on every redraw.
class AnimationEngine {
public:
    static constexpr const char* defaultsKeyValue = "Glimmerdeck.lastTheme";

    // What a run may pin down from outside. A forced start theme is still
    // stored as the last theme; a given layout seed replaces the drawn one
    // after it is drawn, so the rest of the run's draws stay the same.
    struct Overrides {
        std::optional<ThemeKind> startTheme;
        std::optional<std::uint64_t> layoutSeed;
    };

    AnimationEngine(bool isPreview, RandomSource& random, SettingsStore& settings, EngineObserver* observer = nullptr,
        const Overrides& overrides = {});

    void tick(double delta);
    void draw(gfx::Canvas& canvas, const gfx::Rect& rect);
    // With damage tracking on, a canvas that keeps its pixels (see
    // Canvas::pixelsToken) is repainted only where panels drew something
    // else than last time; the picture is the same as a whole repaint.
    // Whoever draws on that canvas besides the engine must turn it off.
    void setDamageTracking(bool on) { m_damageTracking = on; }
    bool damageTracking() const { return m_damageTracking; }
    // What the last draw changed, for presenting only that.
    const FrameDamage& frameDamage() const { return m_frameDamage; }
    // How often a changed panel started from pixels kept of its unchanged
    // first calls instead of drawing them again.
    std::uint64_t picturesPutBack() const { return m_damage.picturesPutBack(); }
    std::uint64_t picturePartsPutBack() const { return m_damage.picturePartsPutBack(); }
    std::uint64_t panelsPatched() const { return m_damage.panelsPatched(); }
    // How many threads may play a frame's changed panels: 1 (the default),
    // or 2 to share a busy frame between two cores at some cost in CPU time
    // and memory; tests may have them share every frame. The picture is the
    // same either way.
    void setDrawThreads(int threads, bool everyFrame = false) { m_player.setThreads(threads, everyFrame); }
    int drawThreads() const { return m_player.threads(); }
    // How many frames a second thread helped paint.
    std::uint64_t framesShared() const { return m_player.framesShared(); }

    // The layout for the current bounds, theme and seed.
    void regenerateLayout();
    void switchTheme();
    static ThemeKind pickStartTheme(SettingsStore& settings, const std::string& defaultsKey, RandomSource& random);

    RenderContext makeContext(bool focused, bool showTitle, bool panelFillPrepainted = false) const;
    WidgetRendering& widget(WidgetKind kind);
    // Refreshed once per tick and per redraw; every context of a frame reads
    // the same record.
    const ScenarioEffects& currentEffects() const { return m_effects; }
    UrgencyLevel scenarioUrgency() const;
    WallLook wallLook() const;

    void drawBackgroundGrid(gfx::Canvas& canvas, const gfx::Rect& r);
    void pickWarningHost();
    // The panel kind a new story takes over, or none, when the story uses the
    // full-width overlay instead. Never the terminal, a rail or a banner.
    static std::optional<WidgetKind> chooseWarningHost(const std::vector<PanelSlot>& slots, RandomSource& random);
    void ingestLogs(const std::vector<std::string>& lines);
    void drawWarningInPanel(gfx::Canvas& canvas, const gfx::Rect& r, const ScenarioEffects& effects);
    void drawScenarioOverlay(gfx::Canvas& canvas, const gfx::Rect& r, const ScenarioEffects& effects);

    const ThemePalette& theme() const { return m_theme; }
    const std::vector<PanelSlot>& slots() const { return m_slots; }
    const ScenarioDirector& director() const { return m_director; }
    ScenarioDirector& director() { return m_director; }
    bool isPreview() const { return m_isPreview; }
    double time() const { return m_time; }
    double sessionElapsed() const { return m_sessionElapsed; }
    double layoutElapsed() const { return m_layoutElapsed; }
    double nextLayoutIn() const { return m_nextLayoutIn; }
    std::uint64_t layoutSeed() const { return m_layoutSeed; }
    void setLayoutSeed(std::uint64_t seed) { m_layoutSeed = seed; }
    double lastThemeChange() const { return m_lastThemeChange; }
    const gfx::Rect& bounds() const { return m_bounds; }
    void setBounds(const gfx::Rect& b) { m_bounds = b; }
    bool showPanelChrome() const { return m_showPanelChrome; }
    TerminalChromeStyle terminalChrome() const { return m_terminalChrome; }
    std::optional<WidgetKind> warningHostKind() const { return m_warningHostKind; }
    bool hasWidget(WidgetKind k) const { return m_widgetByKind[static_cast<int>(k)] != nullptr; }
    RandomSource& random() { return m_random; }

private:
    // Panels get chrome more often under a theme drawn with LCARS chrome.
    static constexpr double panelChromeOddsLCARS = 0.55;
    static constexpr double panelChromeOddsOther = 0.28;
    bool drawPanelChrome();
    // The start theme's draw without storing it.
    static ThemeKind drawStartTheme(SettingsStore& settings, const std::string& defaultsKey, RandomSource& random);
    void refreshEffects();
    std::uint64_t backgroundKey(const gfx::Rect& rect) const;
    void drawWhole(gfx::Canvas& canvas, const gfx::Rect& rect);
    void drawBackground(gfx::Canvas& canvas, const gfx::Rect& rect);
    void drawDamaged(gfx::Canvas& canvas, const gfx::Rect& rect);
    void drawPanel(gfx::Canvas& canvas, const PanelSlot& slot);
    void drawTop(gfx::Canvas& canvas);
    // The slot's fill is part of the cached background this frame.
    bool fillPrepainted(const PanelSlot& slot) const;

    RandomSource& m_random;
    SettingsStore& m_settings;
    EngineObserver* m_observer;

    ThemePalette m_theme;
    std::vector<PanelSlot> m_slots;
    std::array<std::unique_ptr<WidgetRendering>, widgetKindCount> m_widgetByKind;
    ScenarioDirector m_director;
    const bool m_isPreview;
    double m_time = 0; // seconds
    double m_sessionElapsed = 0; // seconds
    double m_layoutElapsed = 0; // seconds
    double m_nextLayoutIn = 0; // seconds
    std::uint64_t m_layoutSeed = 0;
    double m_lastThemeChange = 0; // seconds of sessionElapsed
    const double m_themeMinInterval = 1800; // seconds
    gfx::Rect m_bounds;
    bool m_showPanelChrome = false;
    TerminalChromeStyle m_terminalChrome = TerminalChromeStyle::filled;
    std::optional<WidgetKind> m_warningHostKind;
    bool m_wasInScenario = false;
    bool m_hasTicked = false;
    const std::string m_defaultsKey = defaultsKeyValue;

    ScenarioEffects m_effects;
    WallPainter m_wall;
    bool m_damageTracking = false;
    WallDamage m_damage;
    PanelPlayer m_player;
    FrameDamage m_frameDamage;
    std::vector<gfx::Rect> m_topInk; // kept to spare an allocation a frame
    std::vector<gfx::Rect> m_topBoxes;
    gfx::Path m_repaintPath;
};

} // namespace glimmer
