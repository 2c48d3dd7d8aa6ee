#pragma once

#include <cstdio>
#include <cstdlib>

// A broken invariant stops the run where libFuzzer saves the input that
// broke it, and fails the corpus test with the reason.
#define FUZZ_CHECK(condition)                                                                                          \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__);                   \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (false)
