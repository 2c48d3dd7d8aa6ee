#pragma once

#include "Common/FocusSet.hpp"
#include "Theme/ThemePalette.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace glimmer {

enum class RunMode { window, snapshot, benchmark, trace, printLayout, printBoard, help, version };

// One row per command-line option: the parser, the usage text and the
// screen-saver settings description are all made from this table.
// Bounds of the headless runs, so that no accepted value allocates gigabytes
// or keeps a run going for days; beyond them the line is refused.
inline constexpr double maxSnapshotTime = 3600; // seconds of engine time, --at
inline constexpr double maxRunDuration = 86400; // seconds of engine time, --duration
inline constexpr int maxSide = 16384; // points, --size
inline constexpr long maxArea = 7680L * 4320; // points, --size: an 8K screen

struct OptionSpec {
    std::string_view name; // without dashes
    std::string_view argument; // empty for a flag
    std::string_view help;
};

const std::vector<OptionSpec>& optionTable();

struct Options {
    RunMode mode = RunMode::window;
    std::string snapshotPath;
    std::optional<int> width; // points
    std::optional<int> height; // points
    std::optional<double> at; // seconds of engine time
    std::optional<double> duration; // seconds of engine time
    std::optional<ThemeKind> theme;
    std::optional<std::uint64_t> randomSeed;
    std::optional<std::uint64_t> seed;
    std::optional<std::string> story;
    bool preview = false;
    FocusSet focus; // what --print-layout lays out for
    // Where the window host draws: its own window unless told otherwise.
    bool root = false;
    std::optional<std::uint64_t> windowId;
    // Set by --window, --root and --window-id: an X11 window was named.
    bool x11Target = false;
    // The Wayland host: every output, on the compositor's top layer.
    bool wayland = false;
    std::optional<double> waylandIdle; // seconds of idle time before the wall shows
    bool fps = false;
    std::optional<double> scale; // pixels per point
    int threads = 1; // threads that may draw a busy frame
};

struct ParseResult {
    Options options;
    std::string error; // empty when the line was understood
};

ParseResult parseOptions(const std::vector<std::string>& args);
std::string usageText(std::string_view program);

// Decimal or 0x hexadecimal, the whole unsigned 64-bit range.
std::optional<std::uint64_t> parseUnsigned(std::string_view text);
std::optional<double> parseSeconds(std::string_view text);
// Comma-separated focusable kind names; an empty text is the empty set.
std::optional<FocusSet> parseFocusList(std::string_view text, std::string* badName = nullptr);
std::string focusWidgetNames();
// A points-to-pixels factor from 0.25 to 8.
std::optional<double> parseScale(std::string_view text);
// "WxH" with both sides whole numbers from 1 to `maxSide` and an area of at
// most `maxArea`.
bool parseSize(std::string_view text, int& width, int& height);

} // namespace glimmer
