/*
 * Types queued log lines one at a time at a prompt and moves each finished line into a bounded
 * history. ingestLogs filters out repeats and queues the rest; update blinks the cursor, may queue
 * a code listing during a resolution beat, and then advances the typing. A line passes from the
 * queue to the current text, through a short pause, and into the history. draw works upward from
 * the prompt at the bottom, newest line first. Tone, cluster ends and prompt string are worked out
 * when a line starts, so drawing relies on startTyping having set them together.
 */
#include "Widgets/TerminalWidget.hpp"

#include "Common/RandomSource.hpp"
#include "Text/CodeSnippets.hpp"
#include "Text/FakeTelemetry.hpp"
#include "Text/Grapheme.hpp"
#include "Widgets/DrawUtil.hpp"

#include <algorithm>
#include <cmath>

namespace glimmer {

using gfx::Canvas;
using gfx::Color;
using gfx::Font;
using gfx::Point;
using gfx::Rect;

namespace {
    constexpr std::string_view promptLead = "> ";
    constexpr std::string_view titleBase = "TERMINAL";
    constexpr std::string_view titleJoin = "TERMINAL \u2014 ";

    bool contains(std::string_view text, std::string_view word) { return text.find(word) != std::string_view::npos; }

    template <typename... Words> bool containsAny(std::string_view text, Words... words)
    {
        return (contains(text, words) || ...);
    }

    template <typename... Prefixes> bool startsWithAny(std::string_view text, Prefixes... prefixes)
    {
        return (text.starts_with(prefixes) || ...);
    }

