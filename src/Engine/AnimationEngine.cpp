/*
 * Advances the wall by a time step and paints it, either whole or only where it changed. A tick
 * runs the story director first and then follows it with the warning panel, log lines, layout,
 * theme, focus and lastly the widgets. Drawing reads that state and sends each slot to the one
 * widget of its kind. Both share the slots, theme and effects. Many choices come from one random
 * source, so moving, adding or dropping a draw changes what a seeded run does afterwards.
 */
#include "Engine/AnimationEngine.hpp"

#include "Common/Countdowns.hpp"
#include "Common/RandomSource.hpp"
#include "Common/WidgetKindTraits.hpp"
#include "Engine/SettingsStore.hpp"
#include "Layout/LayoutGenerator.hpp"
#include "Layout/SeededGenerator.hpp"
#include "Widgets/WidgetFactory.hpp"

#include <algorithm>
#include <cstring>
#include <limits>

namespace glimmer {

using gfx::Canvas;
using gfx::CanvasStateSaver;
using gfx::Color;
using gfx::Rect;

AnimationEngine::AnimationEngine(
    bool isPreview, RandomSource& random, SettingsStore& settings, EngineObserver* observer, const Overrides& overrides)
    : m_random(random)
    , m_settings(settings)
    , m_observer(observer)
    , m_director(isPreview, random)
    , m_isPreview(isPreview)
{
    // The draw gives 0 to 2^64 - 2, so adding 1 never yields 0 and never overflows. It is made
    // even when an override replaces it, so that the draws after it do not shift.
    m_layoutSeed = 1 + m_random.below(std::numeric_limits<std::uint64_t>::max());
    if (overrides.layoutSeed)
        m_layoutSeed = *overrides.layoutSeed;
    // Also drawn before the override is applied. Nothing is stored until the final theme is known,
    // so the setting names the theme that is really shown.
    ThemeKind start = drawStartTheme(m_settings, m_defaultsKey, m_random);
    if (overrides.startTheme)
        start = *overrides.startTheme;
    m_settings.setString(m_defaultsKey, toString(start));
    m_theme = ThemePalette::palette(start);
    if (m_observer)
        m_observer->themeChosen(start);
    // The preview makes no draw here, so its random sequence differs from a full run's from this
    // point on.
    m_nextLayoutIn = m_isPreview ? neverDue : m_random.uniform(ambientWaitMin, ambientWaitMax);
    m_showPanelChrome = drawPanelChrome();
}

// Draws and stores in one call, without an engine. The constructor keeps the two steps apart to
// fit an override between them.
ThemeKind AnimationEngine::pickStartTheme(SettingsStore& settings, const std::string& defaultsKey, RandomSource& random)
{
    ThemeKind pick = drawStartTheme(settings, defaultsKey, random);
    settings.setString(defaultsKey, toString(pick));
    return pick;
}

ThemeKind AnimationEngine::drawStartTheme(SettingsStore& settings, const std::string& defaultsKey, RandomSource& random)
{
    std::optional<ThemeKind> last;
    if (auto stored = settings.stringForKey(defaultsKey))
        last = themeKindFromString(*stored);
    // Leaves out the stored theme, so a start does not repeat it. With nothing stored, `last` is
    // empty, differs from each kind, and all themes are candidates.
    std::vector<ThemeKind> candidates;
    for (auto k : allThemeKinds)
        if (k != last)
            candidates.push_back(k);
    return candidates.empty() ? ThemeKind::lcars : candidates[random.below(candidates.size())];
}

UrgencyLevel AnimationEngine::scenarioUrgency() const
{
    const ActiveScenario* s = m_director.scenario();
    if (!s)
        return UrgencyLevel::nominal;
    switch (s->beat) {
    case ScenarioBeat::rising:
        return UrgencyLevel::elevated;
    case ScenarioBeat::peak:
        return UrgencyLevel::critical;
    case ScenarioBeat::resolution:
        // Index 2 is the length of the resolution beat, matching that beat's code. Once the beat
        // counts as late, urgency eases from critical to elevated before the clear beat shows
        // resolved.
        return isLateResolution(s->beatElapsed, s->definition.beatDurations[2]) ? UrgencyLevel::elevated
                                                                                : UrgencyLevel::critical;
    case ScenarioBeat::clear:
        return UrgencyLevel::resolved;
    }
    return UrgencyLevel::nominal;
}

// Moves the engine on by `delta` seconds. The director goes first so that the rest of the step
// sees the beat it has just reached; the widgets go last so that they update with this step's
// layout, theme and focus.
void AnimationEngine::tick(double delta)
{
    m_time += delta;
    m_sessionElapsed += delta;
    m_layoutElapsed += delta;

    m_director.tick(delta);

    bool inScenario = !m_director.isAmbient();
    // A story asked for before the first frame starts with the wall: the
    // first layout, made before any story could run, is remade around it
    // (nothing has been shown yet), so its banner strip and focus show.
    if (inScenario && !m_wasInScenario && !m_hasTicked && !m_bounds.isEmpty())
        regenerateLayout();
    // Set after the check above, so a wall is remade for a starting story in the first tick only.
    m_hasTicked = true;
    // Acts on the change between ambient and story, not on each tick, so the warning does not jump
    // between panels. It follows the remake above because the host is chosen from the current
    // slots.
    if (inScenario && !m_wasInScenario)
        pickWarningHost();
    else if (!inScenario && m_wasInScenario)
        m_warningHostKind.reset();
    m_wasInScenario = inScenario;

    if (auto line = m_director.ambientLogChance(delta))
        ingestLogs({ std::move(*line) });
    if (!m_director.pendingLogLines().empty())
        ingestLogs(m_director.pendingLogLines());

    // The elapsed time also grows during a story, so a wait that runs out in the middle of one is
    // acted on in the first ambient tick after it.
    if (m_director.isAmbient() && m_layoutElapsed >= m_nextLayoutIn && !m_isPreview) {
        m_layoutSeed += 42405;
        regenerateLayout();
        m_layoutElapsed = 0;
        m_nextLayoutIn = m_random.uniform(ambientWaitMin, ambientWaitMax);
    }

    // The interval must have passed since the last change and also since the session began; the
    // second test holds back the first switch whatever m_lastThemeChange starts as.
    if (!m_isPreview && m_director.isAmbient() && m_sessionElapsed - m_lastThemeChange >= m_themeMinInterval
        && m_sessionElapsed >= m_themeMinInterval) {
        switchTheme();
        m_lastThemeChange = m_sessionElapsed;
    }

    // Worked out afresh in each tick, so the highlighted panels follow the story without a new
    // layout. With no story the set is empty.
    FocusSet focus;
    if (const ActiveScenario* s = m_director.scenario())
        for (auto f : s->definition.focusWidgets)
            focus.insert(f);
    for (auto& slot : m_slots)
        slot.focused = LayoutGenerator::isFocused(slot.kind, focus);

    // Must come before the updates, because each widget's context carries m_effects.
    refreshEffects();
    for (const auto& slot : m_slots)
        widget(slot.kind).update(delta, makeContext(slot.focused, true));
}

// Tells whether the background layer already holds this slot's fill. The layer's key, its painting
// and the context given to the widget all ask here, which keeps the three in agreement.
bool AnimationEngine::fillPrepainted(const PanelSlot& slot) const
{
    if (m_warningHostKind && *m_warningHostKind == slot.kind && m_effects.overlayVisible)
        return false; // the warning box takes the panel's place
    switch (traits(slot.kind).fill) {
    case PanelFill::terminalFrame:
        return true;
    case PanelFill::none:
        return false;
    case PanelFill::panelChrome:
        break;
    }
    return m_showPanelChrome;
}

std::uint64_t AnimationEngine::backgroundKey(const Rect& rect) const
{
    // FNV-1a over everything the background's pixels depend on.
    std::uint64_t h = 0xcbf29ce484222325ull;
    // Hashes raw bytes, so pass only data without padding, such as the plain arrays below; padding
    // bytes could change the key while the picture stays the same.
    auto mix = [&h](const void* data, std::size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i)
            h = (h ^ p[i]) * 0x100000001b3ull;
    };
    const double values[] { rect.x, rect.y, rect.width, rect.height, m_bounds.x, m_bounds.y, m_bounds.width,
        m_bounds.height, m_theme.background.r, m_theme.background.g, m_theme.background.b, m_theme.background.a,
        m_theme.grid.r, m_theme.grid.g, m_theme.grid.b, m_theme.grid.a };
    mix(values, sizeof values);
    const bool flags[] { m_showPanelChrome, m_isPreview, m_theme.useLCARSChrome };
    mix(flags, sizeof flags);
    const double fill[] { m_theme.panelFill.r, m_theme.panelFill.g, m_theme.panelFill.b, m_theme.panelFill.a };
    mix(fill, sizeof fill);
    const int style = static_cast<int>(m_terminalChrome);
    mix(&style, sizeof style);
    for (const auto& slot : m_slots) {
        // A slot without a prepainted fill adds nothing. When the warning box takes over a filled
        // panel, that panel drops out of the key, so the key changes and the layer is painted
        // again without it.
        if (!fillPrepainted(slot))
            continue;
        const double frame[] { slot.frame.x, slot.frame.y, slot.frame.width, slot.frame.height };
        mix(frame, sizeof frame);
        const int kind = static_cast<int>(slot.kind);
        mix(&kind, sizeof kind);
    }
    return h | 1; // never 0, which means no layer
}

