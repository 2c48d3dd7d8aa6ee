#include "Installer/XScreenSaverFile.hpp"

#include "Installer/FileUtil.hpp"

#include <algorithm>
#include <cctype>
#include <vector>

namespace glimmer::installer {

namespace {

    constexpr std::string_view ourName = "Glimmerdeck";
    constexpr std::string_view ourCommand = "glimmerdeck";
    constexpr std::string_view indent = "\t\t\t\t";

    bool isBlankChar(char c) { return c == ' ' || c == '\t'; }

    bool isBlank(std::string_view s)
    {
        return std::all_of(s.begin(), s.end(), [](char c) { return isBlankChar(c); });
    }

    bool isComment(std::string_view line)
    {
        auto first = line.find_first_not_of(" \t");
        return first != std::string_view::npos && (line[first] == '#' || line[first] == '!');
    }

    // One resource with its continuation lines. `end` is the offset of the
    // newline that ends it (or the file size).
    struct LogicalLine {
        std::size_t begin = 0;
        std::size_t end = 0;
        std::size_t firstLineEnd = 0;
        std::size_t lastLineBegin = 0;
        bool continued = false;
    };

    // A backslash right before a newline continues the line; an even run of
    // backslashes is escaped backslashes and does not.
    std::optional<std::vector<LogicalLine>> splitLines(std::string_view s)
    {
        std::vector<LogicalLine> lines;
        std::size_t i = 0;
        while (i < s.size()) {
            LogicalLine line;
            line.begin = line.lastLineBegin = i;
            std::size_t p = i;
            for (;;) {
                std::size_t lf = s.find('\n', p);
                std::size_t stop = lf == std::string_view::npos ? s.size() : lf;
                if (p == line.begin)
                    line.firstLineEnd = stop;
                std::size_t k = stop;
                while (k > p && s[k - 1] == '\\')
                    --k;
                if ((stop - k) % 2 == 0) {
                    line.end = stop;
                    i = lf == std::string_view::npos ? s.size() : lf + 1;
                    break;
                }
                // A comment that seems to continue reads differently to
                // different parsers, and a backslash at the very end
                // continues into nothing.
                if (lf == std::string_view::npos || (p == line.begin && isComment(s.substr(p, stop - p))))
                    return std::nullopt;
                line.continued = true;
                p = lf + 1;
                line.lastLineBegin = p;
            }
            lines.push_back(line);
        }
        return lines;
    }

    // The resource name of a line, or empty for comments, blank lines and
    // lines without a colon on their first line.
    std::string_view keyOf(std::string_view s, const LogicalLine& line, std::size_t& valueBegin)
    {
        std::string_view first = s.substr(line.begin, line.firstLineEnd - line.begin);
        if (isComment(first))
            return {};
        auto colon = first.find(':');
        if (colon == std::string_view::npos)
            return {};
        std::string_view key = first.substr(0, colon);
        auto from = key.find_first_not_of(" \t");
        auto to = key.find_last_not_of(" \t");
        if (from == std::string_view::npos)
            return {};
        valueBegin = line.begin + colon + 1;
        return key.substr(from, to - from + 1);
    }

    struct Segment {
        std::size_t begin;
        std::size_t end;
    };

    // Entries are separated by the two characters "\n"; other escapes and
    // continuations belong to the entry they are in.
    std::vector<Segment> splitEntries(std::string_view s, std::size_t begin, std::size_t end)
    {
        std::vector<Segment> segments;
        std::size_t start = begin;
        std::size_t i = begin;
        while (i < end) {
            if (s[i] == '\\' && i + 1 < end) {
                if (s[i + 1] == 'n') {
                    segments.push_back({ start, i });
                    start = i + 2;
                }
                i += 2;
            } else {
                ++i;
            }
        }
        segments.push_back({ start, end });
        return segments;
    }

    struct EntryInfo {
        bool blank = true;
        bool ours = false;
        std::size_t replaceBegin = 0; // raw offsets of the name and command
        std::size_t replaceEnd = 0;
    };

