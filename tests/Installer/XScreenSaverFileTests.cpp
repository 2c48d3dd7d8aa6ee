/*
 * Checks how an entry is built, merged into the text of a screensaver settings file, and written
 * to disk. A table of before and after texts drives withEntry, and each accepted result is fed
 * back in twice: once with the same entry, which must change nothing, and once with a moved path,
 * which must change only that path. Texts that cannot be edited with confidence must give no
 * result and an exact reason. The remaining tests cover the shell quoting in entryFor and what
 * install does with links, file modes, folders and refused files.
 */
#include "Installer/XScreenSaverFile.hpp"
#include "TestSupport.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace glimmer::installer;
using namespace glimmer::installer::test;

namespace {

// The quoted name, two spaces and the path. This is the part withEntry rewrites when it finds an
// older entry; the flags after it are kept, as in userFlagsKept, where "--theme phosphor --fps"
// survives.
const std::string head = "\"Glimmerdeck\"  /home/u/.local/libexec/glimmerdeck/glimmerdeck";
const std::string entry = head + " --root";
// A newly added entry is indented by four tabs. An entry updated in place keeps its own indent, so
// those cases use head or entry instead.
const std::string line = "\t\t\t\t" + entry;

// As the settings app writes the file: settings, the list with every entry
// ended by "\n\", a blank line closing it, more settings after.
const std::string settingsAppHeader = "# XScreenSaver Preferences File\n"
                                      "# Written by xscreensaver-settings 6.06 for u on Tue Dec 15 21:03:11 2026.\n"
                                      "# https://www.jwz.org/xscreensaver/\n"
                                      "\n"
                                      "timeout:\t0:10:00\n"
                                      "mode:\t\tone\n"
                                      "selected:\t2\n"
                                      "ignoreUninstalledPrograms:False\n"
                                      "\n"
                                      "programs:\t\t\t\t\t\t\t\t      \\\n"
                                      "\t\t\t\tmaze -root\t\t\t\t    \\n\\\n"
                                      "  GL: \t\t\t\tsuperquadrics -root\t\t\t    \\n\\\n"
                                      "- \t\t\t\t\"Qix (solid)\" qix -root -solid -segments 100 \\n\\\n";
// The header ends in a backslash and a newline, so the first newline here is the empty continued
// line that closes the list. A new entry has to go exactly between header and footer: any later
// and it would fall outside the list.
const std::string settingsAppFooter = "\n\npointerHysteresis:\t10\nauthWarningSlack:\t20\n";

// One row of the table. When after is set, problem stays empty, and the test checks that too.
struct EditCase {
    const char* name;
    // No value means there is no settings file, which is a different input from an empty file,
    // though both give the same new list.
    std::optional<std::string> before;
    std::optional<std::string> after; // nothing: the file cannot be read with confidence
    std::string problem = {}; // what the user is told when it cannot
};

// In these literals "\\n\\\n" is a backslash and the letter n, which end an entry, then a
// backslash and a real newline, which continue the list on the next line. The added entry takes
// over the ending of the list it joins: in lastEntryEndsWithoutContinuation qix gains the
// continuation and the new last line ends without one. An older entry is updated where it stands,
// keeping a leading dash or a visual such as "default:". A different name, "Glimmerdeck (lcars)",
// or program, glimmerdeck-clock, is not taken for ours. The nulByte row passes the length 13 (11 +
// 1 + 1) because the text would otherwise stop at the NUL.
const EditCase editCases[] = {
    { "noFile", std::nullopt, "programs:\t\\\n" + line + " \\n\\\n\n" },
    { "emptyFile", "", "programs:\t\\\n" + line + " \\n\\\n\n" },
    { "settingsAppFile", settingsAppHeader + settingsAppFooter,
        settingsAppHeader + line + " \\n\\\n" + settingsAppFooter },
    { "lastEntryEndsWithoutContinuation", "programs:\t\\\n\t\tmaze -root \\n\\\n\t\tqix -root \\n\nlock:\tTrue\n",
        "programs:\t\\\n\t\tmaze -root \\n\\\n\t\tqix -root \\n\\\n" + line + " \\n\nlock:\tTrue\n" },
    { "lastEntryUnterminated", "lock: True\nprograms: maze -root",
        "lock: True\nprograms: maze -root\\n\\\n" + line + " \\n" },
    { "unterminatedBeforeBlankLine", "programs: maze -root \\\n\nlock: True\n",
        "programs: maze -root \\\n\\n\\\n" + line + " \\n\nlock: True\n" },
    { "endsInAContinuation", "lock: True\nmode: one \\\n",
        "lock: True\nmode: one \\\n\nprograms:\t\\\n" + line + " \\n\\\n\n" },
    { "emptyList", "programs:\nmode: one\n", "programs:\\\n" + line + " \\n\nmode: one\n" },
    { "noProgramsNoTrailingNewline", "mode:\tone\nselected:\t0",
        "mode:\tone\nselected:\t0\nprograms:\t\\\n" + line + " \\n\\\n\n" },
    { "disabledEntryWithOldPath",
        "programs:\t\\\n\t\tmaze -root \\n\\\n-\t\t\t\t\"Glimmerdeck\"  /opt/old/glimmerdeck --root\t\\n\\\n"
        "\t\tqix -root \\n\\\n\n",
        "programs:\t\\\n\t\tmaze -root \\n\\\n-\t\t\t\t" + entry + "\t\\n\\\n\t\tqix -root \\n\\\n\n" },
    { "unnamedOldPathWithVisual",
        "programs: \\\n  default: /usr/local/bin/glimmerdeck -root   \\n\\\n  maze -root \\n\n",
        "programs: \\\n  default: " + head + " -root   \\n\\\n  maze -root \\n\n" },
    { "entrySpanningAContinuation",
        "programs: \\\n  \"Glimmerdeck\" /old/glimmerdeck \\\n     --root \\n\\\n  maze -root \\n\n",
        "programs: \\\n  " + head + " \\\n     --root \\n\\\n  maze -root \\n\n" },
    { "userFlagsKept", "programs: \\\n  \"Glimmerdeck\"  /opt/old/glimmerdeck --root --theme phosphor --fps \\n\n",
        "programs: \\\n  " + head + " --root --theme phosphor --fps \\n\n" },
    { "quotedOldPathWithSpaces",
        "programs: \\\n  \"Glimmerdeck\"  '/home/Ann Lee/it'\\''s/glimmerdeck' --root --scale 2 \\n\n",
        "programs: \\\n  " + head + " --root --scale 2 \\n\n" },
    { "loneDashEntry", "programs: \\\n  - \\n\\\n  maze -root \\n\n",
        "programs: \\\n  - \\n\\\n  maze -root \\n\\\n" + line + " \\n\n" },
    { "commentsAndOtherHacks",
        "# my settings\n! old style comment with programs: in it\nprograms: \\\n"
        "  \"Glimmerdeck (lcars)\" glimmerdeck --root --theme lcars \\n\\\n"
        "  glimmerdeck-clock -root \\n\\\n  xmountains -root \\\\n \\n\\\n\n# end\n",
        "# my settings\n! old style comment with programs: in it\nprograms: \\\n"
        "  \"Glimmerdeck (lcars)\" glimmerdeck --root --theme lcars \\n\\\n"
        "  glimmerdeck-clock -root \\n\\\n  xmountains -root \\\\n \\n\\\n"
            + line + " \\n\\\n\n# end\n" },
    { "twoProgramsResources", "programs: maze -root \\n\nprograms: qix -root \\n\n", std::nullopt,
        "it sets \u201cprograms\u201d twice (line 1 and line 2)" },
    { "aliasedProgramsResource", "lock: True\n*programs: maze -root \\n\n", std::nullopt,
        "line 2 sets \u201c*programs\u201d, which may override the list" },
    { "qualifiedProgramsResource", "xscreensaver.programs: maze -root \\n\n", std::nullopt,
        "line 1 sets \u201cxscreensaver.programs\u201d, which may override the list" },
    { "windowsLineEnds", "programs: \\\r\n  maze -root \\n\r\n", std::nullopt, "it has Windows line endings (CR LF)" },
    { "backslashAtEndOfFile", "programs: \\\n  maze -root \\n\\", std::nullopt,
        "its last line ends in a backslash that continues into nothing" },
    { "commentThatSeemsToContinue", "lock: True\n# \\\nprograms: maze -root \\n\n", std::nullopt,
        "line 2 is a comment that ends in a backslash" },
    { "unclosedName", "programs: \\\n  maze -root \\n\\\n  \"Maze maze -root \\n\n", std::nullopt,
        "line 3 has an entry with an unclosed quote" },
    { "unclosedQuoteInProgram", "programs: \\\n  'maze -root \\n\n", std::nullopt,
        "line 2 has an entry with an unclosed quote" },
    { "nulByte", std::string("lock: True\n\0\n", 13), std::nullopt, "it contains NUL bytes" },
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failure messages
// instead of the contents of the struct.
void PrintTo(const EditCase& c, std::ostream* out) { *out << c.name; }

class XScreenSaverEdit : public testing::TestWithParam<EditCase> { };

} // namespace

// Runs each row through withEntry up to three times: the edit itself, the same edit repeated, and
// a move to another path.
TEST_P(XScreenSaverEdit, KeepsEveryOtherByteAndOneEntry)
{
    const EditCase& c = GetParam();
    std::string problem;
    auto after = XScreenSaverFile::withEntry(c.before, entry, &problem);
    // Fatal on a mismatch, because the lines below dereference both optionals once after holds a
    // value.
    ASSERT_EQ(after.has_value(), c.after.has_value());
    // Checked before the early return, so a refusal must give its exact wording and a success must
    // leave the text empty.
    EXPECT_EQ(problem, c.problem);
    if (!after)
        return;
    EXPECT_EQ(*after, *c.after);
    // Installing again changes nothing and adds nothing.
    EXPECT_EQ(XScreenSaverFile::withEntry(after, entry), after);
    // A new location replaces the old one in place.
    std::string movedHead = "\"Glimmerdeck\"  /srv/home/u/.local/libexec/glimmerdeck/glimmerdeck";
    // Starts from the edited text, so the entry to be moved is already in the list whichever row
    // is running.
    auto relocated = XScreenSaverFile::withEntry(after, movedHead + " --root");
    ASSERT_TRUE(relocated);
    std::string expected = *after;
    // Each accepted row has head in its result, so find succeeds. Only that stretch is swapped, so
    // the comparison also shows that indent, flags and line ends around it survive the move.
    expected.replace(expected.find(head), head.size(), movedHead);
    EXPECT_EQ(*relocated, expected);
}

// The case name becomes the end of the test name, so names in the table must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(RealWorldFiles, XScreenSaverEdit, testing::ValuesIn(editCases),
    [](const testing::TestParamInfo<EditCase>& p) { return std::string(p.param.name); });