void AnimationEngine::refreshEffects() { ScenarioEffects::compute(m_effects, m_director, m_time); }

void AnimationEngine::draw(Canvas& canvas, const Rect& rect)
{
    refreshEffects();
    if (m_damageTracking)
        drawDamaged(canvas, rect);
    else
        drawWhole(canvas, rect);
}

void AnimationEngine::drawWhole(Canvas& canvas, const Rect& rect)
{
    // Nothing is compared with the last frame here, so the whole canvas is reported as changed.
    m_frameDamage.whole = true;
    m_frameDamage.rects.clear();
    drawBackground(canvas, rect);
    for (const auto& slot : m_slots)
        drawPanel(canvas, slot);
    drawTop(canvas);
}

void AnimationEngine::drawBackground(Canvas& canvas, const Rect& rect)
{
    // The fill, the grid and the panels' own fills change only with the
    // theme, the layout and the size, so the canvas may keep them as one
    // cached layer. Panels never overlap, so filling them all before any
    // panel's content gives the same picture as filling each in turn.
    if (!canvas.beginCachedLayer(backgroundKey(rect), rect))
        return;
    // Reached only when the canvas wants the layer's content; the early return above leaves no
    // layer to end.
    canvas.setFillColor(m_theme.background);
    canvas.fillRect(rect);
    drawBackgroundGrid(canvas, m_bounds);
    for (const auto& slot : m_slots)
        if (fillPrepainted(slot))
            WallPainter::drawPanelFill(canvas, slot.kind, slot.frame, m_terminalChrome, m_theme);
    canvas.endCachedLayer();
}

