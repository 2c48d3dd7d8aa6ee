#pragma once

#include "Host/ShmSegment.hpp"
#include "Host/XOwners.hpp"

#include <X11/Xlib.h>
#include <memory>
#include <optional>
#include <string>

namespace glimmer {

// The frame's pixels in the X server's 32-bit layout, which is Cairo's too,
// so the wall is drawn straight into what the server reads. Over MIT-SHM when
// the server shares memory with us; otherwise a client-side image sent with
// XPutImage.
class ShmImage {
public:
    // Null with a message when the visual cannot take 32-bit pixels or no
    // image could be made. `allowShm` false forces the XPutImage path.
    static std::unique_ptr<ShmImage> create(
        Display* display, Visual* visual, int depth, int width, int height, bool allowShm, std::string& error);
    ShmImage(const ShmImage&) = delete;
    ShmImage& operator=(const ShmImage&) = delete;

    unsigned char* data() const { return reinterpret_cast<unsigned char*>(m_image->data); }
    int width() const { return m_image->width; }
    int height() const { return m_image->height; }
    int stride() const { return m_image->bytes_per_line; }
    bool usesShm() const { return m_segment && m_segment->attached(); }
    ShmSeg segment() const { return m_segment ? m_segment->id() : 0; }

    // Sends the whole image. Over shared memory the server reads the pixels
    // after this returns, so the caller must not draw again before the
    // ShmCompletion event that `put` asks for.
    void put(Drawable drawable, GC gc);
    // Sends one rectangle of it, in pixels from the top-left, to the same
    // place; only a put with `notify` asks for the completion event.
    void put(Drawable drawable, GC gc, int x, int y, int width, int height, bool notify);

private:
    ShmImage(Display* display);
    bool makeShared(Visual* visual, int depth, int width, int height);
    bool makePlain(Visual* visual, int depth, int width, int height);

    Display* m_display;
    // The image's pixels: a segment shared with the server, or our own.
    std::optional<ShmSegment> m_segment;
    std::unique_ptr<unsigned char[]> m_plainData;
    XImagePtr m_image;
};

} // namespace glimmer
