#include "Gfx/Cairo/MaskBlend.hpp"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace gfx {

namespace {
    // Two pixels' channels at a time, widened so that products fit.
    typedef std::uint16_t Wide __attribute__((vector_size(16)));
    typedef std::uint8_t Narrow __attribute__((vector_size(8)));

    // x × a / 255 per channel, rounded as pixman rounds.
    inline Wide times(Wide x, Wide a)
    {
        Wide t = x * a + 0x80;
        return (t + (t >> 8)) >> 8;
    }

    inline Wide load(const std::uint32_t* pixels)
    {
        Narrow n;
        std::memcpy(&n, pixels, sizeof n);
        return __builtin_convertvector(n, Wide);
    }

    inline void store(std::uint32_t* pixels, Wide w)
    {
        Narrow n = __builtin_convertvector(w, Narrow);
        std::memcpy(pixels, &n, sizeof n);
    }

    // OVER of the source through coverage m0 and m1 onto two pixels:
    // source × m, then the pixel × (255 − that alpha) added, saturating.
    // A premultiplied source (no channel above its alpha) never reaches
    // the limit: source × m keeps each channel within its alpha, and any
    // byte × (255 − alpha) comes to at most 255 − alpha, rounded as it is.
    template <bool premultiplied> inline Wide overTwo(Wide source, Wide pixels, std::uint16_t m0, std::uint16_t m1)
    {
        Wide in = times(source, Wide { m0, m0, m0, m0, m1, m1, m1, m1 });
        Wide inverse = 255 - __builtin_shufflevector(in, in, 3, 3, 3, 3, 7, 7, 7, 7);
        Wide sum = in + times(pixels, inverse);
        if constexpr (premultiplied)
            return sum;
        else
            return sum > 255 ? Wide {} + 255 : sum;
    }

#if defined(__SSE2__)
    // x × a / 255 per 16-bit lane, rounded as pixman rounds, with its steps:
    // a high product by 257.
    inline __m128i times4(__m128i x, __m128i a)
    {
        return _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(x, a), _mm_set1_epi16(0x80)), _mm_set1_epi16(0x0101));
    }

    // `overTwo` for four pixels at once, coverage `m4` a byte each.
    inline void overFour(std::uint32_t* pixels, std::uint32_t m4, __m128i wideSource)
    {
        const __m128i zero = _mm_setzero_si128();
        __m128i m = _mm_cvtsi32_si128(static_cast<int>(m4));
        m = _mm_unpacklo_epi8(m, m);
        m = _mm_unpacklo_epi16(m, m);
        const __m128i inLo = times4(wideSource, _mm_unpacklo_epi8(m, zero));
        const __m128i inHi = times4(wideSource, _mm_unpackhi_epi8(m, zero));
        const __m128i full = _mm_set1_epi16(0xff);
        const __m128i inverseLo = _mm_xor_si128(_mm_shufflehi_epi16(_mm_shufflelo_epi16(inLo, 0xff), 0xff), full);
        const __m128i inverseHi = _mm_xor_si128(_mm_shufflehi_epi16(_mm_shufflelo_epi16(inHi, 0xff), 0xff), full);
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels));
        const __m128i dLo = times4(_mm_unpacklo_epi8(d, zero), inverseLo);
        const __m128i dHi = times4(_mm_unpackhi_epi8(d, zero), inverseHi);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels),
            _mm_adds_epu8(_mm_packus_epi16(dLo, dHi), _mm_packus_epi16(inLo, inHi)));
    }
