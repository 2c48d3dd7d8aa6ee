/*
 * Turns the command line into an Options value or one error message, and builds the usage text. A
 * single table serves both: the parser looks each name up there to learn whether it takes a value,
 * then a chain of branches checks the value and stores it. The small parsers for numbers and sizes
 * accept a text only when all of it is used, and report failure with an empty optional or false,
 * which the chain turns into a message. Options that clash with each other are judged after the
 * last argument.
 */
#include "App/Options.hpp"

#include "Scenarios/ScenarioCatalog.hpp"

#include <charconv>
#include <cmath>
#include <sstream>

namespace glimmer {

// Rows hold views of string literals, and the table is built once, on the first call. A new row
// also needs its branch in `parseOptions`: a name found here but matched by no branch is accepted
// and changes nothing.
const std::vector<OptionSpec>& optionTable()
{
    static const std::vector<OptionSpec> table {
        { "snapshot", "FILE.png", "render one frame without a display and write it as a PNG" },
        { "print-layout", "", "print the wall for --seed, --size, --theme, --preview and --focus as JSON and exit" },
        { "print-board", "", "print the circuit board that --seed grows as JSON and exit" },
        { "benchmark", "", "time tick and draw of every frame without a display and print the figures as JSON" },
        { "trace", "", "run without a display and print stories, log lines, layouts and themes as JSON lines" },
        { "story", "ID", "start this catalogue story on the first frame (trace, snapshot, benchmark)" },
        { "size", "WxH",
            "the wall's size in points for headless runs (default 1920x1080; at most 16384 a side and 7680x4320 in "
            "area)" },
        { "at", "SECONDS", "engine time of the snapshot frame (default 2, at most 3600)" },
        { "duration", "SECONDS", "engine time a headless run covers (benchmark default 10, trace 600; at most 86400)" },
        { "theme", "NAME", "start on this theme: lcars, cyanHUD, phosphor or neonFUI" },
        { "random-seed", "N", "seed the random source, so a run replays exactly" },
        { "seed", "N", "the first layout seed (decimal or 0x hex)" },
        { "preview", "", "run the small, calmer preview variant" },
        { "focus", "KIND,KIND,...",
            "for --print-layout: the kinds a story focuses (waveform, bars, terminal, banner, ...)" },
        { "window", "", "draw in an X11 window of its own (the default without Wayland); q or Escape closes it" },
        { "root", "", "draw on the window in $XSCREENSAVER_WINDOW (hex or decimal), else the root window" },
        { "window-id", "ID", "draw on this existing window (decimal or 0x hex); wins over --root and --window" },
        { "wayland", "",
            "fill every Wayland output until a key, a button or pointer motion (the default when $WAYLAND_DISPLAY "
            "is set and no X11 window is named)" },
        { "wayland-idle", "SECONDS",
            "on Wayland, be the whole screen saver: show the wall after SECONDS of idle time, hide it on activity" },
        { "fps", "", "show frames per second and the share of each frame spent working" },
        { "scale", "N",
            "pixels per point (default the Wayland output's scale or Xft.dpi / 96, else 2 above 2560 pixels, else 1)" },
        { "threads", "N",
            "draw busy frames on up to N threads, 1 or 2 (default 1): shorter frames from a second core, for more "
            "CPU time and some 10 MB more memory" },
        { "help", "", "print this help and exit" },
        { "version", "", "print the version and exit" },
    };
    return table;
}

// from_chars stops at the first character that is no digit of the base, so the end check refuses
// "12px". A leading sign or space, and a value past 64 bits, come back as an error code. "0x"
// alone keeps base 10 and fails at the x.
std::optional<std::uint64_t> parseUnsigned(std::string_view text)
{
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    if (text.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (ec != std::errc {} || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Takes one name per round and drops it with its comma; a text with no comma left is the last
// name. "bars," therefore goes one more round with an empty name, looked up like any other. On
// failure `badName`, if given, receives the name that was not found.
std::optional<FocusSet> parseFocusList(std::string_view text, std::string* badName)
{
    FocusSet set;
    if (text.empty())
        return set;
    while (true) {
        auto comma = text.find(',');
        auto name = text.substr(0, comma);
        auto f = focusWidgetFromString(name);
        if (!f) {
            if (badName)
                *badName = std::string(name);
            return std::nullopt;
        }
        set.insert(*f);
        if (comma == std::string_view::npos)
            return set;
        text.remove_prefix(comma + 1);
    }
}

std::string focusWidgetNames()
{
    std::string names;
    for (auto f : allFocusWidgets) {
        if (!names.empty())
            names += ", ";
        names += toString(f);
    }
    return names;
}

std::optional<double> parseSeconds(std::string_view text)
{
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also reads "inf" and "nan" as doubles, so the finite check is needed besides the
    // sign.
    if (ec != std::errc {} || end != text.data() + text.size() || !std::isfinite(value) || value < 0)
        return std::nullopt;
    return value;
}

std::optional<double> parseScale(std::string_view text)
{
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Written as a negated range so that NaN, for which both comparisons are false, is refused.
    if (ec != std::errc {} || end != text.data() + text.size() || !(value >= 0.25 && value <= 8))
        return std::nullopt;
    return value;
}

// The first x splits the text, so the width can only be decimal: "0x10x20" splits into "0" and
// "10x20" and fails. `width` and `height` are written only on success.
bool parseSize(std::string_view text, int& width, int& height)
{
    auto x = text.find('x');
    if (x == std::string_view::npos)
        return false;
    auto w = parseUnsigned(text.substr(0, x));
    auto h = parseUnsigned(text.substr(x + 1));
    // The sides are bounded before they are multiplied, so the product stays within 2^28 and
    // cannot wrap. 16384x2025 is exactly the largest area and passes; 16384x2026 does not.
    if (!w || !h || *w < 1 || *h < 1 || *w > std::uint64_t(maxSide) || *h > std::uint64_t(maxSide)
        || *w * *h > std::uint64_t(maxArea))
        return false;
    width = static_cast<int>(*w);
    height = static_cast<int>(*h);
    return true;
}

// Reads the arguments left to right, so a later option overrides an earlier one that sets the same
// field: "--help --trace" selects the trace. Parsing goes on after --help, so a mistake further
// along is still reported.
ParseResult parseOptions(const std::vector<std::string>& args)
{
    ParseResult result;
    Options& o = result.options;
    // A result with an error keeps the options read so far, so look at `error` before using them.
    auto fail = [&](std::string message) {
        result.error = std::move(message);
        return result;
    };

    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        if (arg.size() < 2 || arg[0] != '-')
            return fail("unexpected argument '" + std::string(arg) + "'");
        std::string_view name = arg.substr(arg[1] == '-' ? 2 : 1);
        std::optional<std::string> inlineValue;
        // Splits at the first equals sign, so later ones belong to the value: "--snapshot=a=b.png"
        // gives the path "a=b.png".
        if (auto eq = name.find('='); eq != std::string_view::npos) {
            inlineValue = std::string(name.substr(eq + 1));
            name = name.substr(0, eq);
        }
        const OptionSpec* row = nullptr;
        for (const auto& s : optionTable())
            if (s.name == name)
                row = &s;
        if (!row)
            return fail("unknown option '" + std::string(arg) + "'");

        std::string value;
        if (!row->argument.empty()) {
            if (inlineValue) {
                value = *inlineValue;
            } else {
                if (i + 1 >= args.size())
                    return fail(
                        "option '--" + std::string(name) + "' needs a value (" + std::string(row->argument) + ")");
                // Takes the next argument even when it starts with a dash, and steps over it:
                // "--at --fps" reads "--fps" as the seconds and fails.
                value = args[++i];
            }
        } else if (inlineValue) {
            return fail("option '--" + std::string(name) + "' takes no value");
        }
        auto bad = [&]() { return fail("bad value '" + value + "' for --" + std::string(name)); };

        if (name == "snapshot") {
            if (value.empty())
                return bad();
            o.mode = RunMode::snapshot;
            o.snapshotPath = value;
        } else if (name == "print-layout") {
            o.mode = RunMode::printLayout;
        } else if (name == "print-board") {
            o.mode = RunMode::printBoard;
        } else if (name == "focus") {
            std::string badName;
            auto focus = parseFocusList(value, &badName);
            if (!focus)
                return fail("unknown kind '" + badName + "' in --focus (focusable kinds: " + focusWidgetNames() + ")");
            o.focus = *focus;
        } else if (name == "benchmark") {
            o.mode = RunMode::benchmark;
        } else if (name == "trace") {
            o.mode = RunMode::trace;
        } else if (name == "story") {
            if (!ScenarioCatalog::definition(value)) {
                std::string ids;
                for (const auto& story : ScenarioCatalog::all())
                    ids += (ids.empty() ? "" : ", ") + story.id;
                return fail("unknown story '" + value + "'; valid ids: " + ids);
            }
            o.story = value;
        } else if (name == "size") {
            int w, h;
            if (!parseSize(value, w, h))
                return fail("bad value '" + value + "' for --size: give WxH, at most " + std::to_string(maxSide)
                    + " a side and 7680x4320 in area");
            o.width = w;
            o.height = h;
        } else if (name == "at") {
            // The assignment comes first, so the range test reads the optional only when parsing
            // gave a number.
            if (!(o.at = parseSeconds(value)) || *o.at > maxSnapshotTime)
                return fail("bad value '" + value + "' for --at: give seconds from 0 to 3600");
        } else if (name == "duration") {
            if (!(o.duration = parseSeconds(value)) || *o.duration > maxRunDuration)
                return fail("bad value '" + value + "' for --duration: give seconds from 0 to 86400");
        } else if (name == "theme") {
            if (!(o.theme = themeKindFromString(value)))
                return fail("unknown theme '" + value + "' (lcars, cyanHUD, phosphor, neonFUI)");
        } else if (name == "random-seed") {
            if (!(o.randomSeed = parseUnsigned(value)))
                return bad();
        } else if (name == "seed") {
            if (!(o.seed = parseUnsigned(value)))
                return bad();
        } else if (name == "preview") {
            o.preview = true;
        } else if (name == "window") {
            o.mode = RunMode::window;
            // Undoes an earlier --root; an earlier --window-id stays set.
            o.root = false;
            o.x11Target = true;
        } else if (name == "root") {
            o.mode = RunMode::window;
            o.root = true;
            o.x11Target = true;
        } else if (name == "window-id") {
            // X11 ids fit in 32 bits and 0 names no window, so both are refused here.
            if (!(o.windowId = parseUnsigned(value)) || *o.windowId == 0 || *o.windowId > 0xFFFFFFFFu)
                return bad();
            o.mode = RunMode::window;
            o.x11Target = true;
        } else if (name == "wayland") {
            o.mode = RunMode::window;
            o.wayland = true;
        } else if (name == "wayland-idle") {
            // Whole milliseconds up to what the idle protocols carry.
            if (!(o.waylandIdle = parseSeconds(value)) || *o.waylandIdle < 1 || *o.waylandIdle > 1e6)
                return bad();
            // An idle time implies the Wayland host, so --wayland need not be given as well.
            o.mode = RunMode::window;
            o.wayland = true;
        } else if (name == "fps") {
            o.fps = true;
        } else if (name == "scale") {
            if (!(o.scale = parseScale(value)))
                return bad();
        } else if (name == "threads") {
            auto n = parseUnsigned(value);
            // Bounded before the cast, since a 64-bit value may not fit an int.
            if (!n || *n < 1 || *n > 2)
                return fail("bad value '" + value + "' for --threads: give 1 or 2");
            o.threads = static_cast<int>(*n);
        } else if (name == "help") {
            o.mode = RunMode::help;
        } else if (name == "version") {
            o.mode = RunMode::version;
        }
    }
    // Judged after the loop because the options come in any order. The clash counts only when the
    // final mode is the window: "--wayland --window --snapshot a.png" passes.
    if (o.wayland && o.x11Target && o.mode == RunMode::window)
        return fail("--wayland and --wayland-idle draw on Wayland outputs, not on the X11 window of --window, --root "
                    "or --window-id");
    return result;
}

std::string usageText(std::string_view program)
{
    std::ostringstream out;
    out << "Usage: " << program << " [options]\n"
        << "A wall of animated, fictional control-room panels.\n\nOptions:\n";
    for (const auto& s : optionTable()) {
        std::string left = "  --" + std::string(s.name);
        if (!s.argument.empty())
            left += " " + std::string(s.argument);
        out << left;
        // Help starts after 26 characters: "  --fps" has 7 and gets 19 spaces. A left part of 26
        // or more takes a line of its own, so the two never run together.
        if (left.size() < 26)
            out << std::string(26 - left.size(), ' ');
        else
            out << "\n" << std::string(26, ' ');
        out << s.help << "\n";
    }
    out << "\nOne or two dashes work alike.\n";
    return out.str();
}

} // namespace glimmer
