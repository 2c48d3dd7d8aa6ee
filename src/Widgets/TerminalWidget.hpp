#pragma once

#include "Widgets/WidgetRendering.hpp"

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace glimmer {

// The panel that makes the wall look operated: every log line waits in a
// queue, is typed out behind a blinking block cursor, pauses for the return
// key and scrolls up into a short history. While a story resolves it may type
// a hotfix listing. Each line takes a colour from its own wording.
class TerminalWidget final : public WidgetRendering {
public:
    enum class LineTone : int { danger, success, accent, secondary, warning, text };
    struct LogLine {
        std::string text;
        LineTone tone;
    };
    struct PendingEntry {
        std::string text;
        UrgencyLevel urgency;
    };

    static constexpr std::size_t maxLines = 48;
    static constexpr std::string_view cursorGlyph = "\u258C";

    explicit TerminalWidget(RandomSource& random);

    WidgetKind kind() const override { return WidgetKind::terminal; }
    void update(double delta, const RenderContext& context) override;
    void draw(gfx::Canvas& canvas, const gfx::Rect& in, const RenderContext& context) override;
    void ingestLogs(const std::vector<std::string>& texts, UrgencyLevel urgency) override;

    // The first rule that matches wins; tests are exact and case-sensitive.
    static LineTone toneForLine(std::string_view text, UrgencyLevel urgency);
    static gfx::Color toneColor(LineTone tone, const ThemePalette& theme);

    const std::vector<LogLine>& lines() const { return m_lines; }
    const std::deque<PendingEntry>& pendingQueue() const { return m_pendingQueue; }
    const std::optional<std::string>& currentTypingText() const { return m_currentTypingText; }
    const std::optional<std::string>& lastIngested() const { return m_lastIngested; }
    // In user-perceived characters.
    std::size_t typedCharCount() const { return m_typedCharCount; }
    std::size_t currentTypingLength() const { return m_clusterEnds.size(); }
    // What the prompt line shows of the text being typed, before the cursor.
    std::string_view promptText() const;
    double charAccumulator() const { return m_charAccumulator; }
    double charsPerSecond() const { return m_charsPerSecond; }
    double returnPauseRemaining() const { return m_returnPauseRemaining; }
    bool typingActive() const { return m_typingActive; }
    bool didTypeForResolution() const { return m_didTypeForResolution; }
    bool cursorOn() const { return m_cursorOn; }

private:
    void advanceTyping(double delta);
    void startTyping(PendingEntry&& entry, std::size_t stillQueued);
    void beginSubroutine(const RenderContext& context);
    void trimLines();
    void drawPrompt(gfx::Canvas& canvas, gfx::Point at, const gfx::Font& font, const RenderContext& context);
    void measureClusters(gfx::Canvas& canvas, const gfx::Font& font);

    RandomSource& m_random;

    std::vector<LogLine> m_lines;
    bool m_cursorOn = true;
    double m_blink = 0; // seconds since the last cursor toggle
    std::optional<std::string> m_lastIngested;
    std::deque<PendingEntry> m_pendingQueue;
    std::optional<std::string> m_currentTypingText;
    UrgencyLevel m_currentTypingUrgency = UrgencyLevel::nominal;
    std::size_t m_typedCharCount = 0; // grapheme clusters
    double m_charAccumulator = 0; // fractional characters owed
    double m_charsPerSecond = 75.0;
    double m_returnPauseRemaining = 0; // seconds
    bool m_typingActive = false;
    std::optional<ScenarioBeat> m_lastBeat;
    bool m_didTypeForResolution = false;

    // Derived once per typed text, so that a frame only advances counters.
    LineTone m_currentTone = LineTone::text;
    std::vector<std::size_t> m_clusterEnds; // byte end of each cluster of the text
    std::string m_promptLine; // the text as the prompt shows it in full
    std::size_t m_promptLead = 0; // bytes of "> " put before the text
    bool m_promptAscii = true;
    // Widths of the prompt's leading "> " and of each cluster end, for texts
    // that need shaping: such a line is drawn whole (one cached layout) and
    // clipped to the typed part instead of being re-shaped every frame.
    std::vector<double> m_clusterX;
    double m_clusterFontSize = 0;
    double m_promptLeadWidth = 0;
    std::string m_title; // rebuilt only when the status phrase changes
};

} // namespace glimmer
