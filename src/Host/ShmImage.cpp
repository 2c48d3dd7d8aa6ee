/*
 * Holds one frame's pixels and sends them to a window, first from memory of our own and later from
 * a shared segment. The two images exist side by side for a while, and m_image names the one that
 * drawing and puts use, so the switch is one pointer change. The order is create, startSharing,
 * primeServer until segmentReady, moveIntoSegment, dropOwnPixels. The last two do nothing when the
 * step they depend on has not happened, so puts simply stay on the connection.
 */
#include "Host/ShmImage.hpp"

#include "Gfx/Cairo/ImageMemory.hpp"

#include <X11/Xutil.h>
#include <algorithm>
#include <bit>
#include <cstring>
#include <system_error>

namespace glimmer {

void ReleaseImageMemory::operator()(unsigned char* data) const noexcept { gfx::ImageMemory::release(data, bytes); }

namespace {

    bool serverLayout(const XImage& x)
    {
        // True when both sides are little-endian or both are not. The masks describe a pixel's
        // value, not its bytes in memory, so they cannot show a swapped order.
        bool nativeOrder = (x.byte_order == LSBFirst) == (std::endian::native == std::endian::little);
        return x.bits_per_pixel == 32 && x.red_mask == 0xFF0000 && x.green_mask == 0xFF00 && x.blue_mask == 0xFF
            && nativeOrder;
    }

} // namespace

std::unique_ptr<ShmImage> ShmImage::create(
    Display* display, Visual* visual, int depth, int width, int height, bool allowShm, std::string& error)
{
    if (depth != 24 && depth != 32) {
        error = "the window's visual has depth " + std::to_string(depth) + "; only 24 and 32 bits are supported";
        return nullptr;
    }
    std::unique_ptr<ShmImage> image(new ShmImage(display, visual, depth));
    if (!image->makePlain(width, height)) {
        error = "cannot make a " + std::to_string(width) + "x" + std::to_string(height) + " image";
        return nullptr;
    }
    // Tested on a finished image because Xlib fills in the pixel size, masks and byte order when
    // it makes one.
    if (!serverLayout(*image->m_plain)) {
        error = "the window's visual is not 32-bit xRGB in this machine's byte order";
        return nullptr;
    }
    image->m_allowShm = allowShm;
    return image;
}

ShmImage::ShmImage(Display* display, Visual* visual, int depth)
    : m_display(display)
    , m_visual(visual)
    , m_depth(depth)
{
}

// The thread may still be writing to m_plainData, and destroying a joinable std::thread ends the
// program, so it is joined before the members go.
ShmImage::~ShmImage()
{
    if (m_populate.joinable())
        m_populate.join();
}

bool ShmImage::makePlain(int width, int height)
{
    // Made without data because its stride decides how much to allocate. At 3840x2160 that is
    // 15360 bytes a row and 33,177,600 in all.
    XImagePtr image(XCreateImage(m_display, m_visual, static_cast<unsigned>(m_depth), ZPixmap, 0, nullptr,
        static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0));
    if (!image)
        return false;
    // Huge pages, faulted in on a thread while the first frame is laid out
    // and recorded: it writes every byte, and fresh memory costs 15 ms for a
    // 4K frame.
    std::size_t bytes = static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(height);
    m_plainData = { gfx::ImageMemory::acquire(bytes), ReleaseImageMemory { bytes } };
    if (!m_plainData)
        return false;
    if (bytes >= gfx::ImageMemory::largeImageBytes) {
        try {
            m_populate = std::thread(gfx::ImageMemory::populate, m_plainData.get(), bytes);
        } catch (const std::system_error&) {
            // The first frame faults the pages in as it draws.
        }
    }
    image->data = reinterpret_cast<char*>(m_plainData.get());
    m_plain = std::move(image);
    m_image = m_plain.get();
    return true;
}

bool ShmImage::startSharing()
{
    // An engaged m_segment means the attempt was made, so later calls repeat its outcome without
    // asking the server again.
    if (m_segment)
        return m_shared != nullptr;
    if (!m_allowShm || !XShmQueryExtension(m_display))
        return false;
    ShmSegment& segment = m_segment.emplace();
    const int width = m_image->width;
    const int height = m_image->height;
    XImagePtr image(XShmCreateImage(m_display, m_visual, static_cast<unsigned>(m_depth), ZPixmap, nullptr,
        segment.info(), static_cast<unsigned>(width), static_cast<unsigned>(height)));
    if (image && serverLayout(*image)) {
        // Sized by the shared image's own stride, which need not match the plain one;
        // moveIntoSegment handles both cases.
        auto bytes = static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(height);
        if (segment.map(bytes)) {
            image->data = segment.address();
            // m_shared is set only after the server has attached, so a non-null m_shared also
            // means that m_segment holds a segment in use.
            if (segment.attach(m_display)) {
                m_shared = std::move(image);
                return true;
            }
        }
    }
    // Kept empty, so that a refusal is not asked again.
    image.reset();
    // Replacing the segment joins its prefault thread and unmaps its memory, which is why the
    // image pointing into it goes first.
    m_segment.emplace();
    return false;
}

void ShmImage::primeServer(Drawable drawable, std::size_t bytes)
{
    if (!m_shared || m_primedRows >= m_shared->height)
        return;
    // Bands of rows keep the pixmap small; each is copied over the last.
    constexpr int bandRows = 16;
    const int width = m_shared->width;
    const int height = m_shared->height;
    const int rows = std::min(bandRows, height);
    const auto stride = static_cast<std::size_t>(m_shared->bytes_per_line);
    // At 15360 bytes a row, 2 MiB covers 136 rows. The minimum of one row keeps priming moving
    // when a row is larger than the share.
    const auto share = std::max<std::size_t>(1, bytes / stride);
    const int end = static_cast<int>(std::min<std::size_t>(height, static_cast<std::size_t>(m_primedRows) + share));
    Pixmap band = XCreatePixmap(
        m_display, drawable, static_cast<unsigned>(width), static_cast<unsigned>(rows), static_cast<unsigned>(m_depth));
    GC gc = XCreateGC(m_display, band, 0, nullptr);
    for (int y = m_primedRows; y < end; y += rows) {
        // The last band may be short: 136 rows go as eight bands of 16 and one of 8.
        auto h = static_cast<unsigned>(std::min(rows, end - y));
        // Asks for no completion event, as the caller would take it for the end of a real put.
        XShmPutImage(m_display, band, gc, m_shared.get(), 0, y, 0, 0, static_cast<unsigned>(width), h, False);
    }
    // The server handles requests in order, so it frees these after the copies above, though
    // nothing here waits for them.
    XFreeGC(m_display, gc);
    XFreePixmap(m_display, band);
    m_primedRows = end;
}

// Testing m_shared first guards the use of m_segment, which is empty until startSharing has made
// one.
bool ShmImage::segmentReady() const { return m_shared && m_primedRows >= m_shared->height && m_segment->prefaulted(); }

void ShmImage::moveIntoSegment()
{
    if (!segmentReady() || usesShm())
        return;
    // Four bytes a pixel, as serverLayout accepted only 32-bit pixels. With unequal strides just
    // the pixels are copied, not the padding.
    const auto rowBytes = static_cast<std::size_t>(m_plain->width) * 4;
    if (m_plain->bytes_per_line == m_shared->bytes_per_line) {
        std::memcpy(m_shared->data, m_plain->data,
            static_cast<std::size_t>(m_plain->bytes_per_line) * static_cast<std::size_t>(m_plain->height));
    } else {
        for (int y = 0; y < m_plain->height; ++y)
            std::memcpy(m_shared->data + static_cast<std::ptrdiff_t>(y) * m_shared->bytes_per_line,
                m_plain->data + static_cast<std::ptrdiff_t>(y) * m_plain->bytes_per_line, rowBytes);
    }
    m_image = m_shared.get();
}

void ShmImage::dropOwnPixels()
{
    if (!usesShm())
        return;
    // The thread writes into the memory released below, so it has to finish first.
    if (m_populate.joinable())
        m_populate.join();
    m_plain.reset();
    m_plainData.reset();
}

void ShmImage::put(Drawable drawable, GC gc) { put(drawable, gc, 0, 0, m_image->width, m_image->height, true); }

void ShmImage::put(Drawable drawable, GC gc, int x, int y, int width, int height, bool notify)
{
    // `notify` matters only with shared memory. XPutImage has copied the pixels out by the time it
    // returns, so the caller may draw again at once.
    auto w = static_cast<unsigned>(width);
    auto h = static_cast<unsigned>(height);
    if (usesShm())
        XShmPutImage(m_display, drawable, gc, m_image, x, y, x, y, w, h, notify ? True : False);
    else
        XPutImage(m_display, drawable, gc, m_image, x, y, x, y, w, h);
}

} // namespace glimmer
