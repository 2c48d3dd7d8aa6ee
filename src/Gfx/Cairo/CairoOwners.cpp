/*
 * Each overload hands its pointer to the matching library's destroy, free or unref call, chosen by
 * the pointer's type. For reference-counted kinds that gives up one reference, so the object lives
 * on while Cairo, Pango or another owner still holds one. std::unique_ptr skips the deleter when
 * it holds null.
 */
#include "Gfx/Cairo/CairoOwners.hpp"

#include <cairo.h>
#include <pango/pango.h>
#include <pixman.h>

namespace gfx {

void CairoRelease::operator()(cairo_t* cr) const noexcept { cairo_destroy(cr); }
void CairoRelease::operator()(cairo_surface_t* surface) const noexcept { cairo_surface_destroy(surface); }
void CairoRelease::operator()(cairo_font_options_t* options) const noexcept { cairo_font_options_destroy(options); }
void CairoRelease::operator()(cairo_scaled_font_t* font) const noexcept { cairo_scaled_font_destroy(font); }
void CairoRelease::operator()(PangoFontDescription* description) const noexcept
{
    pango_font_description_free(description);
}
void CairoRelease::operator()(PangoAttrList* attributes) const noexcept { pango_attr_list_unref(attributes); }
void CairoRelease::operator()(PangoLayoutIter* iter) const noexcept { pango_layout_iter_free(iter); }
void CairoRelease::operator()(pixman_image_t* image) const noexcept { pixman_image_unref(image); }

void GObjectUnref::operator()(void* object) const noexcept { g_object_unref(object); }

} // namespace gfx
