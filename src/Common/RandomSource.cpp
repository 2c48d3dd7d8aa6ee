/*
 * Produces random numbers from four 64-bit words of state. Seeding spreads one value over those
 * words, next() advances them, and the bounded, floating and yes-or-no draws are built on next().
 * The order of calls therefore matters: one extra draw shifts all the results after it.
 */
#include "Common/RandomSource.hpp"

#include "Common/WideMultiply.hpp"

#include <random>

namespace glimmer {

namespace {
    std::uint64_t splitmix(std::uint64_t& x)
    {
        std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}

RandomSource::RandomSource()
{
    std::random_device rd;
    std::uint64_t seed = (std::uint64_t { rd() } << 32) ^ rd();
    reseed(seed);
}

void RandomSource::reseed(std::uint64_t seed)
{
    std::uint64_t x = seed;
    // Each step gives a different x and the scrambling is one-to-one, so at most one word can be
    // zero. That rules out the all-zero state, from which next() would return 0 for ever.
    for (auto& s : m_s)
        s = splitmix(x);
}

// xoshiro256**: fast, well distributed, and its state is four words we own.
std::uint64_t RandomSource::next()
{
    std::uint64_t result = rotl(m_s[1] * 5, 7) * 9;
    std::uint64_t t = m_s[1] << 17;
    m_s[2] ^= m_s[0];
    m_s[3] ^= m_s[1];
    m_s[1] ^= m_s[2];
    m_s[0] ^= m_s[3];
    m_s[2] ^= t;
    m_s[3] = rotl(m_s[3], 45);
    return result;
}

std::uint64_t RandomSource::below(std::uint64_t n)
{
    if (n == 0)
        return 0;
    // Lemire's multiply-and-reject keeps every value equally likely.
    WideProduct m = wideMultiply(next(), n);
    if (m.low < n) {
        // This is 2^64 mod n worked out in 64 bits: for n = 10 it is 6, so low halves 0 to 5 are
        // drawn again. The division is skipped when the low half is at least n.
        std::uint64_t threshold = (0 - n) % n;
        while (m.low < threshold)
            m = wideMultiply(next(), n);
    }
    return m.high;
}

double RandomSource::uniform(double a, double b)
{
    constexpr std::uint64_t twoTo53 = std::uint64_t { 1 } << 53;
    double f = static_cast<double>(below(twoTo53 + 1)) / static_cast<double>(twoTo53);
    return a + (b - a) * f;
}

std::int64_t RandomSource::uniformInt(std::int64_t a, std::int64_t b)
{
    if (b <= a)
        return a;
    // Unsigned arithmetic avoids signed overflow on wide ranges: -3 to 4 gives a span of 8.
    auto span = static_cast<std::uint64_t>(b) - static_cast<std::uint64_t>(a) + 1;
    if (span == 0) // the whole 64-bit range
        return static_cast<std::int64_t>(next());
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + below(span));
}

bool RandomSource::coin() { return (next() >> 63) != 0; }

} // namespace glimmer
