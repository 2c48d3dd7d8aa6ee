#pragma once

#include <cstdint>
#include <vector>

namespace glimmer {

// Frame times in memory that does not grow with the run: a histogram of
// log-spaced bins 0.1 % wide from 1 microsecond to 100 seconds. Quantiles are
// read back within 0.05 % of the exact value; the maximum is exact.
class FrameTimeStats {
public:
    FrameTimeStats();

    void add(double ms);
    std::uint64_t count() const { return m_count; }
    double max() const { return m_max; }
    // The value at rank round(q * (count - 1)) of the sorted times, as a
    // nearest-rank percentile; 0 when nothing was added.
    double quantile(double q) const;

private:
    std::size_t binOf(double ms) const;

    std::vector<std::uint64_t> m_bins;
    std::uint64_t m_count = 0;
    double m_min = 0;
    double m_max = 0;
};

} // namespace glimmer
