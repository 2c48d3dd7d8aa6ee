/*
 * Maps labelling modes to names and back, and builds random cell labels in a mode's style. Parsing
 * walks allNodeLabelModes and compares against toString(), so one names table serves both
 * directions. label() takes its randomness from the caller's source and formats into a small stack
 * buffer.
 */
#include "Text/NodeLabelMode.hpp"

#include "Common/RandomSource.hpp"
#include "Text/FakeTelemetry.hpp"

#include <cstdio>

namespace glimmer {

std::string_view toString(NodeLabelMode mode)
{
    // Indexed by the enum's value, so the order must follow NodeLabelMode: hexAddr is 2 and finds
    // the third entry.
    static constexpr std::string_view names[] { "nodeCodes", "irq", "hexAddr", "vector", "port", "page" };
    return names[static_cast<int>(mode)];
}

std::optional<NodeLabelMode> nodeLabelModeFromString(std::string_view s)
{
    for (auto m : allNodeLabelModes)
        if (toString(m) == s)
            return m;
    return std::nullopt;
}

namespace {
    // The cast matters because %X expects an unsigned argument.
    unsigned draw(RandomSource& random, int lo, int hi) { return static_cast<unsigned>(random.uniformInt(lo, hi)); }
}

std::string label(NodeLabelMode mode, int /*at*/, RandomSource& random)
{
    char buf[16] {};
    switch (mode) {
    case NodeLabelMode::nodeCodes:
        return FakeTelemetry::tripleCode(random);
    case NodeLabelMode::irq:
        std::snprintf(buf, sizeof buf, "IRQ%02X", draw(random, 0, 31));
        break;
    case NodeLabelMode::hexAddr:
        // Zero padding keeps each notation at a fixed width: 256 prints as $0100, 64 as 0x040 and
        // 61440 as F000h.
        switch (random.below(3)) {
        case 0:
            std::snprintf(buf, sizeof buf, "$%04X", draw(random, 256, 65534));
            break;
        case 1:
            std::snprintf(buf, sizeof buf, "0x%03X", draw(random, 64, 4095));
            break;
        default:
            std::snprintf(buf, sizeof buf, "%04Xh", draw(random, 256, 61440));
            break;
        }
        break;
    case NodeLabelMode::vector:
        std::snprintf(buf, sizeof buf, "VEC%02X", draw(random, 0, 63));
        break;
    case NodeLabelMode::port: {
        // Drawn in its own statement because the order in which call arguments are evaluated is
        // unspecified; this way the bank draw precedes the number draw.
        char bank = static_cast<char>('A' + random.below(4));
        std::snprintf(buf, sizeof buf, "P%c:%02X", bank, draw(random, 0, 255));
        break;
    }
    case NodeLabelMode::page:
        std::snprintf(buf, sizeof buf, "PG:%02X", draw(random, 0, 255));
        break;
    }
    return std::string(buf);
}

} // namespace glimmer
