#include "App/HeapTrim.hpp"

#include <cstdlib> // defines __GLIBC__ on the GNU C library
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace glimmer {

void HeapTrim::afterFrame(std::uint64_t layoutSeed)
{
    // The first layout's frame has nothing behind it to give back.
    if (!m_seed || *m_seed == layoutSeed) {
        m_seed = layoutSeed;
        return;
    }
    m_seed = layoutSeed;
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace glimmer
