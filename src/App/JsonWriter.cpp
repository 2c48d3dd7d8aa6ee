/*
 * Builds JSON text by appending to the caller's string, with one flag per nesting depth deciding
 * where commas go. Names and values pass through `separate` before they are written; opening a
 * container goes one depth down and closing comes back up. Matching brackets, and names placed
 * only in objects, are up to the caller.
 */
#include "App/JsonWriter.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace glimmer {

namespace {
    double finiteOrZero(double v) { return std::isfinite(v) ? v : 0.0; }
}

JsonWriter JsonWriter::membersOf(std::string& out)
{
    JsonWriter w(out);
    w.m_depth = 1;
    return w;
}

void JsonWriter::separate()
{
    // The value after a name takes no comma and leaves the flag alone, since the name has already
    // set it.
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    bool& has = m_hasValue[static_cast<std::size_t>(m_depth)];
    if (has)
        m_out.push_back(',');
    has = true;
}

JsonWriter& JsonWriter::open(char bracket)
{
    separate();
    m_out.push_back(bracket);
    m_depth = std::min(m_depth + 1, static_cast<int>(m_hasValue.size()) - 1);
    // A sibling closed earlier may have left this flag set: in [[1],[2]] the 2 would otherwise get
    // a comma before it.
    m_hasValue[static_cast<std::size_t>(m_depth)] = false;
    return *this;
}

JsonWriter& JsonWriter::close(char bracket)
{
    m_out.push_back(bracket);
    m_depth = std::max(m_depth - 1, 0);
    return *this;
}

JsonWriter& JsonWriter::key(std::string_view name)
{
    separate();
    m_out.push_back('"');
    appendEscaped(m_out, name);
    m_out += "\":";
    m_afterKey = true;
    return *this;
}

JsonWriter& JsonWriter::members(std::string_view written)
{
    // Returns before `separate`, so an empty piece adds no stray comma.
    if (written.empty())
        return *this;
    separate();
    m_out += written;
    return *this;
}

JsonWriter& JsonWriter::string(std::string_view text)
{
    separate();
    m_out.push_back('"');
    appendEscaped(m_out, text);
    m_out.push_back('"');
    return *this;
}

JsonWriter& JsonWriter::boolean(bool value)
{
    separate();
    m_out += value ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::number(double value)
{
    separate();
    char buf[32];
    auto result = std::to_chars(buf, buf + sizeof buf, finiteOrZero(value));
    m_out.append(buf, result.ec == std::errc {} ? result.ptr : buf);
    return *this;
}

JsonWriter& JsonWriter::fixed(double value, int decimals)
{
    separate();
    // Wide enough for any double in fixed notation.
    char buf[400];
    // The longest result is 328 characters: a sign, 309 digits, the point and 17 decimals.
    int n = std::snprintf(buf, sizeof buf, "%.*f", std::clamp(decimals, 0, 17), finiteOrZero(value));
    m_out.append(buf, static_cast<std::size_t>(std::clamp(n, 0, static_cast<int>(sizeof buf) - 1)));
    return *this;
}

void JsonWriter::appendEscaped(std::string& out, std::string_view text)
{
    for (char c : text) {
        // Where char is signed, UTF-8 bytes are negative and would pass for control characters in
        // the test against 0x20.
        auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        default:
            if (u < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", u);
                out += buf;
            } else {
                out.push_back(c);
            }
        }
    }
}

} // namespace glimmer
