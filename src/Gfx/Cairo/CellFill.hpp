#pragma once

#include "Gfx/Cairo/BoxFill.hpp"
#include "Gfx/Cairo/CairoOwners.hpp"
#include "Gfx/Color.hpp"
#include "Gfx/Geometry.hpp"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace gfx {

// Grids of small cells (bit cells, lamps) cost Cairo a full scan conversion
// of every cell each frame, although only their colours change. Here the
// cells' coverage is worked out once, into an alpha mask kept while the
// cells and the transform stay the same: rounded cells' as the box route
// fills each alone, other cells' by Cairo. Each frame composites each cell's
// colour through its part of the mask with the very pixman operation a fill
// ends in, so the pixels are the ones a fill of the cells gives.
class CellFill {
public:
    CellFill() = default;
    CellFill(const CellFill&) = delete;
    CellFill& operator=(const CellFill&) = delete;

    // Draws the cells and returns true when it can: an image target without
    // a device offset, the over operator, default antialiasing, no clip
    // (the caller knows) and cells whose pixels are their own. Cairo blends
    // opaque colours by a route of its own whose rounding differs now and
    // then, so cells in an opaque colour are left to the caller: their
    // colours' bits are set in `opaque`.
    // With `keep` false the cells are drawn once (a few cells of a grid
    // repainted alone): their mask is made for them and kept by nothing, so
    // it takes the place of no mask a whole grid will use again.
    bool tryFill(cairo_t* cr, std::span<const Rect> cells, double radius, std::span<const std::uint8_t> colourOf,
        std::span<const Color> colours, std::uint64_t& opaque, bool keep = true);
    // Lets cached masks age; a mask unused for a while is dropped.
    void endFrame();

    std::size_t cachedMaskCount() const;
    // How many calls went through a mask, for tests.
    std::uint64_t maskedFills() const { return m_maskedFills; }

private:
    struct Box {
        int x, y, w, h; // device pixels
    };
    struct Entry {
        std::vector<Rect> cells;
        double radius = 0;
        std::array<double, 6> matrix {};
        bool usable = false;
        int left = 0, top = 0; // the mask's origin in device pixels
        CairoSurfacePtr mask;
        PixmanImagePtr maskImage; // over the mask's pixels, so declared after it
        std::vector<Box> boxes;
        std::uint64_t lastUsed = 0;
        void release();
    };
    struct Solid {
        std::uint64_t key = 0;
        PixmanImagePtr image;
        std::uint64_t lastUsed = 0; // a use count: the colours of one call are always the newest
    };

    Entry* find(std::span<const Rect> cells, double radius, const std::array<double, 6>& matrix);
    void build(
        Entry& e, const cairo_t* cr, std::span<const Rect> cells, double radius, const std::array<double, 6>& matrix);
    pixman_image_t* solid(Color c);
    pixman_image_t* target(cairo_surface_t* surface);

    static constexpr std::size_t maxEntries = 6;
    std::array<Entry, maxEntries> m_entries;
    Entry m_once; // for cells drawn once, made afresh each time
    std::array<Solid, 8> m_solids;
    cairo_surface_t* m_targetSurface = nullptr;
    unsigned char* m_targetData = nullptr;
    PixmanImagePtr m_targetImage;
    std::vector<std::uint8_t> m_owner; // which pixels a box already claims, while building
    BoxFill m_boxes; // rounded cells' coverage
    std::uint64_t m_frame = 1;
    std::uint64_t m_solidUses = 0;
    std::uint64_t m_maskedFills = 0;
};

} // namespace gfx