    // An entry reads: optional "-", optional visual ("GL:"), optional quoted
    // name, command. Continuations inside it are dropped before reading.
    std::optional<EntryInfo> readEntry(std::string_view s, const Segment& seg)
    {
        std::string text;
        std::vector<std::size_t> raw;
        for (std::size_t i = seg.begin; i < seg.end; ++i) {
            if (s[i] == '\\' && i + 1 < seg.end) {
                if (s[i + 1] != '\n') {
                    text.push_back(s[i]);
                    raw.push_back(i);
                    text.push_back(s[i + 1]);
                    raw.push_back(i + 1);
                }
                ++i;
                continue;
            }
            text.push_back(s[i]);
            raw.push_back(i);
        }
        auto isSpace = [](char c) { return c == ' ' || c == '\t'; };
        auto skipSpace = [&](std::size_t j) {
            while (j < text.size() && isSpace(text[j]))
                ++j;
            return j;
        };

        EntryInfo info;
        std::size_t j = skipSpace(0);
        if (j == text.size())
            return info;
        info.blank = false;
        if (text[j] == '-')
            j = skipSpace(j + 1);
        std::size_t k = j;
        while (
            k < text.size() && (std::isalnum(static_cast<unsigned char>(text[k])) || text[k] == '-' || text[k] == '_'))
            ++k;
        if (k > j && k < text.size() && text[k] == ':'
            && (k + 1 == text.size() || isSpace(text[k + 1]) || text[k + 1] == '"'))
            j = skipSpace(k + 1);

        std::size_t nameBegin = j;
        std::optional<std::string_view> name;
        std::size_t lastContent = j;
        if (j < text.size() && text[j] == '"') {
            auto close = text.find('"', j + 1);
            if (close == std::string::npos)
                return std::nullopt;
            name = std::string_view(text).substr(j + 1, close - j - 1);
            lastContent = close;
            j = skipSpace(close + 1);
        }
        std::size_t commandEnd = text.size();
        while (commandEnd > j && isSpace(text[commandEnd - 1]))
            --commandEnd;
        if (commandEnd > j)
            lastContent = commandEnd - 1;

        if (name) {
            info.ours = *name == ourName;
        } else {
            std::string_view word = std::string_view(text).substr(j, commandEnd - j);
            word = word.substr(0, std::min(word.find_first_of(" \t"), word.size()));
            if (word.size() >= 2 && (word.front() == '\'' || word.front() == '"') && word.back() == word.front())
                word = word.substr(1, word.size() - 2);
            auto slash = word.rfind('/');
            info.ours = (slash == std::string_view::npos ? word : word.substr(slash + 1)) == ourCommand;
        }
        info.replaceBegin = raw[nameBegin];
        info.replaceEnd = raw[lastContent] + 1;
        return info;
    }

    std::string newProgramsResource(std::string_view entry)
    {
        return "programs:\t\\\n" + std::string(indent) + std::string(entry) + " \\n\\\n\n";
    }

} // namespace

std::optional<std::string> XScreenSaverFile::entryFor(const std::filesystem::path& saver)
{
    const std::string& path = saver.native();
    if (path.empty() || path.front() != '/')
        return std::nullopt;
    bool plain = true;
    for (unsigned char c : path) {
        if (c < 0x20 || c == 0x7f || c == '\\')
            return std::nullopt;
        if (!std::isalnum(c) && std::string_view("/._-+,@%=:").find(static_cast<char>(c)) == std::string_view::npos)
            plain = false;
    }
    std::string quoted;
    if (plain) {
        quoted = path;
    } else {
        // The settings run each entry as a shell command line.
        quoted = "'";
        for (char c : path)
            quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        quoted += "'";
    }
    return "\"" + std::string(ourName) + "\"  " + quoted + " --root";
}

std::optional<std::string> XScreenSaverFile::withEntry(
    const std::optional<std::string>& contents, std::string_view entry)
{
    if (!contents)
        return newProgramsResource(entry);
    std::string_view s = *contents;
    if (s.find('\0') != std::string_view::npos || s.find('\r') != std::string_view::npos)
        return std::nullopt;
    auto lines = splitLines(s);
    if (!lines)
        return std::nullopt;

    const LogicalLine* programs = nullptr;
    std::size_t valueBegin = 0;
    for (const auto& line : *lines) {
        std::size_t value = 0;
        std::string_view key = keyOf(s, line, value);
        if (key == "programs") {
            if (programs)
                return std::nullopt;
            programs = &line;
            valueBegin = value;
        } else if (auto sep = key.find_last_of(".*");
                   sep != std::string_view::npos && key.substr(sep + 1) == "programs") {
            // "*programs" or "xscreensaver.programs": which one wins is
            // not ours to guess.
            return std::nullopt;
        }
    }

    std::string result(s);
    if (!programs) {
        if (!result.empty() && result.back() != '\n')
            result += '\n';
        return result + newProgramsResource(entry);
    }

    std::vector<Segment> segments = splitEntries(s, valueBegin, programs->end);
    std::vector<EntryInfo> infos;
    for (const auto& seg : segments) {
        auto info = readEntry(s, seg);
        if (!info)
            return std::nullopt;
        infos.push_back(*info);
    }

    bool found = false;
    for (auto it = infos.rbegin(); it != infos.rend(); ++it) {
        if (!it->ours)
            continue;
        found = true;
        result.replace(it->replaceBegin, it->replaceEnd - it->replaceBegin, entry);
    }
    if (found)
        return result;

    // Added at the end of the list, so the indices of the entries already
    // there (the "selected:" setting counts them) stay the same.
    std::string line = std::string(indent) + std::string(entry);
    if (!infos.back().blank) {
        result.insert(programs->end, "\\n\\\n" + line + " \\n");
    } else if (programs->continued
        && isBlank(s.substr(programs->lastLineBegin, programs->end - programs->lastLineBegin))) {
        result.insert(programs->lastLineBegin, line + " \\n\\\n");
    } else {
        result.insert(programs->end, "\\\n" + line + " \\n");
    }
    return result;
}

bool XScreenSaverFile::install(const std::filesystem::path& file, std::string_view entry)
{
    std::error_code ec;
    std::filesystem::path target = file;
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(file, ec))) {
        // A link kept in a dotfiles folder stays a link; its target is edited.
        target = std::filesystem::canonical(file, ec);
        if (ec)
            return false;
    }
    auto current = FileUtil::readRegularFile(target);
    if (!current.ok)
        return false;
    auto updated = withEntry(current.contents, entry);
    if (!updated)
        return false;
    if (current.contents == *updated)
        return true;
    return FileUtil::replaceAtomically(target, *updated, current.contents ? current.mode : 0644);
}

} // namespace glimmer::installer
