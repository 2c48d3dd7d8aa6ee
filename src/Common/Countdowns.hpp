#pragma once

namespace glimmer {

// A countdown that is not meant to run out: the preview keeps its one layout
// and tells its one story.
inline constexpr double neverDue = 99999; // seconds

// Ambient mode waits a fresh uniform draw in this range before each timed
// re-layout and before each story.
inline constexpr double ambientWaitMin = 60; // seconds
inline constexpr double ambientWaitMax = 120; // seconds

} // namespace glimmer
