#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace gfx {

// Copies of rectangles of an image surface's pixels, kept in numbered slots
// and written back byte for byte. The pixels are copied as they are, so a
// picture put back is exactly what was there when it was kept.
class PixelPictures {
public:
    // The box in device pixels, inside the surface.
    struct Box {
        int x = 0, y = 0, width = 0, height = 0;
        bool operator==(const Box&) const = default;
    };

    // Keeps the pixels of `surface` under `box` in `slot`; false when the
    // surface is not a 4-byte image or the box is not inside it.
    bool keep(cairo_surface_t* surface, std::size_t slot, const Box& box);
    // Writes slot `slot` back, only if it holds a picture of exactly `box`.
    bool putBack(cairo_surface_t* surface, std::size_t slot, const Box& box) const;
    // Hands the storage back.
    void clear();

private:
    struct Picture {
        Box box;
        bool held = false;
        std::vector<std::uint32_t> pixels;
    };
    static bool fits(cairo_surface_t* surface, const Box& box);

    std::vector<Picture> m_pictures;
};

} // namespace gfx
