#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace gfx {

// Copies of rectangles of an image surface's pixels, kept in numbered slots
// and written back byte for byte. The pixels are copied as they are, so a
// picture put back is exactly what was there when it was kept. All slots
// together never hold more storage than the budget.
class PixelPictures {
public:
    // The box in device pixels, inside the surface.
    struct Box {
        int x = 0, y = 0, width = 0, height = 0;
        bool operator==(const Box&) const = default;
    };

    // Keeps the pixels of `surface` under `box` in `slot`; false when the
    // surface is not a 4-byte image, the box is not inside it or the
    // picture would take the storage past the budget. A slot refused or
    // emptied holds nothing, its storage handed back.
    bool keep(cairo_surface_t* surface, std::size_t slot, const Box& box);
    // Writes slot `slot` back, only if it holds a picture of exactly `box`.
    bool putBack(cairo_surface_t* surface, std::size_t slot, const Box& box) const;
    // Writes back only the part of slot `slot` under `part`, which must lie
    // inside `box`, only if the slot holds a picture of exactly `box`.
    bool putBackPart(cairo_surface_t* surface, std::size_t slot, const Box& box, const Box& part) const;
    // Copies the surface's pixels under `part` into the picture of exactly
    // `box` that slot `slot` holds; false, with the slot emptied, where it
    // holds none or `part` does not lie inside `box`.
    bool keepPart(cairo_surface_t* surface, std::size_t slot, const Box& box, const Box& part);
    // Hands the storage back.
    void clear();
    // Hands one slot's storage back.
    void drop(std::size_t slot);
    // The storage held, in use or not.
    std::size_t bytes() const { return m_bytes; }
    std::size_t budget() const { return m_budget; }
    // Pictures already kept stay until their slots are next used.
    void setBudget(std::size_t bytes) { m_budget = bytes; }
    static std::size_t bytesFor(const Box& box);
    // Whether `surface` is a 4-byte image that holds `box`.
    static bool fits(cairo_surface_t* surface, const Box& box);

private:
    // Pixels in pages of their own rather than on the heap. The heap is
    // kept warm between frames and trimmed only at a new layout, so a
    // picture let go there would leave a hole the size of a panel; these go
    // back to the system at once.
    class Pages {
    public:
        Pages() = default;
        // Empty when the system has none to give.
        explicit Pages(std::size_t pixels);
        Pages(Pages&& other) noexcept;
        Pages& operator=(Pages&& other) noexcept;
        Pages(const Pages&) = delete;
        Pages& operator=(const Pages&) = delete;
        ~Pages();
        std::uint32_t* data() const { return m_data; }
        std::size_t capacity() const { return m_capacity; } // pixels
        std::size_t bytes() const { return m_capacity * sizeof(std::uint32_t); }

    private:
        std::uint32_t* m_data = nullptr;
        std::size_t m_capacity = 0;
    };
    struct Picture {
        Box box;
        bool held = false;
        std::size_t count = 0; // pixels in use
        Pages pixels;
    };
    // Whether slot `slot` holds a picture of exactly `box`, `part` lies
    // inside it and `surface` holds both.
    bool holdsPart(cairo_surface_t* surface, std::size_t slot, const Box& box, const Box& part) const;
    // Copies rows of `part` between the surface and slot `slot`'s picture.
    enum class Copy { fromPicture, intoPicture };
    void copyPart(cairo_surface_t* surface, std::size_t slot, const Box& part, Copy direction) const;
    // Fits every slot but `except` to its picture; what they hold after.
    std::size_t trimSpare(std::size_t except);

    std::vector<Picture> m_pictures;
    std::size_t m_bytes = 0;
    std::size_t m_budget = std::numeric_limits<std::size_t>::max();
};

} // namespace gfx