// Paints to the real canvas or into a recording list. While the warning covers a panel its widget
// is not drawn, but tick still updates it, so it has moved on by the time the box goes.
void AnimationEngine::drawPanel(Canvas& canvas, const PanelSlot& slot)
{
    if (m_warningHostKind && *m_warningHostKind == slot.kind && m_effects.overlayVisible)
        drawWarningInPanel(canvas, slot.frame, m_effects);
    else
        widget(slot.kind).draw(canvas, slot.frame, makeContext(slot.focused, slot.showTitle, fillPrepainted(slot)));
}

void AnimationEngine::drawTop(Canvas& canvas)
{
    if (m_director.showAlertChrome())
        m_wall.drawAlertBorder(canvas, m_bounds, wallLook());
    // Drawn only when no panel hosts the warning, so it shows in one place and not in both.
    if (!m_warningHostKind)
        drawScenarioOverlay(canvas, m_bounds, m_effects);
    // Last, so that the lines also lie over the border and the overlay.
    if (m_theme.scanlines && !m_isPreview)
        WallPainter::drawScanlines(canvas, m_bounds);
}

// Records the frame, settles it against the last one, then takes one of three ways out: paint
// nothing, repaint the changed parts, or repaint everything.
void AnimationEngine::drawDamaged(Canvas& canvas, const Rect& rect)
{
    // Every panel and the top layer are recorded first; only what differs
    // from the last frame is rasterised. Each panel starts from the same
    // colours, so its picture never depends on the panel drawn before it.
    m_damage.begin(canvas, m_slots.size());
    // Starts from the background's key and adds each slot's frame and kind, because backgroundKey
    // skips unfilled slots: a banner that moved would otherwise leave the key unchanged.
    std::uint64_t wallKey = backgroundKey(rect);
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        const PanelSlot& slot = m_slots[i];
        gfx::DrawList& list = m_damage.panel(i);
        list.setFillColor(Color::black());
        list.setStrokeColor(Color::black());
        drawPanel(list, slot);
        const double frame[] { slot.frame.x, slot.frame.y, slot.frame.width, slot.frame.height };
        for (double v : frame) {
            std::uint64_t bits;
            // Copies the bits of the double into an integer, which a pointer cast could not do
            // within the language's aliasing rules.
            std::memcpy(&bits, &v, sizeof bits);
            wallKey = (wallKey ^ bits) * 0x100000001b3ull;
        }
        wallKey = (wallKey ^ static_cast<std::uint64_t>(slot.kind)) * 0x100000001b3ull;
    }
    drawTop(m_damage.top());
    // Where the top layer blends over panels. It is played under a clip,
    // which may cross the overlay box's ink but not the alert border's, as
    // Cairo blends that stroke a step differently under a clip.
    m_topInk.clear();
    m_topBoxes.clear();
    // These tests mirror the ones in drawTop, so a change to when the border or overlay is drawn
    // has to be made in both places.
    if (m_director.showAlertChrome())
        WallPainter::alertBorderInk(m_bounds, m_topInk);
    if (!m_warningHostKind && m_effects.overlayVisible && m_effects.overlayTitle)
        m_topBoxes.push_back(WallPainter::scenarioOverlayInk(m_bounds, wallLook()));
    // Comes after all the recording, since the repaint and restore lists read below depend on the
    // complete frame.
    m_damage.settle(canvas, wallKey, m_topInk, m_topBoxes);
    m_frameDamage = m_damage.changed();

    auto restoreUnder = [&](const Rect& r) {
        // Undoes the clip when the lambda returns; otherwise each rectangle would be cut down by
        // the one before it.
        CanvasStateSaver saver(canvas);
        canvas.clipToRect(r);
        drawBackground(canvas, rect);
    };
    if (!m_damage.repaintWhole()) {
        // Leaving here relies on the canvas still holding the last frame's pixels.
        if (m_damage.repaint().empty())
            return;
        for (const auto& r : m_damage.restore())
            restoreUnder(r);
        if (m_player.play(m_damage, canvas, false, restoreUnder)) {
            CanvasStateSaver saver(canvas);
            m_repaintPath.clear();
            for (const auto& r : m_damage.repaint())
                m_repaintPath.appendRect(r);
            // The top layer is replayed only where the panels beneath were repainted; elsewhere it
            // is already on the canvas, and blending it again would darken or brighten it.
            canvas.clipToPath(m_repaintPath);
            m_damage.topPicture().replay(canvas);
            return;
        }
        // A panel repainted in part lost its picture: the canvas is
        // painted again from the background up.
    }
    drawBackground(canvas, rect);
    m_player.play(m_damage, canvas, true, restoreUnder);
    m_damage.topPicture().replay(canvas);
}

