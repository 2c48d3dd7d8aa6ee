#pragma once

#include <cstdint>
#include <vector>

namespace glimmer {

// The one source of everything random that is not a seeded layout: story
// choice, timers, titles, widget animation. Seeded from the system by default;
// `seed(n)` makes a whole run replay exactly together with a fixed frame step.
class RandomSource {
public:
    RandomSource(); // seeded from std::random_device
    explicit RandomSource(std::uint64_t seed) { reseed(seed); }

    void reseed(std::uint64_t seed);

    std::uint64_t next();
    // Unbiased integer in [0, n); 0 when n is 0.
    std::uint64_t below(std::uint64_t n);
    // Uniform in [a, b] with both ends reachable: an integer below 2^53 + 1
    // scaled by 2^-53.
    double uniform(double a, double b);
    // Uniform integer in [a, b], both ends included.
    std::int64_t uniformInt(std::int64_t a, std::int64_t b);
    // One bit of one 64-bit draw.
    bool coin();

    template <typename T> void shuffle(std::vector<T>& v)
    {
        // Front to back.
        for (std::size_t i = 0; i + 1 < v.size(); ++i) {
            std::size_t j = i + static_cast<std::size_t>(below(v.size() - i));
            if (i != j)
                std::swap(v[i], v[j]);
        }
    }

private:
    std::uint64_t m_s[4] {};
};

} // namespace glimmer
