#pragma once

#include <cstdint>

namespace glimmer {

// The full 128-bit product of two 64-bit values, for multiply-and-reject
// bounded draws.
__extension__ typedef unsigned __int128 UInt128;

struct WideProduct {
    std::uint64_t high;
    std::uint64_t low;
};

inline WideProduct wideMultiply(std::uint64_t a, std::uint64_t b)
{
    UInt128 m = static_cast<UInt128>(a) * b;
    return { static_cast<std::uint64_t>(m >> 64), static_cast<std::uint64_t>(m) };
}

} // namespace glimmer