RenderContext AnimationEngine::makeContext(bool focused, bool showTitle, bool panelFillPrepainted) const
{
    const ActiveScenario* s = m_director.scenario();
    // A view of the director's text and not a copy, so a context is for use during the call it is
    // made for and should not be stored.
    std::optional<std::string_view> banner;
    if (m_director.bannerText())
        banner = *m_director.bannerText();
    // With no story the progress is 0 while beat and category are empty, so a widget can tell that
    // from a story that has just begun.
    return RenderContext {
        .time = m_time,
        .theme = m_theme,
        .urgency = scenarioUrgency(),
        .focused = focused,
        .scenarioProgress = s ? s->progress : 0,
        .bannerText = banner,
        .isPreview = m_isPreview,
        .showPanelChrome = m_showPanelChrome,
        .terminalChrome = m_terminalChrome,
        .scenarioBeat = s ? std::optional(s->beat) : std::nullopt,
        .scenarioCategory = s ? std::optional(s->definition.category) : std::nullopt,
        .statusPhrase = m_director.statusPhrase(),
        .effects = m_effects,
        .showTitle = showTitle,
        .panelFillPrepainted = panelFillPrepainted,
    };
}

// Makes a widget on first use and returns the same one afterwards, so its state carries over from
// one layout to the next. There is one per kind, so two slots of one kind would share it.
WidgetRendering& AnimationEngine::widget(WidgetKind kind)
{
    auto& w = m_widgetByKind[static_cast<int>(kind)];
    if (!w)
        w = WidgetFactory::make(kind, m_random);
    return *w;
}

// Takes a draw from the shared random source on each call and uses the current theme's odds, so
// m_theme must be set before it is called.
bool AnimationEngine::drawPanelChrome()
{
    return m_random.uniform(0, 1) < (m_theme.useLCARSChrome ? panelChromeOddsLCARS : panelChromeOddsOther);
}

