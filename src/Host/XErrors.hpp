#pragma once

#include <string>

typedef struct _XDisplay Display;

namespace glimmer {

// Xlib reports errors through process-wide callbacks, so this is the one
// place that keeps state about them. The first X error is kept for the frame
// loop to report; a lost connection ends the process at once, because Xlib
// gives no way back from it.
class XErrors {
public:
    static void install();

    // The first error since the last clear, as one line, or empty.
    static bool failed();
    static const std::string& message();
    static void clear();

    // While a trap is set, errors are counted but not kept as fatal: for the
    // shared-memory attach, which a remote or sandboxed server may refuse.
    class Trap {
    public:
        explicit Trap(Display* display);
        ~Trap();
        Trap(const Trap&) = delete;
        Trap& operator=(const Trap&) = delete;
        // Syncs, so errors of requests made so far have arrived.
        bool caughtError();

    private:
        Display* m_display;
    };
};

} // namespace glimmer
