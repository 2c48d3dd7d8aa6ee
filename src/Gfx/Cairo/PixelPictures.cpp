/*
 * Copies rectangles of an image surface into anonymous memory mappings, one per slot, and later
 * copies them, or parts of them, back. A full copy makes room within the budget, remaps the slot
 * if needed and then copies row by row; partial copies in both directions share one check and one
 * loop. `m_bytes` mirrors the sum of the slots' mappings, so replacing a mapping means correcting
 * it too. A slot counts as held only once a full copy has finished.
 */
#include "Gfx/Cairo/PixelPictures.hpp"

#include <algorithm>
#include <cairo.h>
#include <cstring>
#include <sys/mman.h>
#include <utility>

namespace gfx {

PixelPictures::Pages::Pages(std::size_t pixels)
{
    // mmap rejects a length of zero, so an empty request stays unmapped with capacity 0.
    if (pixels == 0)
        return;
    void* p = mmap(nullptr, pixels * sizeof(std::uint32_t), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return;
    m_data = static_cast<std::uint32_t*>(p);
    m_capacity = pixels;
}

PixelPictures::Pages::Pages(Pages&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr))
    , m_capacity(std::exchange(other.m_capacity, 0))
{
}

PixelPictures::Pages& PixelPictures::Pages::operator=(Pages&& other) noexcept
{
    if (this != &other) {
        // `gone` takes the old mapping and unmaps it as the block ends; overwriting `m_data` alone
        // would leak it.
        Pages gone(std::move(*this));
        m_data = std::exchange(other.m_data, nullptr);
        m_capacity = std::exchange(other.m_capacity, 0);
    }
    return *this;
}

PixelPictures::Pages::~Pages()
{
    if (m_data)
        munmap(m_data, bytes());
}

bool PixelPictures::fits(cairo_surface_t* surface, const Box& box)
{
    if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return false;
    cairo_format_t format = cairo_image_surface_get_format(surface);
    if (format != CAIRO_FORMAT_RGB24 && format != CAIRO_FORMAT_ARGB32)
        return false;
    return box.width > 0 && box.height > 0 && box.x >= 0 && box.y >= 0
        && box.x + box.width <= cairo_image_surface_get_width(surface)
        && box.y + box.height <= cairo_image_surface_get_height(surface);
}

bool PixelPictures::keep(cairo_surface_t* surface, std::size_t slot, const Box& box)
{
    if (slot >= m_pictures.size())
        m_pictures.resize(slot + 1);
    Picture& p = m_pictures[slot];
    p.held = false;
    // This slot's own storage is left out, since it can be reused or released. The budget may have
    // been lowered below what is held, so the `min` keeps the unsigned subtraction from wrapping:
    // with 600 bytes in others and a budget of 500, the room is 0.
    std::size_t others = m_bytes - p.pixels.bytes();
    const bool fitsImage = fits(surface, box);
    if (fitsImage && bytesFor(box) > m_budget - std::min(others, m_budget))
        others = trimSpare(slot);
    if (!fitsImage || bytesFor(box) > m_budget - std::min(others, m_budget)) {
        drop(slot);
        return false;
    }
    // A panel's area comes and goes by a row with its ink, and fresh
    // storage for a big picture costs more than its copy: what a slot grew
    // to stays while the budget has room for it.
    const std::size_t row = static_cast<std::size_t>(box.width);
    const std::size_t count = row * static_cast<std::size_t>(box.height);
    // Storage also goes when its spare part breaks the budget: with a budget of 1000 bytes, 600 in
    // others and 500 here, a picture of 300 is remapped and the total becomes 900. The old mapping
    // is released first, so the two never coexist.
    if (p.pixels.capacity() < count || others + p.pixels.bytes() > m_budget) {
        p.pixels = Pages();
        p.pixels = Pages(count);
    }
    m_bytes = others + p.pixels.bytes();
    if (p.pixels.capacity() < count) {
        drop(slot);
        return false;
    }
    p.count = count;
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < box.height; ++y)
        std::memcpy(p.pixels.data() + row * static_cast<std::size_t>(y),
            data + static_cast<std::size_t>(box.y + y) * static_cast<std::size_t>(stride)
                + 4 * static_cast<std::size_t>(box.x),
            4 * row);
    p.box = box;
    p.held = true;
    return true;
}

