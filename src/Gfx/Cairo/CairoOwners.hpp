#pragma once

#include <memory>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo_font_options cairo_font_options_t;
typedef struct _cairo_scaled_font cairo_scaled_font_t;
typedef struct _PangoFontDescription PangoFontDescription;
typedef struct _PangoAttrList PangoAttrList;
typedef struct _PangoLayoutIter PangoLayoutIter;
typedef union pixman_image pixman_image_t;

namespace gfx {

// One owner for each Cairo, Pango and pixman object the backend makes, so
// every way out of a function releases it exactly once. The releases are
// defined out of line, which keeps Cairo's and Pango's headers out of
// everything that includes the backend's headers.
struct CairoRelease {
    void operator()(cairo_t* cr) const noexcept;
    void operator()(cairo_surface_t* surface) const noexcept;
    void operator()(cairo_font_options_t* options) const noexcept;
    void operator()(cairo_scaled_font_t* font) const noexcept;
    void operator()(PangoFontDescription* description) const noexcept;
    void operator()(PangoAttrList* attributes) const noexcept;
    void operator()(PangoLayoutIter* iter) const noexcept;
    void operator()(pixman_image_t* image) const noexcept;
};

// Pango's font maps, contexts, fonts and layouts are reference-counted
// GObjects: the owner holds one reference.
struct GObjectUnref {
    void operator()(void* object) const noexcept;
};

using CairoPtr = std::unique_ptr<cairo_t, CairoRelease>;
using CairoSurfacePtr = std::unique_ptr<cairo_surface_t, CairoRelease>;
using CairoFontOptionsPtr = std::unique_ptr<cairo_font_options_t, CairoRelease>;
using CairoScaledFontPtr = std::unique_ptr<cairo_scaled_font_t, CairoRelease>;
using PangoFontDescriptionPtr = std::unique_ptr<PangoFontDescription, CairoRelease>;
using PangoAttrListPtr = std::unique_ptr<PangoAttrList, CairoRelease>;
using PangoLayoutIterPtr = std::unique_ptr<PangoLayoutIter, CairoRelease>;
using PixmanImagePtr = std::unique_ptr<pixman_image_t, CairoRelease>;
template <class T> using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

} // namespace gfx
