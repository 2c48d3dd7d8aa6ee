/*
 * Defines three terminal chrome styles with fixed integer values, and an array listing them all.
 */
#pragma once

#include <array>

namespace glimmer {

enum class TerminalChromeStyle : int { filled = 0, thinBorder = 1, bracketsOnly = 2 };
inline constexpr std::array allTerminalChromeStyles { TerminalChromeStyle::filled, TerminalChromeStyle::thinBorder,
    TerminalChromeStyle::bracketsOnly };

} // namespace glimmer
