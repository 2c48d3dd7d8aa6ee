#pragma once

#include "Common/WideMultiply.hpp"

#include <cstdint>
#include <utility>
#include <vector>

namespace glimmer {

// SplitMix64. A layout (and the circuit board) draws only from its own
// generator, so the same seed gives the same wall on every machine.
struct SeededGenerator {
    std::uint64_t state;

    explicit SeededGenerator(std::uint64_t seed)
        : state(seed == 0 ? 0xDEADBEEFull : seed)
    {
    }

    std::uint64_t next()
    {
        state += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // Unbiased value in [0, n); callers never pass 0.
    std::uint64_t next(std::uint64_t upperBound)
    {
        const std::uint64_t n = upperBound;
        WideProduct m = wideMultiply(next(), n);
        if (m.low < n) {
            const std::uint64_t t = (0 - n) % n;
            while (m.low < t)
                m = wideMultiply(next(), n);
        }
        return m.high;
    }

    // Closed range [a, b].
    std::int64_t inClosedRange(std::int64_t a, std::int64_t b)
    {
        return a + static_cast<std::int64_t>(next(static_cast<std::uint64_t>(b - a + 1)));
    }
    // Half-open range [a, b).
    std::int64_t inRange(std::int64_t a, std::int64_t b)
    {
        return a + static_cast<std::int64_t>(next(static_cast<std::uint64_t>(b - a)));
    }

    // Fisher-Yates from the front: n - 1 draws for n >= 2 elements, none otherwise.
    template <typename T> void shuffle(std::vector<T>& v)
    {
        if (v.size() < 2)
            return;
        std::size_t i = 0;
        std::size_t remaining = v.size();
        while (remaining > 1) {
            auto j = static_cast<std::size_t>(next(remaining));
            if (j != 0)
                std::swap(v[i], v[i + j]);
            ++i;
            --remaining;
        }
    }
};

} // namespace glimmer
