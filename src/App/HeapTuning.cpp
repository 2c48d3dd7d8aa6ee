#include "App/HeapTuning.hpp"

#include <cstdlib> // defines __GLIBC__ on the GNU C library
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace glimmer {

void keepFrameMemoryWarm()
{
#if defined(__GLIBC__)
    // Fixed thresholds also stop the library from raising the mmap
    // threshold on its own, which is what moves a frame's big blocks onto
    // the trimmed heap top in the first place. Blocks of 4 MiB and more (the
    // frame images) are made once and keep their own mappings; up to 32 MiB
    // of freed heap top stays mapped, far above what one frame uses.
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
    mallopt(M_TRIM_THRESHOLD, 32 << 20);
    mallopt(M_TOP_PAD, 1 << 20);
#endif
}

} // namespace glimmer
