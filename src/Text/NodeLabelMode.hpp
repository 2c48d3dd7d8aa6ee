#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace glimmer {

class RandomSource;

// The labelling styles of the status grid's cells.
enum class NodeLabelMode : int { nodeCodes = 0, irq = 1, hexAddr = 2, vector = 3, port = 4, page = 5 };

inline constexpr std::array allNodeLabelModes { NodeLabelMode::nodeCodes, NodeLabelMode::irq, NodeLabelMode::hexAddr,
    NodeLabelMode::vector, NodeLabelMode::port, NodeLabelMode::page };

std::string_view toString(NodeLabelMode mode);
std::optional<NodeLabelMode> nodeLabelModeFromString(std::string_view s);

// A fresh random label in the mode's style. `at` is the cell's position; it
// does not influence the draw. Labels are at most 7 characters, so they stay
// inside a string's own buffer and never touch the heap.
std::string label(NodeLabelMode mode, int at, RandomSource& random);

} // namespace glimmer
