/*
 * Wraps a Cairo image surface, over its own pixels or borrowed ones, for reading single pixels and
 * saving PNG files. Both flush first, so pending drawing is in the pixels they see. Saving streams
 * Cairo's encoded bytes through a callback to a file descriptor: a device or pipe is written
 * directly, anything else through a temporary file renamed over the target at the end.
 */
#include "Gfx/Cairo/ImageSurface.hpp"

#include "Gfx/Cairo/ImageMemory.hpp"

#include <cairo.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace gfx {

ImageSurface::ImageSurface(int width, int height, bool opaque)
    : m_surface(ImageMemory::createSurface(opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, width, height))
    , m_width(width)
    , m_height(height)
{
}

// The pixels stay the caller's: they must outlive any drawing through this surface, and destroying
// it doesn't free them.
ImageSurface::ImageSurface(unsigned char* data, int width, int height, int stride, bool opaque)
    : m_surface(cairo_image_surface_create_for_data(
        data, opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, width, height, stride))
    , m_width(width)
    , m_height(height)
{
}

bool ImageSurface::ok() const { return cairo_surface_status(m_surface.get()) == CAIRO_STATUS_SUCCESS; }

int ImageSurface::stride() const { return cairo_image_surface_get_stride(m_surface.get()); }

void ImageSurface::flush() { cairo_surface_flush(m_surface.get()); }

std::uint32_t ImageSurface::pixel(int x, int y)
{
    flush();
    // Also 0 on a failed surface, so a caller can't tell this from a fully transparent pixel.
    if (x < 0 || y < 0 || x >= m_width || y >= m_height || !ok())
        return 0;
    const unsigned char* row
        = cairo_image_surface_get_data(m_surface.get()) + static_cast<std::ptrdiff_t>(y) * stride();
    std::uint32_t v;
    std::memcpy(&v, row + 4 * x, 4);
    // RGB24 leaves the top byte undefined; it is set so the pixel reads as opaque, 0x00336699 as
    // 0xFF336699.
    if (cairo_image_surface_get_format(m_surface.get()) == CAIRO_FORMAT_RGB24)
        v |= 0xFF000000u;
    return v;
}

namespace {

    // Where cairo's PNG writer sends its bytes; the first failed write is
    // kept so the message names the real cause (a full disk, say).
    struct PngSink {
        int fd = -1;
        int error = 0;
    };

    cairo_status_t writeToSink(void* closure, const unsigned char* data, unsigned int length)
    {
        auto* sink = static_cast<PngSink*>(closure);
        // One write may take only part of the data, so the loop goes on from where it stopped.
        while (length > 0) {
            ssize_t n = ::write(sink->fd, data, length);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                // A write of zero bytes sets no errno, so EIO stands in for it.
                sink->error = n < 0 ? errno : EIO;
                return CAIRO_STATUS_WRITE_ERROR;
            }
            data += n;
            length -= static_cast<unsigned int>(n);
        }
        return CAIRO_STATUS_SUCCESS;
    }

    mode_t newFileMode()
    {
        // The mask can be read only by setting it, so it is put back at once; a mask of 022 gives
        // mode 0644.
        mode_t mask = ::umask(0);
        ::umask(mask);
        return 0666 & ~mask;
    }

} // namespace

bool ImageSurface::writePng(const std::string& path, std::string& error)
{
    flush();
    namespace fs = std::filesystem;
    std::error_code ec;
    // A link is written through to its target.
    fs::path target = path;
    // Renaming onto a link would replace the link itself, hence the resolved path. If it can't be
    // resolved, the path stays as given.
    if (fs::is_symlink(fs::symlink_status(target, ec))) {
        fs::path resolved = fs::canonical(target, ec);
        if (!ec)
            target = resolved;
    }
    struct stat existing { };
    bool exists = ::stat(target.c_str(), &existing) == 0;
    // A device or a pipe (/dev/stdout) takes the bytes as they come; a file
    // is replaced only once the whole new image is on disk, so a failed
    // write never leaves a truncated PNG where a good one was.
    bool direct = exists && !S_ISREG(existing.st_mode);
    std::string temp;
    PngSink sink;
    if (direct) {
        sink.fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    } else {
        fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
        // In the target's own folder, so the rename stays within one file system, where it
        // replaces the file in a single step.
        temp = (folder / ("." + target.filename().string() + ".tmp-XXXXXX")).string();
        sink.fd = ::mkostemp(temp.data(), O_CLOEXEC);
        // mkostemp creates the file with mode 0600; it takes the replaced file's permissions or
        // those of an ordinary new file.
        if (sink.fd >= 0)
            (void)::fchmod(sink.fd, exists ? (existing.st_mode & 07777) : newFileMode());
    }
    if (sink.fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    cairo_status_t status = cairo_surface_write_to_png_stream(m_surface.get(), writeToSink, &sink);
    // Synced before the rename, so the name never points at data that has yet to reach the disk.
    if (status == CAIRO_STATUS_SUCCESS && !direct && ::fsync(sink.fd) != 0)
        sink.error = errno;
    // Closed on every path, but its error counts only if nothing failed earlier, keeping the first
    // cause.
    if (::close(sink.fd) != 0 && sink.error == 0 && status == CAIRO_STATUS_SUCCESS)
        sink.error = errno;
    if (status == CAIRO_STATUS_SUCCESS && sink.error == 0 && !direct && ::rename(temp.c_str(), target.c_str()) != 0)
        sink.error = errno;
    if (status != CAIRO_STATUS_SUCCESS || sink.error != 0) {
        if (!direct)
            ::unlink(temp.c_str());
        // The errno says more than Cairo's general write error, which serves when the failure was
        // Cairo's own.
        error = sink.error != 0 ? std::strerror(sink.error) : cairo_status_to_string(status);
        return false;
    }
    return true;
}

} // namespace gfx
