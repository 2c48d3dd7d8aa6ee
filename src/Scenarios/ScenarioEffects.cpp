/*
 * Translates the director's current story into the levels, widget set and overlay text for one
 * frame. With no active run, compute copies the idle record; otherwise it copies the run's state,
 * sorts the category into a group and picks fixed or progress-driven levels by beat. A group
 * departs from a shared baseline only in the levels that belong to it. The record is reused
 * between frames, so each beat's branch must set all six levels and all four overlay fields, or
 * values from an earlier beat would linger.
 */
#include "Scenarios/ScenarioEffects.hpp"

#include "Scenarios/ScenarioDirector.hpp"
#include "Scenarios/ScenarioTypes.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace glimmer {

namespace {

    // Categories that disturb the same levels share a value. Before the clear beat, none (ops
    // stories) stays at the baseline of 0.72 power, 0.25 stress and 0.88 integrity.
    enum class Group { powerAlert, security, sensors, comms, none };

    using Category = std::optional<ScenarioCategory>;

    Group groupOf(Category category)
    {
        // A missing category counts as an alert, so it lands in powerAlert rather than in none.
        switch (category.value_or(ScenarioCategory::alert)) {
        case ScenarioCategory::power:
        case ScenarioCategory::alert:
            return Group::powerAlert;
        case ScenarioCategory::security:
            return Group::security;
        case ScenarioCategory::sensors:
            return Group::sensors;
        case ScenarioCategory::comms:
            return Group::comms;
        case ScenarioCategory::ops:
            break;
        }
        return Group::none;
    }

    std::string_view overlayPeakDetail(Category category)
    {
        switch (category.value_or(ScenarioCategory::alert)) {
        case ScenarioCategory::power:
            return "POWER CRITICAL \u2014 LOAD SHEDDING";
        case ScenarioCategory::security:
            return "INTRUSION ACTIVE \u2014 COUNTERMEASURES";
        case ScenarioCategory::sensors:
            return "CONTACT LOCK \u2014 TRACKING";
        case ScenarioCategory::comms:
            return "LINK DOWN \u2014 RECONNECTING";
        case ScenarioCategory::ops:
            return "OPS FAULT \u2014 CONTAINMENT";
        case ScenarioCategory::alert:
            break;
        }
        return "CRITICAL FAULT \u2014 AUTO-REPAIR ARMED";
    }

    // Each prefix ends in a space because setResolveDetail appends the number directly behind it.
    std::string_view overlayResolvePrefix(Category category)
    {
        switch (category.value_or(ScenarioCategory::alert)) {
        case ScenarioCategory::power:
            return "REROUTING PWR BUS ";
        case ScenarioCategory::security:
            return "RE-KEY / QUARANTINE ";
        case ScenarioCategory::sensors:
            return "RECALIBRATING ARRAY ";
        case ScenarioCategory::comms:
            return "REBUILDING CHANNEL ";
        case ScenarioCategory::ops:
            return "PROCEDURE ";
        case ScenarioCategory::alert:
            break;
        }
        return "PATCH APPLY ";
    }

    // Assigning into an engaged optional keeps the string's storage from frame to
    // frame.
    void setText(std::optional<std::string>& slot, std::string_view text)
    {
        // The assign below needs an existing string; dereferencing an empty optional is undefined.
        if (!slot)
            slot.emplace();
        slot->assign(text);
    }

    // Builds the text inside the slot's own string: a power story at 42 percent gives "REROUTING
    // PWR BUS 42%".
    void setResolveDetail(std::optional<std::string>& slot, Category category, int percent)
    {
        setText(slot, overlayResolvePrefix(category));
        char digits[16];
        // to_chars writes no terminator, so the append takes its end from result.ptr. A 32-bit int
        // needs at most eleven characters with its sign.
        auto result = std::to_chars(digits, digits + sizeof digits, percent);
        slot->append(digits, result.ptr);
        slot->push_back('%');
    }

} // namespace

