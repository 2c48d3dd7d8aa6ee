/*
 * Counts frame times in bins whose edges grow by a constant factor, so a quantile is found by
 * walking the counts instead of sorting samples. add files each time through binOf and keeps the
 * exact minimum and maximum, which quantile uses to bound its estimate.
 */
#include "App/FrameTimeStats.hpp"

#include <algorithm>
#include <cmath>

namespace glimmer {

namespace {
    constexpr double lowest = 1e-3; // ms
    constexpr double highest = 1e5; // ms
    constexpr double ratio = 1.001;
    const double logRatio = std::log(ratio);
    const std::size_t binCount = static_cast<std::size_t>(std::ceil(std::log(highest / lowest) / logRatio)) + 1;
}

FrameTimeStats::FrameTimeStats()
    : m_bins(binCount, 0)
{
}

std::size_t FrameTimeStats::binOf(double ms) const
{
    // Written so that NaN lands here too; past this line the index cannot be negative.
    if (!(ms > lowest))
        return 0;
    double index = std::floor(std::log(ms / lowest) / logRatio);
    return std::min(static_cast<std::size_t>(index), m_bins.size() - 1);
}

void FrameTimeStats::add(double ms)
{
    if (!std::isfinite(ms) || ms < 0)
        ms = 0;
    ++m_bins[binOf(ms)];
    m_min = m_count == 0 ? ms : std::min(m_min, ms);
    m_max = m_count == 0 ? ms : std::max(m_max, ms);
    ++m_count;
}

double FrameTimeStats::quantile(double q) const
{
    if (m_count == 0)
        return 0;
    q = std::clamp(q, 0.0, 1.0);
    // Rounds to the nearest rank: with 4 times, q = 0.5 gives 1.5 + 0.5 = 2, the third smallest.
    auto rank = std::min(m_count - 1, static_cast<std::uint64_t>(q * static_cast<double>(m_count - 1) + 0.5));
    if (rank == m_count - 1)
        return m_max;
    std::uint64_t seen = 0;
    for (std::size_t i = 0; i < m_bins.size(); ++i) {
        seen += m_bins[i];
        if (seen > rank) {
            // The bin's geometric middle, kept inside what was really seen.
            double middle = lowest * std::exp((static_cast<double>(i) + 0.5) * logRatio);
            return std::clamp(middle, m_min, m_max);
        }
    }
    return m_max;
}

} // namespace glimmer
