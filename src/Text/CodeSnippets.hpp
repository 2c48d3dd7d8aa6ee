#pragma once

#include "Common/SharedEnums.hpp"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace glimmer {

class RandomSource;

// The short fictional listings the terminal types as a hotfix while a story
// resolves. Listings hold placeholders; the caller fills them after trimming,
// so that extension lines are filled like the rest.
namespace CodeSnippets {

    enum class Language : int {
        indentScript = 0,
        typedFunc = 1,
        braceProc = 2,
        fixedColumn = 3,
        resultFn = 4,
        errorFunc = 5,
        asyncScript = 6,
        funDecl = 7,
    };
    inline constexpr std::array allLanguages { Language::indentScript, Language::typedFunc, Language::braceProc,
        Language::fixedColumn, Language::resultFn, Language::errorFunc, Language::asyncScript, Language::funDecl };

    enum class Length : int { brief = 0, whole = 1, extended = 2 };
    inline constexpr std::array allLengths { Length::brief, Length::whole, Length::extended };

    std::string_view toString(Language l);
    std::optional<Language> languageFromString(std::string_view s);
    std::string_view toString(Length l);
    std::optional<Length> lengthFromString(std::string_view s);

    // The fixed-column and brace styles come up twice as often as the others.
    Language randomLanguage(RandomSource& random);

    // The listing for the language and the story's category; no category gets
    // the generic hotfix. An empty line is an empty string.
    std::span<const std::string_view> fullBlock(Language language, std::optional<ScenarioCategory> category);

    // The closing lines the extended length appends, an empty line first.
    std::span<const std::string_view> extensionLines(Language language);

    // brief: three to five lines, empty ones dropped; whole: unchanged;
    // extended: followed by the language's extension lines.
    std::vector<std::string> trimBlock(
        std::span<const std::string_view> block, Length length, Language language, RandomSource& random);

} // namespace CodeSnippets
} // namespace glimmer
