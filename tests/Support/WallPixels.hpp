#pragma once

#include "Theme/ThemePalette.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testing_support {

// A screen or window read back, one 0x00RRGGBB value per pixel.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> data;
    std::uint32_t at(int x, int y) const { return data[static_cast<std::size_t>(y) * width + x]; }
};

// Empty when the file is not a readable PNG.
Pixels readPng(const std::string& path);

// The theme's background, or its grid drawn over it at some coverage.
bool isBackdrop(std::uint32_t pixel, const glimmer::ThemePalette& theme);

// The share of pixels (from column `fromX` on) that pass `test`.
double share(const Pixels& p, const std::function<bool(std::uint32_t)>& test, int fromX = 0);
double backdropShare(const Pixels& p, const glimmer::ThemePalette& theme, int fromX = 0);

// The wall covers the area (no black left of an empty window) and its
// background shows through somewhere, however many panels sit on it.
bool showsTheWall(const Pixels& p, const glimmer::ThemePalette& theme, int fromX = 0);

// Of the pixels that are backdrop in the reference, the share that is the
// same in `shown`: the background and grid show through the same gaps of
// the same layout, whatever the panels are doing.
double backdropAgreement(const Pixels& reference, const Pixels& shown, const glimmer::ThemePalette& theme);

} // namespace testing_support