TEST(XScreenSaverEntry, QuotesPathsForTheShellAndRefusesWhatCannotBeWritten)
{
    // A path of plain characters is written without quotes, which keeps it equal to the entry used
    // by the table.
    EXPECT_EQ(XScreenSaverFile::entryFor("/home/u/.local/libexec/glimmerdeck/glimmerdeck"), entry);
    // Inside single quotes a quote cannot be escaped, so it is written as four characters: close,
    // backslash, quote, reopen. The path part it's becomes it'\''s.
    EXPECT_EQ(XScreenSaverFile::entryFor("/home/Ann Lee/it's/glimmerdeck"),
        "\"Glimmerdeck\"  '/home/Ann Lee/it'\\''s/glimmerdeck' --root");
    // Single quotes keep the shell from running the $(...) part, so it stays a literal folder
    // name.
    EXPECT_EQ(XScreenSaverFile::entryFor("/home/$(reboot)/glimmerdeck"),
        "\"Glimmerdeck\"  '/home/$(reboot)/glimmerdeck' --root");
    EXPECT_FALSE(XScreenSaverFile::entryFor("relative/glimmerdeck"));
    // Backslashes and newlines have a meaning of their own in the settings file, where they end
    // and continue entries, so a path holding either gives no entry.
    EXPECT_FALSE(XScreenSaverFile::entryFor("/home/a\\b/glimmerdeck"));
    EXPECT_FALSE(XScreenSaverFile::entryFor("/home/a\nb/glimmerdeck"));
}

