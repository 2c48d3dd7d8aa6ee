/*
 * Turns each drawing call into an Op appended to one log, keeping just enough graphics state to
 * fill it in. Colours and the transform live in m_state, which save() and restore() push and pop;
 * setting a colour logs nothing and shows only in later ops. Each op starts in make(), which
 * stamps the current transform, and the caller then adds its own fields. Clips are logged but are
 * not part of the state, so later ops are recorded in full whatever the clip.
 */
#include "Support/RecordingCanvas.hpp"

#include <algorithm>

namespace gfx {

namespace {
    std::size_t codePoints(std::string_view s)
    {
        std::size_t n = 0;
        // UTF-8 continuation bytes have 10 as their top bits, so skipping them counts each
        // character once; a three-byte arrow counts as 1.
        for (unsigned char ch : s)
            n += (ch & 0xC0) != 0x80;
        return n;
    }

    // Greedy word wrap at `maxChars` code points a line; a word longer than
    // a line is broken between characters, as the real backend does.
    std::vector<std::string> wrapLines(std::string_view text, std::size_t maxChars)
    {
        // With maxChars 4, "ab cdefgh" gives "ab", "cdef" and "gh": the second word does not fit
        // after "ab", so it starts a new line and is then cut at four. maxChars must be at least
        // 1, which the caller sees to.
        std::vector<std::string> lines;
        std::string line;
        std::size_t lineChars = 0;
        auto flush = [&] {
            lines.push_back(line);
            line.clear();
            lineChars = 0;
        };
        std::size_t i = 0;
        while (i < text.size()) {
            std::size_t end = text.find(' ', i);
            std::string_view word = text.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i);
            i = end == std::string_view::npos ? text.size() : end + 1;
            std::size_t chars = codePoints(word);
            // The 1 is the space that would join the word to the line.
            if (lineChars > 0 && lineChars + 1 + chars > maxChars)
                flush();
            if (lineChars > 0) {
                line.push_back(' ');
                ++lineChars;
            }
            for (std::size_t b = 0; b < word.size();) {
                std::size_t len = 1;
                // Takes the continuation bytes along with their lead byte, so a break never splits
                // a character.
                while (b + len < word.size() && (static_cast<unsigned char>(word[b + len]) & 0xC0) == 0x80)
                    ++len;
                if (lineChars >= maxChars)
                    flush();
                line.append(word.substr(b, len));
                ++lineChars;
                b += len;
            }
        }
        // Empty text still yields one empty line, so the result is never empty.
        if (!line.empty() || lines.empty())
            flush();
        return lines;
    }
}

RecordingCanvas::Op RecordingCanvas::make(Kind k) const
{
    // Values are given by position, so they must follow the order of Op's fields.
    Op op { k, {}, {}, {}, {}, {}, {}, TextAlign::left, 0, {}, m_state.transform };
    return op;
}

void RecordingCanvas::save()
{
    m_stack.push_back(m_state);
    m_ops.push_back(make(Kind::save));
}

void RecordingCanvas::restore()
{
    // An unmatched restore leaves the state alone but is still logged. After a matched one, the op
    // carries the transform that was brought back.
    if (!m_stack.empty()) {
        m_state = m_stack.back();
        m_stack.pop_back();
    }
    m_ops.push_back(make(Kind::restore));
}

void RecordingCanvas::translate(double dx, double dy)
{
    // The state changes before the op is made, so the op's transform already includes this move,
    // while its point keeps the raw amounts.
    m_state.transform = AffineTransform::translation(dx, dy).then(m_state.transform);
    Op op = make(Kind::translate);
    op.point = { dx, dy };
    m_ops.push_back(op);
}

void RecordingCanvas::scale(double sx, double sy)
{
    m_state.transform = AffineTransform::scaling(sx, sy).then(m_state.transform);
    Op op = make(Kind::scale);
    op.point = { sx, sy };
    m_ops.push_back(op);
}

void RecordingCanvas::concat(const AffineTransform& m)
{
    m_state.transform = m.then(m_state.transform);
    m_ops.push_back(make(Kind::concat));
}

void RecordingCanvas::fill(const Path& p)
{
    Op op = make(Kind::fill);
    op.color = m_state.fill;
    op.elements = p.elements();
    m_ops.push_back(std::move(op));
}

void RecordingCanvas::stroke(const Path& p)
{
    Op op = make(Kind::stroke);
    op.color = m_state.stroke;
    op.lineWidth = p.lineWidth();
    op.elements = p.elements();
    m_ops.push_back(std::move(op));
}

void RecordingCanvas::fillRect(const Rect& r)
{
    Op op = make(Kind::fillRect);
    op.color = m_state.fill;
    op.rect = r;
    m_ops.push_back(op);
}

void RecordingCanvas::clipToRect(const Rect& r)
{
    Op op = make(Kind::clipRect);
    op.rect = r;
    m_ops.push_back(op);
}

void RecordingCanvas::clipToPath(const Path& p)
{
    Op op = make(Kind::clipPath);
    op.elements = p.elements();
    m_ops.push_back(std::move(op));
}

void RecordingCanvas::drawText(std::string_view text, Point at, const Font& font, Color color)
{
    Op op = make(Kind::text);
    op.text = std::string(text);
    op.point = at;
    op.font = font;
    op.color = color;
    m_ops.push_back(std::move(op));
}

void RecordingCanvas::drawText(std::string_view text, const Rect& in, const Font& font, Color color, TextAlign align)
{
    Op op = make(Kind::textInRect);
    op.text = std::string(text);
    op.rect = in;
    op.font = font;
    op.color = color;
    op.align = align;
    // At least one, and bounded so odd rects and sizes stay well defined.
    auto count = [](double n) { return n >= 1 ? static_cast<std::size_t>(std::min(n, 1e6)) : std::size_t { 1 }; };
    op.lines = wrapLines(text, count(in.width / (0.6 * font.size)));
    std::size_t whole = count(in.height / (1.2 * font.size));
    if (op.lines.size() > whole)
        op.lines.resize(whole);
    m_ops.push_back(std::move(op));
}

Size RecordingCanvas::measureText(std::string_view text, const Font& font)
{
    // Uses the same advance as the wrapping above, so a string's measured width agrees with where
    // it breaks.
    return { 0.6 * font.size * static_cast<double>(codePoints(text)), 1.2 * font.size };
}

FontMetrics RecordingCanvas::metrics(const Font& font)
{
    return { 0.95 * font.size, 0.25 * font.size, 1.2 * font.size };
}

std::vector<RecordingCanvas::Op> RecordingCanvas::opsOf(Kind k) const
{
    std::vector<Op> out;
    for (const auto& op : m_ops)
        if (op.kind == k)
            out.push_back(op);
    return out;
}

std::vector<std::string> RecordingCanvas::texts() const
{
    std::vector<std::string> out;
    for (const auto& op : m_ops)
        if (op.kind == Kind::text || op.kind == Kind::textInRect)
            out.push_back(op.text);
    return out;
}

} // namespace gfx