void ScenarioEffects::compute(ScenarioEffects& out, const ScenarioDirector& director, double time)
{
    const ActiveScenario* run = director.scenario();
    if (!run) {
        // The copy also empties the category, beat and overlay texts, so nothing of the last story
        // outlives it.
        out = idle();
        return;
    }

    const ScenarioCategory category = run->definition.category;
    const bool full = run->severity == ScenarioSeverity::full;
    out.category = category;
    out.beat = run->beat;
    out.progress = run->progress;
    out.severity = run->severity;
    out.affectedBarIndex = run->affectedBarIndex;
    out.involvedKinds = involvedKindsFor(category);
    // The run's own flag is not enough: typing also needs the resolution beat and full severity.
    out.codeTyping = run->codeTyping && run->beat == ScenarioBeat::resolution && full;

    const double p = run->progress;
    // Switches every third of a second: at 0.2 s floor(0.6) is 0 and the phase is on, at 0.5 s
    // floor(1.5) is 1 and it is off.
    const bool flashPhase = static_cast<long long>(std::floor(3 * time)) % 2 == 0;
    const Group g = groupOf(category);
    // At most one of these is true, so the order of the nested conditionals below does not change
    // a result. For ops all four are false.
    const bool pa = g == Group::powerAlert, sec = g == Group::security, sen = g == Group::sensors,
               com = g == Group::comms;

    switch (run->beat) {
    case ScenarioBeat::rising:
        // The only level that depends on severity; elsewhere severity affects just the texts, the
        // typing and the overlay's visibility.
        out.powerLevel = pa ? (full ? 0.55 : 0.5) : 0.72;
        out.thermalStress = pa ? 0.5 : 0.25;
        out.integrity = sec ? 0.55 : 0.88;
        out.repairAmount = 0;
        out.alertDensity = sen ? 0.4 : 0.15;
        out.scanIntensity = sen ? 0.6 : 0.3;
        if (director.bannerText())
            setText(out.overlayTitle, *director.bannerText());
        else
            out.overlayTitle.reset();
        setText(out.overlayDetail, full ? "DIAGNOSTIC RUNNING" : "QUICK FIX");
        out.overlayVisible = true;
        out.overlayFlash = false;
        break;
    case ScenarioBeat::peak:
        out.powerLevel = pa ? 0.1 : 0.72;
        out.thermalStress = pa ? 0.95 : 0.25;
        out.integrity = sec ? 0.12 : 0.88;
        out.repairAmount = 0;
        out.alertDensity = com ? 0.7 : sen ? 0.85 : sec ? 0.9 : 0.15;
        out.scanIntensity = sen ? 1.0 : 0.3;
        // Without a banner the peak falls back to the status phrase, whereas the rising beat
        // leaves the title empty.
        setText(out.overlayTitle,
            director.bannerText() ? std::string_view(*director.bannerText())
                                  : std::string_view(director.statusPhrase()));
        setText(out.overlayDetail, overlayPeakDetail(category));
        out.overlayVisible = true;
        out.overlayFlash = flashPhase;
        break;
    case ScenarioBeat::resolution:
        // p is the share of the whole run, not of this beat, so the formulas below do not start
        // from p = 0 once earlier beats have taken time.
        if (p < lateResolutionShare) {
            // At p = 0.5 a power story reads 0.12 + 0.175 = 0.295. Just below 0.88 it nears 0.43,
            // and the late branch takes over at about 0.77, so recovery shows as a jump.
            out.powerLevel = pa ? 0.12 + 0.35 * p : 0.72;
            out.thermalStress = pa ? std::max(0.9 - 0.35 * p, 0.45) : 0.25;
            out.integrity = sec ? 0.12 + 0.35 * p : 0.88;
            out.alertDensity = sec ? std::max(0.85 - 0.3 * p, 0.45)
                : sen              ? std::max(0.8 - 0.3 * p, 0.4)
                : com              ? std::max(0.7 - 0.2 * p, 0.45)
                                   : 0.15;
            out.scanIntensity = sen ? 0.85 : 0.3;
            setText(out.overlayTitle, full ? "CRITICAL \u2014 AUTO-REPAIR" : "FIXING");
            out.overlayFlash = flashPhase;
        } else {
            out.powerLevel = pa ? 0.15 + 0.7 * p : 0.72;
            out.thermalStress = pa ? std::max(0.85 - 0.6 * p, 0.2) : 0.25;
            out.integrity = sec ? 0.2 + 0.7 * p : 0.88;
            // Comms has no term of its own here and drops straight to 0.15. A security story at p
            // = 0.9 reads 0.5 - 0.315 = 0.185.
            out.alertDensity = sec ? std::max(0.5 - 0.35 * p, 0.1) : sen ? std::max(0.6 - 0.4 * p, 0.1) : 0.15;
            out.scanIntensity = sen ? 0.55 : 0.3;
            setText(out.overlayTitle, full ? "STABILIZING" : "APPLIED");
            out.overlayFlash = false;
        }
        out.repairAmount = p;
        setResolveDetail(out.overlayDetail, category, wholePercent(p));
        out.overlayVisible = true;
        break;
    case ScenarioBeat::clear:
        // Every category ends on the same healthy levels, whatever its group did before.
        out.powerLevel = 0.78;
        out.thermalStress = 0.2;
        out.integrity = 0.92;
        out.repairAmount = 1.0;
        out.alertDensity = 0.1;
        out.scanIntensity = 0.35;
        // The explicit string_view keeps the conditional from building a temporary std::string out
        // of the banner or the literal.
        setText(out.overlayTitle, director.bannerText() ? std::string_view(*director.bannerText()) : "CLEARED");
        setText(out.overlayDetail, "SYSTEM NOMINAL");
        // Below full severity the overlay is hidden for this beat, although its texts are still
        // written.
        out.overlayVisible = full;
        out.overlayFlash = false;
        break;
    }
}

WidgetKindSet ScenarioEffects::involvedKindsFor(std::optional<ScenarioCategory> category)
{
    using K = WidgetKind;
    // These two take part in every story; the switch only adds to them.
    WidgetKindSet kinds { K::terminal, K::banner };
    auto add = [&](std::initializer_list<WidgetKind> more) {
        for (auto k : more)
            kinds.insert(k);
    };
    switch (category.value_or(ScenarioCategory::alert)) {
    case ScenarioCategory::power:
        add({ K::gauge, K::bars, K::progressLadder, K::arrays, K::waveform, K::circuitBoard });
        break;
    case ScenarioCategory::security:
        add({ K::statusGrid, K::scanMap, K::schematic, K::lcarsRail, K::letterRing, K::circuitBoard });
        break;
    case ScenarioCategory::sensors:
        add({ K::radar, K::scanMap, K::waveform });
        break;
    case ScenarioCategory::comms:
        add({ K::waveform, K::dataStream, K::bars, K::arrays, K::circuitBoard, K::bitStream, K::cascadeBars });
        break;
    case ScenarioCategory::ops:
        add({ K::arrays, K::statusGrid, K::progressLadder, K::ledGrid, K::gauge, K::circuitBoard });
        break;
    case ScenarioCategory::alert:
        add({ K::gauge, K::arrays, K::statusGrid, K::bars, K::circuitBoard });
        break;
    }
    return kinds;
}

} // namespace glimmer
