/*
 * Gives images large enough to gain from huge pages a mapping of their own and leaves the rest to
 * Cairo's allocator. A surface built over such a mapping carries a small record of address and
 * length as user data, and Cairo hands that record back to be unmapped when the surface dies.
 * Wherever the mapping or the surface over it fails, the code falls back to an image Cairo
 * allocates itself.
 */
#include "Gfx/Cairo/ImageMemory.hpp"

#include <cairo.h>
#include <cstdint>
#include <sys/mman.h>

namespace gfx::ImageMemory {

namespace {
    constexpr std::size_t hugePage = std::size_t { 2 } << 20;

    struct Mapping {
        unsigned char* data;
        std::size_t bytes;
    };
    // Cairo tells user data apart by the key's address, so the contents don't matter.
    const cairo_user_data_key_t mappingKey {};

    void releaseMapping(void* p)
    {
        auto* m = static_cast<Mapping*>(p);
        release(m->data, m->bytes);
        delete m;
    }
}

unsigned char* acquire(std::size_t bytes)
{
    if (bytes == 0)
        return nullptr;
    // Over-map by one huge page so the pixels can start on a boundary, then
    // hand back the slack at both ends.
    std::size_t span = bytes + hugePage;
    void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    auto start = reinterpret_cast<std::uintptr_t>(raw);
    std::uintptr_t aligned = (start + hugePage - 1) & ~(hugePage - 1);
    if (aligned > start)
        munmap(raw, aligned - start);
    std::uintptr_t end = aligned + bytes;
    std::uintptr_t mappedEnd = start + span;
    // munmap takes only page-aligned addresses, so the last partly used page stays: 4,194,305
    // bytes keep 1,025 pages, or 4,198,400 bytes.
    std::uintptr_t pageEnd = (end + 4095) & ~std::uintptr_t { 4095 };
    if (mappedEnd > pageEnd)
        munmap(reinterpret_cast<void*>(pageEnd), mappedEnd - pageEnd);
    auto* data = reinterpret_cast<unsigned char*>(aligned);
#if defined(MADV_HUGEPAGE)
    // Only advice: without huge pages the memory works all the same.
    madvise(data, bytes, MADV_HUGEPAGE);
#endif
    return data;
}

void release(unsigned char* data, std::size_t bytes)
{
    // The kernel rounds the length up to whole pages, so the unrounded size given to `acquire`
    // also frees the last page.
    if (data)
        munmap(data, bytes);
}

void populate(unsigned char* data, std::size_t bytes)
{
#if defined(MADV_POPULATE_WRITE)
    if (data)
        madvise(data, bytes, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)bytes;
#endif
}

cairo_surface_t* createSurface(int format, int width, int height)
{
    auto f = static_cast<cairo_format_t>(format);
    int stride = cairo_format_stride_for_width(f, width);
    // The stride is -1 for a format or width Cairo can't take; Cairo then gets the same arguments
    // and reports the error through the surface's status.
    if (width <= 0 || height <= 0 || stride <= 0)
        return cairo_image_surface_create(f, width, height);
    std::size_t bytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
    if (bytes < largeImageBytes)
        return cairo_image_surface_create(f, width, height);
    unsigned char* data = acquire(bytes);
    if (!data)
        return cairo_image_surface_create(f, width, height);
    cairo_surface_t* s = cairo_image_surface_create_for_data(data, f, width, height, stride);
    auto* mapping = new Mapping { data, bytes };
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS
        && cairo_surface_set_user_data(s, &mappingKey, mapping, releaseMapping) == CAIRO_STATUS_SUCCESS)
        return s;
    // The surface never took the memory: it goes back, and Cairo tries alone.
    cairo_surface_destroy(s);
    // Destroying the surface didn't run this, as the record was never attached, so the one release
    // happens here.
    releaseMapping(mapping);
    return cairo_image_surface_create(f, width, height);
}

} // namespace gfx::ImageMemory
