#pragma once

#include <cstddef>

typedef struct _cairo_surface cairo_surface_t;

namespace gfx {

// Pixel memory for full-screen images. Left to malloc, a 4K image is 8,100
// fresh 4 KiB pages, each faulted in on first touch: on a virtual machine that
// is over 100 ms of system time before the first frame shows. Mapped apart and
// advised for transparent huge pages, it is a handful of 2 MiB faults.
namespace ImageMemory {

    // Images from this size on are mapped apart; below it Cairo's own
    // allocation serves as well.
    constexpr std::size_t largeImageBytes = std::size_t { 4 } << 20;

    // `bytes` of zeroed memory, 2 MiB aligned and advised for huge pages;
    // null when it cannot be had. Freed with `release`.
    unsigned char* acquire(std::size_t bytes);
    void release(unsigned char* data, std::size_t bytes);
    // Faults the pages of `acquire`d memory in without changing a byte, so
    // another thread may draw there meanwhile; kernels without the advice
    // leave the pages to fault in as they are drawn.
    void populate(unsigned char* data, std::size_t bytes);

    // A Cairo image of `format` (a cairo_format_t) whose pixels come from
    // `acquire` and go back when the surface is destroyed. An image too small
    // to gain comes from Cairo itself. Check its status as for any image.
    cairo_surface_t* createSurface(int format, int width, int height);

} // namespace ImageMemory

} // namespace gfx