// Rebuilds the wall from the current bounds, theme, story and seed. It does not change the seed,
// so callers that want a different wall move it first.
void AnimationEngine::regenerateLayout()
{
    m_showPanelChrome = drawPanelChrome();

    // The terminal style comes from the layout seed and not from the random source, so a given
    // seed keeps its style. The mask starts this generator from a value other than the raw seed
    // passed on below.
    SeededGenerator g(m_layoutSeed ^ 0x7e7e7e7e7e7e7e7eull);
    auto d = g.next(10);
    // A draw of 3 gives filled, 4 to 6 a thin border, and anything higher brackets only.
    m_terminalChrome = d <= 3 ? TerminalChromeStyle::filled
        : d <= 6              ? TerminalChromeStyle::thinBorder
                              : TerminalChromeStyle::bracketsOnly;

    FocusSet focus;
    if (const ActiveScenario* s = m_director.scenario())
        for (auto f : s->definition.focusWidgets)
            focus.insert(f);

    m_slots = LayoutGenerator::generate(m_bounds, m_theme, focus, m_isPreview, m_layoutSeed, m_random);
    // Panels are recorded by slot index, and the new wall gives those indices to other panels, so
    // the old records go with the old slots.
    m_damage.release();
    // Makes missing widgets now, in slot order. They receive the random source, so this keeps
    // their creation at a fixed point in the sequence of draws.
    for (const auto& slot : m_slots)
        widget(slot.kind);
    if (m_observer)
        m_observer->layoutMade(m_layoutSeed, m_slots);
}

void AnimationEngine::switchTheme()
{
    std::vector<ThemeKind> candidates;
    for (auto k : allThemeKinds)
        if (k != m_theme.kind)
            candidates.push_back(k);
    // Relies on there being at least one theme besides the current one.
    ThemeKind pick = candidates[m_random.below(candidates.size())];
    m_theme = ThemePalette::palette(pick);
    m_settings.setString(m_defaultsKey, toString(pick));
    if (m_observer)
        m_observer->themeChosen(pick);
    // Moves the seed so that the new theme comes with a new wall. The theme is set before this
    // because the layout and the chrome odds both depend on it.
    m_layoutSeed += 1;
    regenerateLayout();
}

void AnimationEngine::pickWarningHost() { m_warningHostKind = chooseWarningHost(m_slots, m_random); }

std::optional<WidgetKind> AnimationEngine::chooseWarningHost(const std::vector<PanelSlot>& slots, RandomSource& random)
{
    // Goes on in about 55 of 100 cases: a draw of 0.54 looks for a host, 0.55 returns none. With
    // no host, drawTop shows the warning as an overlay across the wall.
    if (random.uniform(0, 1) >= 0.55)
        return std::nullopt;
    std::vector<WidgetKind> kinds;
    for (const auto& slot : slots)
        if (traits(slot.kind).hasPanelChrome())
            kinds.push_back(slot.kind);
    if (kinds.empty())
        return std::nullopt;
    return kinds[random.below(kinds.size())];
}

// Passes lines on with the urgency of this moment. The terminal widget is made if need be, so it
// receives them even while no slot shows a terminal.
void AnimationEngine::ingestLogs(const std::vector<std::string>& lines)
{
    UrgencyLevel u = scenarioUrgency();
    if (m_observer)
        m_observer->logLines(lines, u);
    widget(WidgetKind::terminal).ingestLogs(lines, u);
}

// Built anew for each paint call, so the grid, border, warning and overlay take the theme and
// urgency that hold at that moment.
WallLook AnimationEngine::wallLook() const { return { m_theme, m_isPreview, scenarioUrgency() }; }

void AnimationEngine::drawBackgroundGrid(Canvas& canvas, const Rect& r)
{
    m_wall.drawGrid(canvas, r, wallLook(), m_showPanelChrome);
}

void AnimationEngine::drawWarningInPanel(Canvas& canvas, const Rect& r, const ScenarioEffects& effects)
{
    m_wall.drawWarningInPanel(canvas, r, effects, wallLook(), m_director.statusPhrase());
}

void AnimationEngine::drawScenarioOverlay(Canvas& canvas, const Rect& r, const ScenarioEffects& effects)
{
    m_wall.drawScenarioOverlay(canvas, r, effects, wallLook());
}

} // namespace glimmer
