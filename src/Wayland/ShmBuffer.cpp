/*
 * Builds a pixel buffer shared with the compositor: an anonymous memory file is sized, mapped,
 * offered through a pool and wrapped in a drawing surface. attach() marks it busy and the release
 * event clears the mark, so callers check busy() before drawing again. Each resource is stored in
 * the object once acquired, which lets the destructor clean up after a late failure in create().
 */
#include "Wayland/ShmBuffer.hpp"

#include <cerrno>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

namespace glimmer {

void ShmBuffer::released(void* data, wl_buffer*) { static_cast<ShmBuffer*>(data)->m_busy = false; }

std::unique_ptr<ShmBuffer> ShmBuffer::create(
    wl_shm* shm, int width, int height, gfx::TextRenderer& text, std::string& error)
{
    std::unique_ptr<ShmBuffer> b(new ShmBuffer);
    b->m_width = width;
    b->m_height = height;
    const int stride = width * 4;
    // Widened before multiplying so the product is not computed in int; 1920x1080 has a stride of
    // 7680 and takes 8294400 bytes.
    b->m_size = static_cast<std::size_t>(stride) * height;
    const std::string size = std::to_string(width) + "x" + std::to_string(height);

    int fd = memfd_create("glimmerdeck", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(b->m_size)) != 0) {
        // The message is built before close(), which may overwrite errno.
        error = "cannot allocate shared memory for a " + size + " frame: " + std::strerror(errno);
        if (fd >= 0)
            close(fd);
        return nullptr;
    }
    void* data = mmap(nullptr, b->m_size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (data == MAP_FAILED) {
        error = "cannot map shared memory for a " + size + " frame: " + std::strerror(errno);
        close(fd);
        return nullptr;
    }
    // From here the destructor unmaps the memory, so later failures simply return.
    b->m_data = data;
    // The pool request carries a duplicate of the descriptor, so ours can go.
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<int32_t>(b->m_size));
    b->m_buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
    // The compositor keeps the pool's memory for as long as the buffer made from it exists.
    wl_shm_pool_destroy(pool);
    close(fd);
    static const wl_buffer_listener listener { .release = &ShmBuffer::released };
    // The heap address passed here stays valid when the unique_ptr is moved to the caller.
    wl_buffer_add_listener(b->m_buffer, &listener, b.get());

    b->m_image = std::make_unique<gfx::ImageSurface>(static_cast<unsigned char*>(data), width, height, stride);
    if (!b->m_image->ok()) {
        error = "cannot draw into a " + size + " frame";
        return nullptr;
    }
    b->m_canvas = std::make_unique<gfx::CairoCanvas>(b->m_image->surface(), text);
    return b;
}

ShmBuffer::~ShmBuffer()
{
    // The canvas draws on the image's surface and the image uses the mapping, so they go in that
    // order before munmap().
    m_canvas.reset();
    m_image.reset();
    if (m_buffer)
        wl_buffer_destroy(m_buffer);
    if (m_data)
        munmap(m_data, m_size);
}

wl_buffer* ShmBuffer::attach()
{
    m_busy = true;
    return m_buffer;
}

} // namespace glimmer
