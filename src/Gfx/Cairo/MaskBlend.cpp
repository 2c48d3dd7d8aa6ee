#include "Gfx/Cairo/MaskBlend.hpp"

#include <cstring>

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
    inline Wide overTwo(Wide source, Wide pixels, std::uint16_t m0, std::uint16_t m1)
    {
        Wide in = times(source, Wide { m0, m0, m0, m0, m1, m1, m1, m1 });
        Wide inverse = 255 - __builtin_shufflevector(in, in, 3, 3, 3, 3, 7, 7, 7, 7);
        Wide sum = in + times(pixels, inverse);
        return sum > 255 ? Wide {} + 255 : sum;
    }
}

void MaskBlend::over(std::uint32_t* pixels, std::uint8_t* mask, int count, std::uint32_t source)
{
    std::uint32_t pair[2] = { source, source };
    const Wide wideSource = load(pair);
    int x = 0;
    while (x < count) {
        // Most of a hollow outline's band is empty: skip it a word at a time.
        if (x + 8 <= count) {
            std::uint64_t word;
            std::memcpy(&word, mask + x, sizeof word);
            if (word == 0) {
                x += 8;
                continue;
            }
        }
        if (x + 2 <= count) {
            std::uint16_t m0 = mask[x], m1 = mask[x + 1];
            if (m0 | m1) {
                mask[x] = mask[x + 1] = 0;
                store(pixels + x, overTwo(wideSource, load(pixels + x), m0, m1));
            }
            x += 2;
            continue;
        }
        if (std::uint16_t m = mask[x]) {
            mask[x] = 0;
            pair[0] = pixels[x];
            pair[1] = 0;
            Wide one = overTwo(wideSource, load(pair), m, 0);
            store(pair, one);
            pixels[x] = pair[0];
        }
        ++x;
    }
}

} // namespace gfx
