/*
 * Compares the settings XML in the source tree with the program's own option parser and theme
 * list, so that neither can change without the other. The XML is searched with regular
 * expressions, not parsed.
 */
#include "App/Options.hpp"
#include "Processes.hpp"

#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <sstream>

using namespace glimmer;

namespace {

std::vector<std::string> words(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

// Read once, before the tests run. A file that cannot be opened gives an empty string, which the
// first test asserts against.
const std::string xml = test::readFile(GLIMMER_SOURCE_DIR "/data/glimmerdeck.xml");

TEST(OptionDocs, EverySettingsAppArgumentIsAnOptionTheSaverUnderstands)
{
    ASSERT_FALSE(xml.empty());
    std::regex arg(R"re(\barg(-set)?="([^"]*)")re");
    int count = 0;
    // Group 2 is the text between the quotes, split at spaces as separate arguments.
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), arg); it != std::sregex_iterator(); ++it, ++count)
        EXPECT_EQ(parseOptions(words((*it)[2])).error, "") << (*it)[0];
    // A minimum count keeps the loop from passing when the pattern matches nothing.
    EXPECT_GE(count, 6);
    EXPECT_NE(xml.find(R"(<command arg="--root"/>)"), std::string::npos);
    EXPECT_NE(xml.find(R"(arg-set="--fps")"), std::string::npos);
}

TEST(OptionDocs, TheSettingsAppOffersEveryThemeAndARandomOne)
{
    std::set<std::string> offered;
    std::regex themeArg(R"re(arg-set="--theme ([A-Za-z]+)")re");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), themeArg); it != std::sregex_iterator(); ++it)
        offered.insert((*it)[1]);
    std::set<std::string> all;
    for (auto k : allThemeKinds)
        all.insert(std::string(toString(k)));
    // Comparing sets catches both a theme the XML lacks and one the program does not know.
    EXPECT_EQ(offered, all);
    EXPECT_TRUE(std::regex_search(xml, std::regex(R"re(<option id="random"[^>]*/>)re")));
    EXPECT_FALSE(std::regex_search(xml, std::regex(R"re(<option id="random"[^>]*arg-set)re")));
}

} // namespace
