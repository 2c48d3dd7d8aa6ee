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

    void setProblem(std::string* problem, std::string text)
    {
        if (problem)
            *problem = std::move(text);
    }

    std::string lineAt(std::string_view s, std::size_t offset)
    {
        return "line " + std::to_string(1 + std::count(s.begin(), s.begin() + std::min(offset, s.size()), '\n'));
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
    std::optional<std::vector<LogicalLine>> splitLines(std::string_view s, std::string* problem)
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
                if (lf == std::string_view::npos) {
                    setProblem(problem, "its last line ends in a backslash that continues into nothing");
                    return std::nullopt;
                }
                if (p == line.begin && isComment(s.substr(p, stop - p))) {
                    setProblem(problem, lineAt(s, p) + " is a comment that ends in a backslash");
                    return std::nullopt;
                }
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
        std::size_t replaceBegin = 0; // raw offsets of the name and the command's first word
        std::size_t replaceEnd = 0;
    };

    // One shell word from `j`: quotes and backslashes are taken away in
    // `word`. Returns where the word ends, or npos for an unclosed quote.
    std::size_t scanWord(std::string_view text, std::size_t j, std::string& word)
    {
        while (j < text.size() && !isBlankChar(text[j])) {
            char c = text[j];
            if (c == '\'') {
                auto close = text.find('\'', j + 1);
                if (close == std::string_view::npos)
                    return std::string_view::npos;
                word.append(text.substr(j + 1, close - j - 1));
                j = close + 1;
            } else if (c == '"') {
                for (++j; j < text.size() && text[j] != '"'; ++j) {
                    if (text[j] == '\\' && j + 1 < text.size())
                        ++j;
                    word.push_back(text[j]);
                }
                if (j >= text.size())
                    return std::string_view::npos;
                ++j;
            } else if (c == '\\' && j + 1 < text.size()) {
                word.push_back(text[j + 1]);
                j += 2;
            } else {
                word.push_back(c);
                ++j;
            }
        }
        return j;
    }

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
        auto skipSpace = [&](std::size_t j) {
            while (j < text.size() && isBlankChar(text[j]))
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
            && (k + 1 == text.size() || isBlankChar(text[k + 1]) || text[k + 1] == '"'))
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
        // Only the command's first word (the program) is ours to replace:
        // flags after it are the user's.
        std::string word;
        std::size_t wordEnd = scanWord(text, j, word);
        if (wordEnd == std::string_view::npos)
            return std::nullopt;
        if (wordEnd > j)
            lastContent = wordEnd - 1;
        else if (!name)
            return info; // a lone "-" or visual: no program, nobody's entry

        if (name) {
            info.ours = *name == ourName;
        } else {
            auto slash = word.rfind('/');
            info.ours = (slash == std::string::npos ? std::string_view(word) : std::string_view(word).substr(slash + 1))
                == ourCommand;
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
    const std::optional<std::string>& contents, std::string_view entry, std::string* problem)
{
    if (!contents)
        return newProgramsResource(entry);
    std::string_view s = *contents;
    if (s.find('\0') != std::string_view::npos) {
        setProblem(problem, "it contains NUL bytes");
        return std::nullopt;
    }
    if (s.find('\r') != std::string_view::npos) {
        setProblem(problem, "it has Windows line endings (CR LF)");
        return std::nullopt;
    }
    auto lines = splitLines(s, problem);
    if (!lines)
        return std::nullopt;

    const LogicalLine* programs = nullptr;
    std::size_t valueBegin = 0;
    for (const auto& line : *lines) {
        std::size_t value = 0;
        std::string_view key = keyOf(s, line, value);
        if (key == "programs") {
            if (programs) {
                setProblem(problem,
                    "it sets \u201cprograms\u201d twice (" + lineAt(s, programs->begin) + " and "
                        + lineAt(s, line.begin) + ")");
                return std::nullopt;
            }
            programs = &line;
            valueBegin = value;
        } else if (auto sep = key.find_last_of(".*");
                   sep != std::string_view::npos && key.substr(sep + 1) == "programs") {
            // "*programs" or "xscreensaver.programs": which one wins is
            // not ours to guess.
            setProblem(problem,
                lineAt(s, line.begin) + " sets \u201c" + std::string(key) + "\u201d, which may override the list");
            return std::nullopt;
        }
    }

    std::string result(s);
    if (!programs) {
        if (!result.empty() && result.back() != '\n')
            result += '\n';
        // A file ending in a continuation would take our list into its
        // last line; an empty line ends that line first.
        if (!lines->empty() && lines->back().continued && lines->back().lastLineBegin == s.size())
            result += '\n';
        return result + newProgramsResource(entry);
    }

    std::vector<Segment> segments = splitEntries(s, valueBegin, programs->end);
    std::vector<EntryInfo> infos;
    for (const auto& seg : segments) {
        auto info = readEntry(s, seg);
        if (!info) {
            // Named by the line the entry's text starts on, past the
            // continuation that ends the entry before it.
            std::size_t at = seg.begin;
            while (at < seg.end
                && (isBlankChar(s[at]) || s[at] == '\n' || (s[at] == '\\' && at + 1 < seg.end && s[at + 1] == '\n')))
                ++at;
            setProblem(problem, lineAt(s, at) + " has an entry with an unclosed quote");
            return std::nullopt;
        }
        infos.push_back(*info);
    }

    // Our own entry read the same way: its name and program replace the old
    // ones, its flags go in only with a new entry.
    auto own = readEntry(entry, Segment { 0, entry.size() });
    std::string_view head = own ? entry.substr(0, own->replaceEnd) : entry;
    bool found = false;
    for (auto it = infos.rbegin(); it != infos.rend(); ++it) {
        if (!it->ours)
            continue;
        found = true;
        result.replace(it->replaceBegin, it->replaceEnd - it->replaceBegin, head);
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

bool XScreenSaverFile::install(const std::filesystem::path& file, std::string_view entry, std::string* problem)
{
    std::error_code ec;
    std::filesystem::path target = file;
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(file, ec))) {
        // A link kept in a dotfiles folder stays a link; its target is edited.
        target = std::filesystem::canonical(file, ec);
        if (ec) {
            std::error_code readEc;
            auto to = std::filesystem::read_symlink(file, readEc);
            setProblem(problem,
                "it is a link to " + (readEc ? std::string("a file") : to.string()) + ", which can\u2019t be followed ("
                    + FileUtil::describeError(ec.value()) + ")");
            return false;
        }
    }
    auto current = FileUtil::readRegularFile(target);
    if (!current.ok) {
        setProblem(problem, current.problem);
        return false;
    }
    auto updated = withEntry(current.contents, entry, problem);
    if (!updated)
        return false;
    if (current.contents == *updated)
        return true;
    return FileUtil::replaceAtomically(target, *updated, current.contents ? current.mode : 0644, problem);
}

} // namespace glimmer::installer
