// The saver's command line from arbitrary words (NUL-separated). Every line
// is either refused with a message or gives options inside the bounds the
// headless runs rely on.
#include "App/Options.hpp"
#include "FuzzCheck.hpp"

#include <cstdint>
#include <string>
#include <vector>

using namespace glimmer;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> args;
    std::string word;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.push_back(word);
            word.clear();
        } else {
            word.push_back(static_cast<char>(data[i]));
        }
    }
    // Bytes after the last NUL still make a word, and empty input gives one empty word, so the
    // parser is never handed an empty list. A final NUL adds nothing: "a\0" gives one word, while
    // "a\0\0" gives "a" and an empty one.
    if (!word.empty() || args.empty())
        args.push_back(word);

    ParseResult parsed = parseOptions(args);
    if (!parsed.error.empty())
        return 0;
    const Options& o = parsed.options;
    if (o.width || o.height) {
        // A size comes as a pair: one side alone breaks the rule, and the next check dereferences
        // both.
        FUZZ_CHECK(o.width && o.height);
        FUZZ_CHECK(*o.width >= 1 && *o.height >= 1 && *o.width <= maxSide && *o.height <= maxSide);
        // Widened before multiplying, so the product is formed as a long.
        FUZZ_CHECK(static_cast<long>(*o.width) * *o.height <= maxArea);
    }
    if (o.at)
        FUZZ_CHECK(*o.at >= 0 && *o.at <= maxSnapshotTime);
    if (o.duration)
        FUZZ_CHECK(*o.duration >= 0 && *o.duration <= maxRunDuration);
    if (o.scale)
        FUZZ_CHECK(*o.scale >= 0.25 && *o.scale <= 8);
    if (o.windowId)
        FUZZ_CHECK(*o.windowId > 0 && *o.windowId <= 0xFFFFFFFFu);
    if (o.mode == RunMode::snapshot)
        FUZZ_CHECK(!o.snapshotPath.empty());
    return 0;
}
