#pragma once

#include "Host/ShmSegment.hpp"
#include "Host/XOwners.hpp"

#include <X11/Xlib.h>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace glimmer {

// Gives pixels from gfx::ImageMemory back.
struct ReleaseImageMemory {
    std::size_t bytes = 0;
    void operator()(unsigned char* data) const noexcept;
};

// The frame's pixels in the X server's 32-bit layout, which is Cairo's too,
// so the wall is drawn straight into what the server reads. Over MIT-SHM when
// the server shares memory with us; otherwise a client-side image sent with
// XPutImage.
//
// A new shared segment is slow to start with: where page tables are shadowed
// (a virtual machine) each side pays again for the first touch of each page,
// and a 4K frame is 8100 of them; its first frame took 150 ms of our time
// and 150 ms of the server's to reach the screen. Pixels of our own on huge
// pages, sent over the connection into buffers the server already holds,
// take 30 ms. So the image starts out as our own; `startSharing` then makes
// the segment, a thread faults our side in, `primeServer` has the server read
// its side a share at a time, and once both are done `moveIntoSegment` takes
// the pixels over and puts go through shared memory.
class ShmImage {
public:
    // Null with a message when the visual cannot take 32-bit pixels or no
    // image could be made. `allowShm` false keeps it on XPutImage for good.
    static std::unique_ptr<ShmImage> create(
        Display* display, Visual* visual, int depth, int width, int height, bool allowShm, std::string& error);
    ~ShmImage();
    ShmImage(const ShmImage&) = delete;
    ShmImage& operator=(const ShmImage&) = delete;

    unsigned char* data() const { return reinterpret_cast<unsigned char*>(m_image->data); }
    int width() const { return m_image->width; }
    int height() const { return m_image->height; }
    int stride() const { return m_image->bytes_per_line; }
    // Whether puts go through shared memory, which the server reads after
    // `put` returns.
    bool usesShm() const { return m_shared && m_image == m_shared.get(); }
    ShmSeg segment() const { return m_segment ? m_segment->id() : 0; }

    // Makes and attaches the segment, once; false when there will be none
    // (not allowed, or refused), and puts stay on the connection.
    bool startSharing();
    // Has the server read about `bytes` more of the segment, whole rows into
    // a small pixmap that is never shown, so that it maps those pages before
    // a put needs them. Nothing shows on `drawable`.
    void primeServer(Drawable drawable, std::size_t bytes);
    // Both sides have touched every page of the segment.
    bool segmentReady() const;
    // Once the segment is ready, copies the pixels into it and sends from
    // there: `data` and `stride` now name the segment, which the caller
    // draws into from now on. The old pixels stay until `dropOwnPixels`.
    void moveIntoSegment();
    void dropOwnPixels();

    // Sends the whole image. Over shared memory the server reads the pixels
    // after this returns, so the caller must not draw again before the
    // ShmCompletion event that `put` asks for.
    void put(Drawable drawable, GC gc);
    // Sends one rectangle of it, in pixels from the top-left, to the same
    // place; only a put with `notify` asks for the completion event.
    void put(Drawable drawable, GC gc, int x, int y, int width, int height, bool notify);

private:
    ShmImage(Display* display, Visual* visual, int depth);
    bool makePlain(int width, int height);

    Display* m_display;
    Visual* m_visual;
    int m_depth;
    bool m_allowShm = false;
    // Our own pixels until they move into the segment.
    std::unique_ptr<unsigned char, ReleaseImageMemory> m_plainData;
    std::thread m_populate; // faults them in while the first frame is laid out
    XImagePtr m_plain;
    std::optional<ShmSegment> m_segment;
    XImagePtr m_shared;
    int m_primedRows = 0; // from the top, read by the server through the segment
    // What puts send: `m_plain` or, once the pixels moved, `m_shared`.
    XImage* m_image = nullptr;
};

} // namespace glimmer
