#pragma once

#include <cstdint>
#include <optional>

namespace glimmer {

// Gives the heap's free pages back to the kernel once after each new layout.
// Between frames the heap is kept warm (keepFrameMemoryWarm), so what the
// panels of an earlier layout freed would stay with the process for good,
// and its fragments add up over hours. One trim a layout costs a few
// hundred page faults once a minute or two.
class HeapTrim {
public:
    // Call after each drawn frame with the engine's layout seed.
    void afterFrame(std::uint64_t layoutSeed);

private:
    std::optional<std::uint64_t> m_seed;
};

} // namespace glimmer