TEST(XScreenSaverFileOnDisk, KeepsModeAndLinksAndLeavesUnreadableFilesAlone)
{
    TempDir dir;
    // A settings file kept in a dotfiles folder and linked into the home.
    auto real = dir.path() / "dotfiles" / "xscreensaver";
    writeFile(real, "lock: True\n");
    // An unusual, owner-only mode, so that a rewrite with default permissions would show up in the
    // mode check below.
    chmod(real.c_str(), 0600);
    auto link = dir.path() / ".xscreensaver";
    std::filesystem::create_symlink(real, link);
    // Installing through the link must change the file it points to. Replacing the link itself
    // would leave the dotfiles copy without the entry.
    ASSERT_TRUE(XScreenSaverFile::install(link, entry));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(readFile(real), "lock: True\nprograms:\t\\\n" + line + " \\n\\\n\n");
    struct stat st { };
    ASSERT_EQ(stat(real.c_str(), &st), 0);
    // The mask drops the file type bits and keeps the permission bits together with setuid, setgid
    // and sticky.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    // The folder of the real file is the one counted, and it must hold just that file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(real.parent_path()), {}), 1)
        << "no temporary file is left behind";

    auto unparseable = dir.path() / "bad";
    // Two programs lines, the same conflict as in twoProgramsResources, here to show that a
    // refusal leaves the bytes on disk alone.
    const std::string bad = "programs: a \\n\nprograms: b \\n\n";
    writeFile(unparseable, bad);
    EXPECT_FALSE(XScreenSaverFile::install(unparseable, entry));
    EXPECT_EQ(readFile(unparseable), bad);

    auto folder = dir.path() / "folder";
    std::filesystem::create_directory(folder);
    EXPECT_FALSE(XScreenSaverFile::install(folder, entry));
    // The folder nowhere does not exist, so the link leads to nothing and install has to report
    // failure.
    std::filesystem::create_symlink(dir.path() / "nowhere" / "file", dir.path() / "broken");
    EXPECT_FALSE(XScreenSaverFile::install(dir.path() / "broken", entry));
}