#endif

    inline Wide splat(std::uint32_t source)
    {
        std::uint32_t pair[2] = { source, source };
        return load(pair);
    }

    // An opaque colour at full coverage is the colour itself.
    inline bool opaque(std::uint32_t source) { return source >> 24 == 0xff; }

    inline bool premultipliedColor(std::uint32_t source)
    {
        const std::uint32_t a = source >> 24;
        return ((source >> 16) & 0xff) <= a && ((source >> 8) & 0xff) <= a && (source & 0xff) <= a;
    }

    template <bool premultiplied>
    inline void overRun(
        std::uint32_t* pixels, std::uint8_t* mask, int count, std::uint32_t source, Wide wideSource, bool full)
    {
        std::uint32_t pair[2];
#if defined(__SSE2__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        const __m128i sources = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(source)), _mm_setzero_si128());
#endif
        int x = 0;
        // A word of coverage at a time: most of a hollow outline's band is
        // empty, and a wide line's middle is full.
        for (; x + 8 <= count; x += 8) {
            std::uint64_t word;
            std::memcpy(&word, mask + x, sizeof word);
            if (word == 0)
                continue;
            if (word == ~std::uint64_t {} && full) {
                std::fill_n(pixels + x, 8, source);
            } else {
#if defined(__SSE2__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
                // Four at a time, skipping a four with no ink: a thin
                // line's run has one or two.
                if (static_cast<std::uint32_t>(word) != 0)
                    overFour(pixels + x, static_cast<std::uint32_t>(word), sources);
                if ((word >> 32) != 0)
                    overFour(pixels + x + 4, static_cast<std::uint32_t>(word >> 32), sources);
#elif __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
                // Straight to the pairs that have ink: a thin line's run has
                // one or two.
                for (std::uint64_t left = word; left != 0;) {
                    const int i = x + ((__builtin_ctzll(left) >> 3) & ~1);
                    left &= ~(std::uint64_t { 0xffff } << ((i - x) * 8));
                    store(pixels + i, overTwo<premultiplied>(wideSource, load(pixels + i), mask[i], mask[i + 1]));
                }
#else
                for (int i = x; i < x + 8; i += 2) {
                    const std::uint16_t m0 = mask[i], m1 = mask[i + 1];
                    if (m0 | m1)
                        store(pixels + i, overTwo<premultiplied>(wideSource, load(pixels + i), m0, m1));
                }
#endif
            }
            word = 0;
            std::memcpy(mask + x, &word, sizeof word);
        }
        for (; x < count; x += 2) {
            const std::uint16_t m0 = mask[x], m1 = x + 1 < count ? mask[x + 1] : 0;
            if ((m0 | m1) == 0)
                continue;
            mask[x] = 0;
            if (x + 1 < count) {
                mask[x + 1] = 0;
                store(pixels + x, overTwo<premultiplied>(wideSource, load(pixels + x), m0, m1));
                continue;
            }
            pair[0] = pixels[x];
            pair[1] = 0;
            store(pair, overTwo<premultiplied>(wideSource, load(pair), m0, 0));
            pixels[x] = pair[0];
        }
    }

    inline void overRun(std::uint32_t* pixels, std::uint8_t* mask, int count, std::uint32_t source, Wide wideSource,
        bool full, bool premultiplied)
    {
        if (premultiplied)
            overRun<true>(pixels, mask, count, source, wideSource, full);
        else
            overRun<false>(pixels, mask, count, source, wideSource, full);
    }

}

void MaskBlend::over(std::uint32_t* pixels, std::uint8_t* mask, int count, std::uint32_t source)
{
    overRun(pixels, mask, count, source, splat(source), opaque(source), premultipliedColor(source));
}

void MaskBlend::lerp(std::uint32_t* pixels, const std::uint8_t* mask, int count, std::uint32_t source)
{
    // Two channels a word: red and blue, then alpha and green.
    constexpr std::uint32_t pair = 0x00ff00ff, half = 0x007f007f;
    auto times = [](std::uint32_t x, std::uint32_t a) {
        const std::uint32_t t = (x & pair) * a + half;
        return ((t + ((t >> 8) & pair)) >> 8) & pair;
    };
    auto add = [](std::uint32_t a, std::uint32_t b) {
        std::uint32_t t = a + b;
        t |= 0x01000100 - ((t >> 8) & pair);
        return t & pair;
    };
    for (int i = 0; i < count; ++i) {
        const std::uint32_t a = mask[i];
        if (a == 255)
            pixels[i] = source;
        else if (a != 0)
            pixels[i] = add(times(source, a), times(pixels[i], 255 - a))
                | add(times(source >> 8, a), times(pixels[i] >> 8, 255 - a)) << 8;
    }
}

