#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <atomic>
#include <cstddef>
#include <thread>

namespace glimmer {

// A private SysV shared-memory segment, mapped here and, once attached, by
// the X server too. It is marked for removal as soon as both sides hold it,
// so no exit path, not even a kill, can leave it behind. An XShm image keeps
// a pointer to `info()`, so a segment never moves.
class ShmSegment {
public:
    ShmSegment();
    // Lets go of the server's mapping, then of ours.
    ~ShmSegment();
    ShmSegment(const ShmSegment&) = delete;
    ShmSegment& operator=(const ShmSegment&) = delete;

    // Makes and maps a segment of `bytes`; false when the system refuses.
    bool map(std::size_t bytes);
    // Asks the server to map the segment too; false when it refuses, which
    // a remote or sandboxed server may.
    bool attach(Display* display);

    XShmSegmentInfo* info() { return &m_info; }
    char* address() const { return m_mapped ? m_info.shmaddr : nullptr; }
    bool attached() const { return m_display != nullptr; }
    // Every page has been touched through our mapping.
    bool prefaulted() const { return m_prefaulted.load(std::memory_order_acquire); }
    ShmSeg id() const { return m_info.shmseg; }

private:
    void markForRemoval();

    XShmSegmentInfo m_info {};
    std::thread m_prefault; // faults the pages in while frames go on being drawn
    std::atomic<bool> m_prefaulted { false };
    bool m_mapped = false;
    bool m_marked = false;
    Display* m_display = nullptr; // while the server holds the segment
};

} // namespace glimmer
