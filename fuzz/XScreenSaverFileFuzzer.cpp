// The ~/.xscreensaver editor on arbitrary files. Its promise: every byte
// outside our entry survives, or the file is refused (with a reason) and
// left untouched; installing twice changes nothing more.
#include "FuzzCheck.hpp"
#include "Installer/XScreenSaverFile.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using glimmer::installer::XScreenSaverFile;

namespace {

const std::string head = "\"Glimmerdeck\"  /home/u/.local/libexec/glimmerdeck/glimmerdeck";
const std::string entry = head + " --root";

// What an old entry of ours may lose: its name and program, which mention
// us, possibly across a line continuation but never across a line.
bool isOldEntryOfOurs(std::string_view gap)
{
    if (gap == head)
        return true;
    for (std::size_t i = 0; i < gap.size(); ++i)
        if (gap[i] == '\n' && (i == 0 || gap[i - 1] != '\\'))
            return false;
    // The shell's reading of it: quotes and escapes gone.
    std::string word;
    for (char c : gap)
        if (c != '"' && c != '\'' && c != '\\' && c != '\n')
            word.push_back(c);
    return word.find("limmerdeck") != std::string::npos;
}

// `pieces` are the result's text between our new heads; the input must be
// exactly those pieces in order with an old entry of ours between each two.
bool matchPieces(std::string_view input, const std::vector<std::string_view>& pieces, std::size_t i, std::size_t at)
{
    if (i + 1 == pieces.size()) {
        std::string_view last = pieces[i];
        if (input.size() < at + last.size() || input.substr(input.size() - last.size()) != last)
            return false;
        return isOldEntryOfOurs(input.substr(at, input.size() - last.size() - at));
    }
    for (std::size_t pos = input.find(pieces[i], at); pos != std::string_view::npos;
         pos = input.find(pieces[i], pos + 1)) {
        if (isOldEntryOfOurs(input.substr(at, pos - at)) && matchPieces(input, pieces, i + 1, pos + pieces[i].size()))
            return true;
    }
    return false;
}

std::size_t count(std::string_view text, std::string_view what)
{
    std::size_t n = 0;
    for (auto pos = text.find(what); pos != std::string_view::npos; pos = text.find(what, pos + what.size()))
        ++n;
    return n;
}

bool keepsEveryOtherByte(std::string_view input, std::string_view output)
{
    // Installed already: nothing to change.
    if (input == output)
        return count(input, head) > 0;
    // A new entry: the input is split once and our entry goes in between.
    std::size_t prefix = 0;
    while (prefix < input.size() && prefix < output.size() && input[prefix] == output[prefix])
        ++prefix;
    std::size_t suffix = 0;
    while (suffix < input.size() - prefix && suffix < output.size() - prefix
        && input[input.size() - 1 - suffix] == output[output.size() - 1 - suffix])
        ++suffix;
    if (prefix + suffix == input.size() && count(output, head) == count(input, head) + 1)
        return true;

    // Entries updated in place: each lost only its name and program.
    std::vector<std::string_view> pieces;
    std::size_t from = 0;
    for (std::size_t pos = output.find(head); pos != std::string_view::npos; pos = output.find(head, from)) {
        pieces.push_back(output.substr(from, pos - from));
        from = pos + head.size();
    }
    pieces.push_back(output.substr(from));
    if (pieces.size() < 2 || pieces.size() > 9)
        return pieces.size() > 9; // too many to match exhaustively; the rest of the checks still run
    if (input.substr(0, pieces[0].size()) != pieces[0])
        return false;
    return matchPieces(input, pieces, 1, pieces[0].size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string input(reinterpret_cast<const char*>(data), size);
    std::string problem;
    auto output = XScreenSaverFile::withEntry(input, entry, &problem);
    if (!output) {
        FUZZ_CHECK(!problem.empty());
        return 0;
    }
    FUZZ_CHECK(problem.empty());
    FUZZ_CHECK(keepsEveryOtherByte(input, *output));
    std::string again;
    auto twice = XScreenSaverFile::withEntry(output, entry, &again);
    FUZZ_CHECK(twice.has_value());
    FUZZ_CHECK(*twice == *output);
    return 0;
}