void MaskBlend::solid(std::uint32_t* pixels, int count, std::uint32_t source)
{
    // Four pixels' channels at a time, widened so that products fit.
    typedef std::uint16_t Wide4 __attribute__((vector_size(32)));
    typedef std::uint8_t Narrow4 __attribute__((vector_size(16)));
    const auto inverse = static_cast<std::uint16_t>(255 - (source >> 24));
    if (inverse == 0) {
        std::fill_n(pixels, count, source);
        return;
    }
    const std::uint32_t four[4] = { source, source, source, source };
    Narrow4 n;
    std::memcpy(&n, four, sizeof n);
    const Wide4 wideSource = __builtin_convertvector(n, Wide4);
    auto blend = [&](std::uint32_t* at) {
        std::memcpy(&n, at, sizeof n);
        Wide4 t = __builtin_convertvector(n, Wide4) * inverse + 0x80;
        Wide4 sum = wideSource + ((t + (t >> 8)) >> 8);
        sum = sum > 255 ? Wide4 {} + 255 : sum;
        n = __builtin_convertvector(sum, Narrow4);
        std::memcpy(at, &n, sizeof n);
    };
    int i = 0;
#if defined(__SSE2__)
    // The same sums with pixman's own steps, the source added with byte
    // saturation.
    const __m128i zero = _mm_setzero_si128(), wideInverse = _mm_set1_epi16(static_cast<short>(inverse));
    const __m128i sources = _mm_set1_epi32(static_cast<int>(source));
    for (; i + 4 <= count; i += 4) {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + i));
        const __m128i lo = times4(_mm_unpacklo_epi8(d, zero), wideInverse);
        const __m128i hi = times4(_mm_unpackhi_epi8(d, zero), wideInverse);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + i), _mm_adds_epu8(_mm_packus_epi16(lo, hi), sources));
    }
#endif
    for (; i + 4 <= count; i += 4)
        blend(pixels + i);
    if (i < count) {
        // The last pixels go through a copy of four.
        std::uint32_t rest[4] = {};
        const auto k = static_cast<std::size_t>(count - i);
        std::memcpy(rest, pixels + i, sizeof(std::uint32_t) * k);
        blend(rest);
        std::memcpy(pixels + i, rest, sizeof(std::uint32_t) * k);
    }
}

void MaskBlend::takeRun(std::uint64_t& bits, int& first, int& length)
{
    first = __builtin_ctzll(bits);
    const std::uint64_t shifted = bits >> first;
    length = shifted == ~0ull ? 64 : __builtin_ctzll(~shifted);
    bits = first + length >= 64 ? 0 : bits & (~0ull << (first + length));
}

void MaskBlend::overBlocks(std::uint32_t* pixels, int pixelStride, std::uint8_t* mask, int maskStride,
    std::uint64_t* blocks, int rows, int width, int blockShift, std::uint32_t source)
{
    const Wide wideSource = splat(source);
    const bool full = opaque(source), premultiplied = premultipliedColor(source);
    for (int y = 0; y < rows; ++y) {
        if (blocks[y] == 0)
            continue;
        auto* out = reinterpret_cast<std::uint32_t*>(
            reinterpret_cast<unsigned char*>(pixels) + static_cast<std::ptrdiff_t>(y) * pixelStride);
        std::uint8_t* row = mask + static_cast<std::ptrdiff_t>(y) * maskStride;
        // A lone empty block between two is taken in: skipping its words
        // costs less than starting another run.
        for (std::uint64_t bits = blocks[y] | ((blocks[y] >> 1) & (blocks[y] << 1)); bits != 0;) {
            int first, length;
            takeRun(bits, first, length);
            const int from = first << blockShift;
            overRun(out + from, row + from, std::min(width - from, length << blockShift), source, wideSource, full,
                premultiplied);
        }
        blocks[y] = 0;
    }
}

bool MaskBlend::directTarget(cairo_t* cr, cairo_surface_t* target)
{
    cairo_format_t f = cairo_image_surface_get_format(target);
    double dx = 0, dy = 0, sx = 1, sy = 1;
    cairo_surface_get_device_offset(target, &dx, &dy);
    cairo_surface_get_device_scale(target, &sx, &sy);
    return (f == CAIRO_FORMAT_ARGB32 || f == CAIRO_FORMAT_RGB24) && cairo_get_operator(cr) == CAIRO_OPERATOR_OVER
        && dx == 0 && dy == 0 && sx == 1 && sy == 1;
}

cairo_surface_t* MaskBlend::plainImage(cairo_t* cr)
{
    cairo_surface_t* target = cairo_get_group_target(cr);
    if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE)
        return nullptr;
    double offsetX, offsetY, scaleX, scaleY;
    cairo_surface_get_device_offset(target, &offsetX, &offsetY);
    cairo_surface_get_device_scale(target, &scaleX, &scaleY);
    return offsetX == 0 && offsetY == 0 && scaleX == 1 && scaleY == 1 ? target : nullptr;
}

} // namespace gfx