    bool isAscii(std::string_view s)
    {
        // Where char is signed, bytes from 0x80 up are negative and would pass the comparison
        // without the cast.
        return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    }

}

TerminalWidget::TerminalWidget(RandomSource& random)
    : m_random(random)
{
    // One slot more than the limit, because a finished line is added before the oldest is trimmed:
    // the list briefly holds 49.
    m_lines.reserve(maxLines + 1);
    m_lines.push_back({ "> SYSTEM_INIT", LineTone::secondary });
    m_lines.push_back({ "> MONITOR_ONLINE", LineTone::success });
}

void TerminalWidget::ingestLogs(const std::vector<std::string>& texts, UrgencyLevel urgency)
{
    for (const auto& text : texts) {
        // A text is dropped if it was the last one accepted or finished, is the newest history
        // line, is still queued, or is being typed. Older history does not count: after A and B
        // have both been typed, A is accepted again. A dropped repeat does not change the urgency
        // of the entry already queued.
        if (m_lastIngested && *m_lastIngested == text)
            continue;
        if (!m_lines.empty() && m_lines.back().text == text)
            continue;
        if (std::any_of(m_pendingQueue.begin(), m_pendingQueue.end(), [&](const auto& e) { return e.text == text; }))
            continue;
        if (m_currentTypingText && *m_currentTypingText == text)
            continue;
        m_lastIngested = text;
        m_pendingQueue.push_back({ text, urgency });
    }
}

void TerminalWidget::update(double delta, const RenderContext& context)
{
    m_blink += delta;
    if (m_blink > 0.4) {
        m_blink = 0;
        m_cursorOn = !m_cursorOn;
    }

    const auto beat = context.scenarioBeat;
    if (!beat || *beat == ScenarioBeat::clear) {
        m_didTypeForResolution = false;
    } else if (*beat == ScenarioBeat::resolution && context.effects.codeTyping) {
        bool armed = true;
        // Coming from another beat re-arms the listing even when no clear beat lay between two
        // resolutions.
        if (m_lastBeat != ScenarioBeat::resolution)
            m_didTypeForResolution = false;
        else if (m_didTypeForResolution)
            armed = false;
        // The listing waits for the story lines already queued, and comes once
        // per resolution beat.
        if (armed && !m_didTypeForResolution && m_pendingQueue.empty() && !m_currentTypingText) {
            // Queued before advanceTyping runs below, so the first line of the listing starts in
            // this same update.
            beginSubroutine(context);
            m_didTypeForResolution = true;
        }
    }
    m_lastBeat = beat;

    advanceTyping(delta);
}

void TerminalWidget::advanceTyping(double delta)
{
    // A pause above zero means the current line is fully typed. When it runs out, the line goes
    // into the history and the method returns, so the next entry starts on a later update.
    if (m_returnPauseRemaining > 0) {
        m_returnPauseRemaining -= delta;
        if (m_returnPauseRemaining > 0)
            return;
        m_returnPauseRemaining = 0;
        if (m_currentTypingText) {
            // The copy has to come before the next statement, which moves the text away.
            m_lastIngested = *m_currentTypingText;
            m_lines.push_back({ std::move(*m_currentTypingText), m_currentTone });
            trimLines();
        }
        m_currentTypingText.reset();
        m_clusterEnds.clear();
        m_typedCharCount = 0;
        m_charAccumulator = 0;
        return;
    }

    if (!m_currentTypingText) {
        if (m_pendingQueue.empty()) {
            m_typingActive = false;
            return;
        }
        PendingEntry entry = std::move(m_pendingQueue.front());
        m_pendingQueue.pop_front();
        // The entry is already off the queue, so the size passed counts only the lines waiting
        // behind it.
        startTyping(std::move(entry), m_pendingQueue.size());
    }

    // Fractions carry over between frames, so the speed does not depend on the frame rate. At 80
    // characters a second, a step of 0.02 s adds 1.6: one character is typed and 0.6 kept, and the
    // next step reaches 2.2 and types two.
    m_charAccumulator += delta * m_charsPerSecond;
    double whole = std::trunc(m_charAccumulator);
    if (!(whole > 0))
        return;
    m_charAccumulator -= whole;
    std::size_t length = m_clusterEnds.size();
    double left = static_cast<double>(length - m_typedCharCount);
    // The comparison is made in double, so after a very long step the large count is never
    // converted; the line is simply completed.
    m_typedCharCount = whole >= left ? length : m_typedCharCount + static_cast<std::size_t>(whole);
    if (m_typedCharCount == length)
        m_returnPauseRemaining = m_random.uniform(0.08, 0.16);
}

void TerminalWidget::startTyping(PendingEntry&& entry, std::size_t stillQueued)
{
    m_currentTypingText = std::move(entry.text);
    m_currentTypingUrgency = entry.urgency;
    m_typedCharCount = 0;
    m_charAccumulator = 0;
    m_typingActive = true;
    // A backlog speeds up typing, and the rate then holds for the whole line. With 7 entries
    // queued, 6 remain behind the first, which gives 143 to 209 characters a second instead of 65
    // to 95.
    double speedUp = stillQueued > 4 ? 2.2 : stillQueued > 1 ? 1.4 : 1.0;
    m_charsPerSecond = m_random.uniform(65, 95) * speedUp;

    const std::string& text = *m_currentTypingText;
    m_currentTone = toneForLine(text, m_currentTypingUrgency);
    Grapheme::clusterEnds(text, m_clusterEnds);
    // A text that brings its own > gets no second one. The lead's byte count is kept because the
    // cluster ends are offsets into the bare text, not into the prompt line.
    m_promptLead = text.starts_with('>') ? 0 : promptLead.size();
    m_promptLine.assign(promptLead.substr(0, m_promptLead));
    m_promptLine.append(text);
    m_promptAscii = isAscii(m_promptLine);
    // Without this, a new text with as many clusters as the last one would pass the size check in
    // drawPrompt and use the old widths.
    m_clusterX.clear();
}

void TerminalWidget::trimLines()
{
    if (m_lines.size() > maxLines)
        m_lines.erase(m_lines.begin(), m_lines.begin() + static_cast<std::ptrdiff_t>(m_lines.size() - maxLines));
}

void TerminalWidget::beginSubroutine(const RenderContext& context)
{
    using namespace CodeSnippets;
    Language language = randomLanguage(m_random);
    auto draw = m_random.below(10);
    // Draws 0 to 2 give a brief listing, 3 to 7 a whole one, 8 and 9 an extended one.
    Length length = draw <= 2 ? Length::brief : draw <= 7 ? Length::whole : Length::extended;
    // One parameter set for the whole listing, extension lines included.
    ScenarioParams params = FakeTelemetry::randomParams(m_random);
    ScenarioCategory category = context.scenarioCategory.value_or(ScenarioCategory::alert);
    auto listing = trimBlock(fullBlock(language, category), length, language, m_random);
    for (auto& line : listing)
        line = FakeTelemetry::fill(line, params);
    UrgencyLevel urgency = DrawUtil::panelUrgency(WidgetKind::terminal, context);

    std::string upper(toString(category));
    // Upper-cases ASCII letters only, so the result does not depend on the locale.
    std::transform(upper.begin(), upper.end(), upper.begin(),
        [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
    // These entries go straight into the queue, past the repeat checks in ingestLogs, which would
    // drop lines that occur twice in a listing, such as closing braces.
    m_pendingQueue.push_back({ "> --- hotfix / " + upper + " ---", urgency });
    // The two-space indent also sets the colour: toneForLine makes such a line secondary unless an
    // earlier rule matches.
    for (auto& line : listing)
        m_pendingQueue.push_back({ line.starts_with('>') ? std::move(line) : "  " + line, urgency });
    m_pendingQueue.push_back({ "> compile OK \u2014 subroutine applied", urgency });
}

TerminalWidget::LineTone TerminalWidget::toneForLine(std::string_view t, UrgencyLevel urgency)
{
    // Danger is tested first, so a line with both FAIL and OK is danger. Words match anywhere in
    // the text, even inside a longer word.
    if (containsAny(t, "CRITICAL", "PANIC", "BREACH", "FATAL", "FAIL", "OVERLOAD", "!!!"))
        return LineTone::danger;
    if (containsAny(t, "COMPLETE", "OK", "CLEARED", "SECURE", "PASS", "applied", "ONLINE"))
        return LineTone::success;
    if (startsWithAny(t, "def ", "func "))
        return LineTone::accent;
    // The indented SUBROUTINE has to be tested before the rule for leading spaces, which would
    // otherwise make it secondary.
    if (startsWithAny(t, "fn ", "async ", "int ", "SUBROUTINE", "      SUBROUTINE"))
        return LineTone::accent;
    if (contains(t, "hotfix"))
        return LineTone::accent;
    if (t.starts_with('>') && contains(t, "---"))
        return LineTone::accent;
    if (startsWithAny(t, "    ", "\t", "  "))
        return LineTone::secondary;
    if (containsAny(t, "return", "await ", "let ", "var ", "CALL ", "SYSTEM_INIT"))
        return LineTone::secondary;
    // Urgency matters only for lines that none of the rules above matched.
    return urgency == UrgencyLevel::critical ? LineTone::warning : LineTone::text;
}

Color TerminalWidget::toneColor(LineTone tone, const ThemePalette& theme)
{
    switch (tone) {
    case LineTone::danger:
        return theme.danger;
    case LineTone::success:
        return theme.success;
    case LineTone::accent:
        return theme.accent;
    case LineTone::secondary:
        return theme.secondary;
    case LineTone::warning:
        return theme.warning;
    case LineTone::text:
        break;
    }
    return theme.text;
}

std::string_view TerminalWidget::promptText() const
{
    if (!m_currentTypingText || m_typedCharCount == 0)
        return promptLead;
    // Cutting at a cluster end never splits a multi-byte character. For the text "ab" with one
    // character typed, the lead's 2 bytes plus 1 give "> a". The view points into m_promptLine and
    // must not be kept once another line starts.
    return std::string_view(m_promptLine).substr(0, m_promptLead + m_clusterEnds[m_typedCharCount - 1]);
}

void TerminalWidget::draw(Canvas& canvas, const Rect& in, const RenderContext& context)
{
    const Rect r = in.standardized();
    const ThemePalette& theme = context.theme;
    const UrgencyLevel urgency = DrawUtil::panelUrgency(WidgetKind::terminal, context);
    DrawUtil::drawTerminalChrome(canvas, r, context.terminalChrome, theme, urgency, context.panelFillPrepainted);

    if (context.showTitle) {
        std::string_view title = DrawUtil::involvedTitle(m_title, WidgetKind::terminal, context, titleBase, titleJoin);
        DrawUtil::drawTitle(canvas, title, r, context, theme.urgencyColor(urgency), { .inset = 10, .drop = 20 });
    }

    const Font font = Font::monospaced(context.isPreview ? 11 : 13);
    const double lineHeight = font.pointSize() + 5;
    // A panel 44 points high or less shows its chrome and title but no text.
    if (!(lineHeight > 1) || !(r.height > 44))
        return;

    gfx::CanvasStateSaver saver(canvas);
    double topInset = context.showTitle ? 30 : 14;
    canvas.clipToRect({ r.minX() + 10, r.minY() + 6, std::max(r.width - 20, 1.0), std::max(r.height - topInset, 1.0) });

    // The log above goes out before the prompt it never meets (a line's
    // pitch is the font's size and more): the prompt changes as it types,
    // and after it every line would be drawn again each frame.
    const double x = r.minX() + 10, baseY = r.minY() + 8;
    const double top = r.maxY() - (context.showTitle ? 26 : 12);
    // Counts the whole rows above the prompt. With the title shown, a 200 point panel at the
    // origin and a line height of 18 give (174 - 26) / 18 = 8.2, so 8 rows. The result is negative
    // on a low panel and must be checked before it becomes unsigned.
    double fit = std::floor((top - (baseY + lineHeight)) / lineHeight);
    std::size_t rows = fit > 0 ? static_cast<std::size_t>(fit) : 0;
    std::size_t shown = std::min(rows, m_lines.size());
    for (std::size_t k = 1; k <= shown; ++k) {
        double y = baseY + static_cast<double>(k) * lineHeight;
        if (y > top)
            break;
        const LogLine& line = m_lines[m_lines.size() - k];
        canvas.drawText(line.text, Point { x, y }, font, DrawUtil::drawColor(toneColor(line.tone, theme), &theme));
    }
    drawPrompt(canvas, { x, baseY }, font, context);
}

void TerminalWidget::drawPrompt(Canvas& canvas, Point at, const Font& font, const RenderContext& context)
{
    const ThemePalette& theme = context.theme;
    Color color = DrawUtil::drawColor(m_currentTypingText ? toneColor(m_currentTone, theme) : theme.accent, &theme);
    std::string_view shown = promptText();
    double width;
    // Idle, untyped and pure ASCII prompts are drawn and measured directly as the visible part.
    // Other texts take the route with stored cluster widths.
    if (!m_currentTypingText || m_typedCharCount == 0 || m_promptAscii) {
        canvas.drawText(shown, at, font, color);
        width = canvas.measureText(shown, font).width;
    } else {
        // Widths are measured on first use and again when the font size changes, as it does
        // between preview and full display.
        if (m_clusterX.size() != m_clusterEnds.size() || m_clusterFontSize != font.size)
            measureClusters(canvas, font);
        width = (m_promptLead > 0 ? m_promptLeadWidth : 0) + m_clusterX[m_typedCharCount - 1];
        if (m_typedCharCount == m_clusterEnds.size()) {
            canvas.drawText(m_promptLine, at, font, color);
        } else {
            // The whole line is one stable string for the text cache; the
            // clip shows its typed part.
            gfx::CanvasStateSaver saver(canvas);
            double lh = font.pointSize() + 5;
            // The right edge falls exactly at the end of the typed part: the box starts one line
            // height to the left and is that much wider. The extra room to the left, above and
            // below keeps glyphs that overhang their box from being cut.
            canvas.clipToRect({ at.x - lh, at.y - lh, width + lh, 3 * lh });
            canvas.drawText(m_promptLine, at, font, color);
        }
    }
    if (m_cursorOn)
        canvas.drawText(cursorGlyph, Point { at.x + width, at.y }, font, color);
}

void TerminalWidget::measureClusters(Canvas& canvas, const Font& font)
{
    std::string_view text = std::string_view(m_promptLine).substr(m_promptLead);
    m_clusterX.resize(m_clusterEnds.size());
    double x = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < m_clusterEnds.size(); ++i) {
        // Clusters are measured one by one and summed, so each entry is the distance from the
        // start of the text to that cluster's end. Widths of 8, 8 and 16 are stored as 8, 16 and
        // 32. The lead is kept apart, since drawPrompt adds it only when the line has one.
        x += canvas.measureText(text.substr(start, m_clusterEnds[i] - start), font).width;
        m_clusterX[i] = x;
        start = m_clusterEnds[i];
    }
    m_promptLeadWidth = canvas.measureText(promptLead, font).width;
    m_clusterFontSize = font.size;
}

} // namespace glimmer