bool PixelPictures::putBack(cairo_surface_t* surface, std::size_t slot, const Box& box) const
{
    return putBackPart(surface, slot, box, box);
}

bool PixelPictures::holdsPart(cairo_surface_t* surface, std::size_t slot, const Box& box, const Box& part) const
{
    // The slot bound comes first because the later tests index with it. The surface is checked
    // too, as it need not be the one the picture was kept from; `copyPart` relies on all of this
    // and checks nothing.
    return slot < m_pictures.size() && m_pictures[slot].held && m_pictures[slot].box == box && fits(surface, box)
        && part.width > 0 && part.height > 0 && part.x >= box.x && part.y >= box.y
        && part.x + part.width <= box.x + box.width && part.y + part.height <= box.y + box.height;
}

void PixelPictures::copyPart(cairo_surface_t* surface, std::size_t slot, const Box& part, Copy direction) const
{
    const Picture& p = m_pictures[slot];
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const auto stride = static_cast<std::size_t>(cairo_image_surface_get_stride(surface));
    const auto row = static_cast<std::size_t>(p.box.width);
    const auto bytes = 4 * static_cast<std::size_t>(part.width);
    for (int y = 0; y < part.height; ++y) {
        unsigned char* image
            = data + static_cast<std::size_t>(part.y + y) * stride + 4 * static_cast<std::size_t>(part.x);
        // Kept rows are packed at the box's width, without the surface's stride: for a box at (10,
        // 20) 100 wide, a part at (15, 22) starts at pixel 2 * 100 + 5 = 205.
        std::uint32_t* kept = p.pixels.data() + row * static_cast<std::size_t>(part.y - p.box.y + y)
            + static_cast<std::size_t>(part.x - p.box.x);
        if (direction == Copy::fromPicture)
            std::memcpy(image, kept, bytes);
        else
            std::memcpy(kept, image, bytes);
    }
    // Cairo has to be told of pixels written directly; the other direction leaves the surface
    // unchanged.
    if (direction == Copy::fromPicture)
        cairo_surface_mark_dirty_rectangle(surface, part.x, part.y, part.width, part.height);
}

bool PixelPictures::putBackPart(cairo_surface_t* surface, std::size_t slot, const Box& box, const Box& part) const
{
    if (!holdsPart(surface, slot, box, part))
        return false;
    copyPart(surface, slot, part, Copy::fromPicture);
    return true;
}

bool PixelPictures::keepPart(cairo_surface_t* surface, std::size_t slot, const Box& box, const Box& part)
{
    if (!holdsPart(surface, slot, box, part)) {
        drop(slot);
        return false;
    }
    copyPart(surface, slot, part, Copy::intoPicture);
    return true;
}

std::size_t PixelPictures::bytesFor(const Box& box)
{
    if (box.width <= 0 || box.height <= 0)
        return 0;
    return static_cast<std::size_t>(box.width) * static_cast<std::size_t>(box.height) * sizeof(std::uint32_t);
}

std::size_t PixelPictures::trimSpare(std::size_t except)
{
    std::size_t others = 0;
    for (std::size_t i = 0; i < m_pictures.size(); ++i) {
        Picture& p = m_pictures[i];
        if (i == except)
            continue;
        if (!p.held) {
            p.pixels = Pages();
        } else if (p.pixels.capacity() > p.count) {
            // If this mapping fails its capacity is 0, which cannot equal a held picture's count,
            // so the larger storage stays with its pixels.
            Pages fitted(p.count);
            if (fitted.capacity() == p.count) {
                std::memcpy(fitted.data(), p.pixels.data(), p.count * sizeof(std::uint32_t));
                p.pixels = std::move(fitted);
            }
        }
        others += p.pixels.bytes();
    }
    m_bytes = others + m_pictures[except].pixels.bytes();
    return others;
}

void PixelPictures::drop(std::size_t slot)
{
    if (slot >= m_pictures.size())
        return;
    Picture& p = m_pictures[slot];
    // Subtracted before the release, after which `bytes()` is 0.
    m_bytes -= p.pixels.bytes();
    p.pixels = Pages();
    p.count = 0;
    p.held = false;
}

void PixelPictures::clear()
{
    // The swap frees the vector's own array as well, which `clear()` would keep.
    std::vector<Picture>().swap(m_pictures);
    m_bytes = 0;
}

} // namespace gfx
