#pragma once

#include "Gfx/Cairo/CairoCanvas.hpp"
#include "Gfx/Cairo/ImageSurface.hpp"

#include <cstddef>
#include <memory>
#include <string>

struct wl_buffer;
struct wl_shm;

namespace gfx {
class TextRenderer;
}

namespace glimmer {

// One frame's pixels in memory the compositor maps too, with the canvas
// that draws into them. The compositor holds it from attach until it sends
// release; drawing into it before then would tear.
class ShmBuffer {
public:
    // Nothing, with a one-line reason in `error`, when the memory cannot be had.
    static std::unique_ptr<ShmBuffer> create(
        wl_shm* shm, int width, int height, gfx::TextRenderer& text, std::string& error);
    ~ShmBuffer();
    ShmBuffer(const ShmBuffer&) = delete;
    ShmBuffer& operator=(const ShmBuffer&) = delete;

    int width() const { return m_width; }
    int height() const { return m_height; }
    bool busy() const { return m_busy; }
    // Hands the buffer to the compositor until it releases it.
    wl_buffer* attach();
    gfx::CairoCanvas& canvas() { return *m_canvas; }
    gfx::ImageSurface& image() { return *m_image; }

private:
    ShmBuffer() = default;
    static void released(void* data, wl_buffer* buffer);

    int m_width = 0;
    int m_height = 0;
    void* m_data = nullptr;
    std::size_t m_size = 0;
    wl_buffer* m_buffer = nullptr;
    bool m_busy = false;
    std::unique_ptr<gfx::ImageSurface> m_image;
    std::unique_ptr<gfx::CairoCanvas> m_canvas;
};

} // namespace glimmer
