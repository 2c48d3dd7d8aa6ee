/*
 * Alternates between a quiet ambient state and scripted stories, and keeps the banner, status
 * phrase, alert flag and log lines in step. Each tick drives one of the two: ambient time runs
 * until a request or the timer starts a story, which then passes through rising, peak, resolution
 * and clear before ambient time resumes. Log lines come from a shuffled pool refilled per beat,
 * and the last emitted line is remembered across both states to avoid immediate repeats. Pending
 * lines last for one tick, so they must be collected before the next.
 */
#include "Scenarios/ScenarioDirector.hpp"

#include "Common/Countdowns.hpp"
#include "Common/RandomSource.hpp"
#include "Scenarios/ScenarioCatalog.hpp"
#include "Scenarios/ScenarioNarrative.hpp"
#include "Text/FakeTelemetry.hpp"

#include <algorithm>
#include <charconv>

namespace glimmer {

namespace {

    // A beat this short or shorter is stepped over on the way in, which is how a
    // quick run goes from rising straight to resolution.
    constexpr double skippedBeatDuration = 0.05;

    // Returns a reference into the definition, so the result lives no longer than d.
    const std::vector<std::string>& catalogueLines(const ScenarioDefinition& d, ScenarioBeat beat)
    {
        switch (beat) {
        case ScenarioBeat::rising:
            return d.risingLines;
        case ScenarioBeat::peak:
            return d.peakLines;
        case ScenarioBeat::resolution:
            return d.resolutionLines;
        case ScenarioBeat::clear:
            break;
        }
        return d.clearLines;
    }

} // namespace

// The preview's first wait is fixed and takes no random draw.
ScenarioDirector::ScenarioDirector(bool isPreview, RandomSource& random)
    : m_random(random)
    , m_isPreview(isPreview)
{
    m_nextScenarioIn = isPreview ? 8 : m_random.uniform(ambientWaitMin, ambientWaitMax);
}

// A story started in this tick gets no time from it; its first beat begins to count with the next
// tick.
void ScenarioDirector::tick(double delta)
{
    m_pendingLogLines.clear();
    if (m_mode.isAmbient())
        tickAmbient(delta);
    else
        tickScenario(delta);
}

// Only stores the request, which is served by the next ambient tick, so a running story is not
// interrupted. A later request replaces an earlier one, while an unknown id leaves it in place.
bool ScenarioDirector::startStory(std::string_view id, ScenarioSeverity severity)
{
    if (!ScenarioCatalog::definition(id))
        return false;
    m_requestedID = std::string(id);
    m_requestedSeverity = severity;
    return true;
}

void ScenarioDirector::tickAmbient(double delta)
{
    m_showAlertChrome = false;
    m_bannerText.reset();
    m_statusPhrase.assign("MONITORING");
    m_ambientElapsed += delta;
    // A request wins over the timer and does not wait for it.
    if (m_requestedID) {
        // startScenario takes a view, so the text is moved into a local that outlives the reset.
        // Resetting first makes the request count once.
        std::string id = std::move(*m_requestedID);
        m_requestedID.reset();
        startScenario(id, m_requestedSeverity);
    } else if (m_ambientElapsed >= m_nextScenarioIn) {
        startScenario(pickScenarioID(), std::nullopt);
    }
}

// Prefers stories outside the recent history, then any but the last one, then any at all. The
// pointers refer to ids in the shared catalogue, which outlives this call.
std::string ScenarioDirector::pickScenarioID()
{
    const auto& all = ScenarioCatalog::all();
    std::vector<const std::string*> kept;
    for (const auto& story : all)
        if (std::find(m_recentIDs.begin(), m_recentIDs.end(), story.id) == m_recentIDs.end())
            kept.push_back(&story.id);
    if (kept.empty()) {
        for (const auto& story : all)
            if (m_recentIDs.empty() || story.id != m_recentIDs.back())
                kept.push_back(&story.id);
        // Reached when the story just played is the only one in the catalogue.
        if (kept.empty())
            for (const auto& story : all)
                kept.push_back(&story.id);
    }
    // Guards the index below, as an empty catalogue offers nothing to choose from.
    if (kept.empty())
        return {};
    return *kept[static_cast<std::size_t>(m_random.below(kept.size()))];
}

// An unknown id returns before anything changes, so the ambient timer stays due. Otherwise the run
// is built in a local and becomes the current mode only once it is complete.
void ScenarioDirector::startScenario(std::string_view id, std::optional<ScenarioSeverity> forced)
{
    const ScenarioDefinition* definition = ScenarioCatalog::definition(id);
    if (!definition)
        return;

    ActiveScenario run;
    // A copy, because the beat durations are rewritten below and the catalogue is shared.
    run.definition = *definition;
    // Unforced runs are quick with a 42% chance outside the preview; in the preview they are
    // always full.
    if (forced)
        run.severity = *forced;
    else
        run.severity = !m_isPreview && m_random.uniform(0, 1) < 0.42 ? ScenarioSeverity::quick : ScenarioSeverity::full;

    auto& durations = run.definition.beatDurations;
    if (run.severity == ScenarioSeverity::quick) {
        run.affectedBarIndex = static_cast<int>(m_random.below(affectedBarSlots));
        durations[0] = m_random.uniform(2, 3.5);
        // Zero lies under skippedBeatDuration, so advanceBeat steps over the peak. A quick run
        // thus takes between 2 + 3 + 1.5 = 6.5 and 3.5 + 5 + 2.5 = 11.
        durations[1] = 0;
        durations[2] = m_random.uniform(3, 5);
        durations[3] = m_random.uniform(1.5, 2.5);
        run.codeTyping = false;
        m_statusPhrase.assign("QUICK FIX");
        m_showAlertChrome = false;
    } else {
        run.codeTyping = m_random.uniform(0, 1) < 0.55;
        run.affectedBarIndex = static_cast<int>(m_random.below(affectedBarSlots));
        if (m_isPreview) {
            // Lets endScenario set the wait to neverDue, so the preview's timer brings up one full
            // story. Requests are still served.
            m_previewScenarioFired = true;
            durations = { 2, 3, 3, 2 };
        }
        m_statusPhrase.assign("ANOMALY");
        m_showAlertChrome = true;
    }

    // Drawn once per story and used for all its texts, so the filled-in values agree between title
    // and log lines.
    run.params = FakeTelemetry::randomParams(m_random);
    run.beat = ScenarioBeat::rising;
    run.beatElapsed = 0;
    run.progress = 0;

    // Reads the severity, beat and params of the run, so those must be set by now.
    m_unusedBeatLines = poolLines(run);
    // Forgets the last ambient line, so the opening line of the story is not held back as a
    // repeat.
    m_lastEmittedLine.reset();
    releaseLine(run);

    // Filled once here, because tickScenario shows these texts again on each tick.
    m_filledTitle = FakeTelemetry::fill(run.definition.title, run.params);
    m_filledClearBanner = FakeTelemetry::fill(run.definition.clearBanner, run.params);
    setBanner(m_filledTitle);

    m_logAccumulator = 0;
    m_nextLogIn = m_random.uniform(0.8, 1.6);

    // From here on the story is current, and the local run is moved from and must not be read.
    m_mode.scenario = std::move(run);

    m_recentIDs.emplace_back(id);
    // Drops the oldest entries from the front. The newest stays at the back, where pickScenarioID
    // looks for the last story.
    if (m_recentIDs.size() > static_cast<std::size_t>(historyLimit))
        m_recentIDs.erase(m_recentIDs.begin(), m_recentIDs.end() - historyLimit);

    m_ambientElapsed = 0;
    // Told last, so the observer sees the banner, the history and the story already in place.
    if (m_observer)
        m_observer->storyStarted(*m_mode.scenario);
}

// Needs an active story. The display is refreshed before the beat can change, so a new beat's
// banner and status appear one tick later.
void ScenarioDirector::tickScenario(double delta)
{
    ActiveScenario& run = *m_mode.scenario;
    const auto& durations = run.definition.beatDurations;
    const int b = static_cast<int>(run.beat);
    const bool quick = run.severity == ScenarioSeverity::quick;

    run.beatElapsed += delta;
    double d = durations[static_cast<std::size_t>(b)];
    // The floor of 0.01 avoids a division by zero when all durations are 0.
    double total = std::max(durations[0] + durations[1] + durations[2] + durations[3], 0.01);
    double before = 0;
    for (int i = 0; i < b; ++i)
        before += durations[static_cast<std::size_t>(i)];
    // Progress spans the whole story: with durations 2, 3, 3, 2, a time of 1.5 into the peak gives
    // (2 + 1.5) / 10 = 0.35. The cap covers a tick that overshoots the end.
    run.progress = std::min((before + run.beatElapsed) / total, 1.0);

    int pct = wholePercent(std::min(run.beatElapsed / std::max(d, 0.01), 1.0));
    // Always measured against the resolution's duration, so the result means something only in
    // that beat.
    bool late = isLateResolution(run.beatElapsed, durations[2]);

    switch (run.beat) {
    case ScenarioBeat::rising:
        m_showAlertChrome = !quick;
        setBanner(m_filledTitle);
        m_statusPhrase.assign(quick ? "QUICK FIX" : "ANOMALY");
        break;
    case ScenarioBeat::peak:
        m_showAlertChrome = !quick;
        setBanner(m_filledTitle);
        m_statusPhrase.assign("CRITICAL");
        break;
    case ScenarioBeat::resolution:
        // A full story drops its alert look once the repair is late; a quick one never shows it.
        m_showAlertChrome = !quick && !late;
        if (late) {
            setBannerPercent(quick ? "APPLIED " : "STABILIZING ", pct);
            m_statusPhrase.assign("REPAIRING");
        } else {
            setBannerPercent(quick ? "FIXING " : "CRITICAL \u2014 REPAIR ", pct);
            m_statusPhrase.assign("CRITICAL");
        }
        break;
    case ScenarioBeat::clear:
        m_showAlertChrome = false;
        setBanner(m_filledClearBanner);
        m_statusPhrase.assign("CLEARED");
        break;
    }

    // At most one line per tick comes from this timer, and time beyond the due point is discarded.
    m_logAccumulator += delta;
    if (m_logAccumulator >= m_nextLogIn) {
        m_logAccumulator = 0;
        m_nextLogIn = quick ? m_random.uniform(1.8, 3.5) : m_random.uniform(1.4, 3.2);
        if (m_unusedBeatLines.empty())
            m_unusedBeatLines = poolLines(run);
        releaseLine(run);
    }

    // Must stay last: advanceBeat may end the story, which destroys run and the durations it
    // refers to.
    if (run.beatElapsed >= d)
        advanceBeat(run);
}

// Moves to the next beat long enough to be seen, or ends the story. From clear, next becomes 4,
// which has to map to no beat for the story to end.
void ScenarioDirector::advanceBeat(ActiveScenario& run)
{
    int next = static_cast<int>(run.beat) + 1;
    while (next <= 3 && run.definition.beatDurations[static_cast<std::size_t>(next)] <= skippedBeatDuration)
        ++next;
    std::optional<ScenarioBeat> beat = scenarioBeatFromCode(next);
    if (!beat) {
        endScenario();
        return;
    }
    // Set before poolLines, which picks its texts by the current beat. Time beyond the old beat's
    // end is not carried over.
    run.beat = *beat;
    run.beatElapsed = 0;
    m_logAccumulator = 0;
    m_nextLogIn = m_random.uniform(0.5, 1.2);
    m_unusedBeatLines = poolLines(run);
    if (m_observer)
        m_observer->beatChanged(*beat);
    releaseLine(run);
    // A quick story opens its resolution with two lines at once.
    if (*beat == ScenarioBeat::resolution && run.severity == ScenarioSeverity::quick)
        releaseLine(run);
}

// Destroys the active run, so references to it held by the callers are dead afterwards.
void ScenarioDirector::endScenario()
{
    m_mode.scenario.reset();
    m_showAlertChrome = false;
    m_bannerText.reset();
    m_statusPhrase.assign("MONITORING");
    m_ambientElapsed = 0;
    m_logAccumulator = 0;
    m_unusedBeatLines.clear();
    m_nextScenarioIn
        = m_isPreview && m_previewScenarioFired ? neverDue : m_random.uniform(ambientWaitMin, ambientWaitMax);
    if (m_observer)
        m_observer->storyEnded();
    // Added after any line released earlier in the same tick. Remembering it stops
    // ambientLogChance from repeating it straight away.
    if (m_lastEmittedLine != resumeLine) {
        m_pendingLogLines.emplace_back(resumeLine);
        m_lastEmittedLine = std::string(resumeLine);
    }
}

// Mixes generated lines with the first catalogue lines of the beat, at most 1 for a quick story
// and 2 for a full one, and shuffles them together. Further catalogue lines are not used.
std::vector<std::string> ScenarioDirector::poolLines(const ActiveScenario& run)
{
    const auto& own = catalogueLines(run.definition, run.beat);
    std::vector<std::string> pool;
    std::size_t ownCount;
    if (run.severity == ScenarioSeverity::quick) {
        pool = ScenarioNarrative::quickFix(run.definition.category, run.params, m_random);
        ownCount = std::min<std::size_t>(own.size(), 1);
    } else {
        pool = ScenarioNarrative::lines(run.definition.category, run.beat, run.params);
        ownCount = std::min<std::size_t>(own.size(), 2);
    }
    for (std::size_t i = 0; i < ownCount; ++i)
        pool.push_back(FakeTelemetry::fill(own[i], run.params));
    m_random.shuffle(pool);
    return pool;
}

// Takes lines from the front of the pool until one differs from the last emitted line; repeats met
// on the way are dropped for good. Returns nothing when even a fresh batch offers no different
// line.
std::optional<std::string> ScenarioDirector::popUniqueLine(const ActiveScenario& run)
{
    while (!m_unusedBeatLines.empty()) {
        std::string line = std::move(m_unusedBeatLines.front());
        m_unusedBeatLines.erase(m_unusedBeatLines.begin());
        // With no last line stored, the comparison counts as different and any line passes.
        if (line != m_lastEmittedLine) {
            m_lastEmittedLine = line;
            return line;
        }
    }
    // This batch has no catalogue lines, and what is left of it after one pick is discarded.
    std::vector<std::string> fresh = run.severity == ScenarioSeverity::quick
        ? ScenarioNarrative::quickFix(run.definition.category, run.params, m_random)
        : ScenarioNarrative::lines(run.definition.category, run.beat, run.params);
    m_random.shuffle(fresh);
    for (auto& line : fresh) {
        if (line != m_lastEmittedLine) {
            m_lastEmittedLine = line;
            // The line was copied into m_lastEmittedLine first, since the move empties the batch's
            // element.
            return std::move(line);
        }
    }
    return std::nullopt;
}

void ScenarioDirector::releaseLine(const ActiveScenario& run)
{
    if (auto line = popUniqueLine(run))
        m_pendingLogLines.push_back(std::move(*line));
}

// Assigns into the existing string where there is one, so its buffer can be reused on each tick.
void ScenarioDirector::setBanner(std::string_view text)
{
    if (!m_bannerText)
        m_bannerText.emplace();
    m_bannerText->assign(text);
}

void ScenarioDirector::setBannerPercent(std::string_view prefix, int pct)
{
    if (!m_bannerText)
        m_bannerText.emplace();
    std::string& s = *m_bannerText;
    s.assign(prefix);
    // Sixteen characters hold any 32-bit int with its sign, so the conversion cannot run out of
    // room. A prefix of "FIXING " with 42 gives "FIXING 42%".
    char digits[16];
    auto result = std::to_chars(digits, digits + sizeof digits, pct);
    s.append(digits, result.ptr);
    s.push_back('%');
}

// Hands its line straight to the caller instead of adding it to the pending lines.
std::optional<std::string> ScenarioDirector::ambientLogChance(double delta)
{
    if (!m_mode.isAmbient())
        return std::nullopt;
    // The chance grows with the time passed: a delta of 0.5 gives 6%, and a delta of 0 never
    // yields a line.
    if (!(m_random.uniform(0, 1) < 0.12 * delta))
        return std::nullopt;
    std::string line = FakeTelemetry::ambientLogLine(m_random);
    // A repeat gives up this chance rather than drawing another line.
    if (line == m_lastEmittedLine)
        return std::nullopt;
    m_lastEmittedLine = line;
    return line;
}

} // namespace glimmer
