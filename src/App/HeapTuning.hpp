#pragma once

namespace glimmer {

// Keeps the memory a frame frees for the next frame. Left to its defaults,
// the C library hands the top of the heap back to the kernel after every
// frame that briefly needed a megabyte or two (the rasteriser's edge and
// span tables for a busy panel) and takes it back as fresh zeroed pages the
// next frame: hundreds of page faults a frame, a fifth of the CPU time.
// Call once, before the first frame.
void keepFrameMemoryWarm();

} // namespace glimmer
