// cairo's and FreeType's functions that the renderer calls, each passing the call on to the
// library's own function, which is looked up (and the libraries loaded) on the first call: see
// CairoLibraries.h. The compiler checks every row against the library's own declaration.
#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_ADVANCES_H
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include "platform/base/LibrariesOnDemand.h"
#include "platform/draw/CairoLibraries.h"

// The last column is what a call answers when the libraries cannot be loaded: their own form of
// a failure (a null pointer, an error status, no glyph).
#define SYW_CAIRO(result, name, parameters, arguments, ...)                               \
  SYW_FORWARDED_FUNCTION(platform::CairoLibraries::libraries(), result, name, parameters, \
                         arguments, __VA_ARGS__)

// clang-format off
SYW_CAIRO(void, cairo_arc, (cairo_t *cr, double xc, double yc, double radius, double angle1, double angle2), (cr, xc, yc, radius, angle1, angle2))
SYW_CAIRO(void, cairo_arc_negative, (cairo_t *cr, double xc, double yc, double radius, double angle1, double angle2), (cr, xc, yc, radius, angle1, angle2))
SYW_CAIRO(void, cairo_clip, (cairo_t *cr), (cr))
SYW_CAIRO(void, cairo_clip_extents, (cairo_t *cr, double *x1, double *y1, double *x2, double *y2), (cr, x1, y1, x2, y2))
SYW_CAIRO(void, cairo_close_path, (cairo_t *cr), (cr))
SYW_CAIRO(cairo_path_t *, cairo_copy_path_flat, (cairo_t *cr), (cr), nullptr)
SYW_CAIRO(cairo_t *, cairo_create, (cairo_surface_t *target), (target), nullptr)
SYW_CAIRO(void, cairo_destroy, (cairo_t *cr), (cr))
SYW_CAIRO(void, cairo_fill, (cairo_t *cr), (cr))
SYW_CAIRO(void, cairo_fill_preserve, (cairo_t *cr), (cr))
SYW_CAIRO(void, cairo_font_face_destroy, (cairo_font_face_t *font_face), (font_face))
SYW_CAIRO(cairo_status_t, cairo_font_face_status, (cairo_font_face_t *font_face), (font_face), CAIRO_STATUS_NO_MEMORY)
SYW_CAIRO(cairo_font_options_t *, cairo_font_options_create, (void), (), nullptr)
SYW_CAIRO(void, cairo_font_options_destroy, (cairo_font_options_t *options), (options))
SYW_CAIRO(void, cairo_font_options_set_antialias, (cairo_font_options_t *options, cairo_antialias_t antialias), (options, antialias))
SYW_CAIRO(void, cairo_font_options_set_hint_metrics, (cairo_font_options_t *options, cairo_hint_metrics_t hint_metrics), (options, hint_metrics))
SYW_CAIRO(void, cairo_font_options_set_hint_style, (cairo_font_options_t *options, cairo_hint_style_t hint_style), (options, hint_style))
SYW_CAIRO(void, cairo_font_options_set_subpixel_order, (cairo_font_options_t *options, cairo_subpixel_order_t subpixel_order), (options, subpixel_order))
SYW_CAIRO(cairo_font_face_t *, cairo_ft_font_face_create_for_ft_face, (FT_Face face, int load_flags), (face, load_flags), nullptr)
SYW_CAIRO(cairo_surface_t *, cairo_get_group_target, (cairo_t *cr), (cr), nullptr)
SYW_CAIRO(cairo_pattern_t *, cairo_get_source, (cairo_t *cr), (cr), nullptr)
SYW_CAIRO(void, cairo_identity_matrix, (cairo_t *cr), (cr))
SYW_CAIRO(cairo_surface_t *, cairo_image_surface_create, (cairo_format_t format, int width, int height), (format, width, height), nullptr)
SYW_CAIRO(unsigned char *, cairo_image_surface_get_data, (cairo_surface_t *surface), (surface), nullptr)
SYW_CAIRO(int, cairo_image_surface_get_height, (cairo_surface_t *surface), (surface), 0)
SYW_CAIRO(int, cairo_image_surface_get_stride, (cairo_surface_t *surface), (surface), 0)
SYW_CAIRO(int, cairo_image_surface_get_width, (cairo_surface_t *surface), (surface), 0)
SYW_CAIRO(void, cairo_line_to, (cairo_t *cr, double x, double y), (cr, x, y))
SYW_CAIRO(void, cairo_mask_surface, (cairo_t *cr, cairo_surface_t *surface, double surface_x, double surface_y), (cr, surface, surface_x, surface_y))
SYW_CAIRO(void, cairo_matrix_init, (cairo_matrix_t *matrix, double xx, double yx, double xy, double yy, double x0, double y0), (matrix, xx, yx, xy, yy, x0, y0))
SYW_CAIRO(void, cairo_move_to, (cairo_t *cr, double x, double y), (cr, x, y))
SYW_CAIRO(void, cairo_new_path, (cairo_t *cr), (cr))
SYW_CAIRO(void, cairo_new_sub_path, (cairo_t *cr), (cr))
SYW_CAIRO(void, cairo_paint, (cairo_t *cr), (cr))
SYW_CAIRO(void, cairo_paint_with_alpha, (cairo_t *cr, double alpha), (cr, alpha))
SYW_CAIRO(void, cairo_path_destroy, (cairo_path_t *path), (path))
SYW_CAIRO(void, cairo_pattern_set_extend, (cairo_pattern_t *pattern, cairo_extend_t extend), (pattern, extend))
SYW_CAIRO(void, cairo_pattern_set_filter, (cairo_pattern_t *pattern, cairo_filter_t filter), (pattern, filter))
SYW_CAIRO(void, cairo_pop_group_to_source, (cairo_t *cr), (cr))
SYW_CAIRO(void, cairo_push_group, (cairo_t *cr), (cr))
SYW_CAIRO(void, cairo_rectangle, (cairo_t *cr, double x, double y, double width, double height), (cr, x, y, width, height))
SYW_CAIRO(void, cairo_reset_clip, (cairo_t *cr), (cr))
SYW_CAIRO(void, cairo_restore, (cairo_t *cr), (cr))
SYW_CAIRO(void, cairo_save, (cairo_t *cr), (cr))
SYW_CAIRO(void, cairo_scale, (cairo_t *cr, double sx, double sy), (cr, sx, sy))
SYW_CAIRO(void, cairo_set_dash, (cairo_t *cr, const double *dashes, int num_dashes, double offset), (cr, dashes, num_dashes, offset))
SYW_CAIRO(void, cairo_set_fill_rule, (cairo_t *cr, cairo_fill_rule_t fill_rule), (cr, fill_rule))
SYW_CAIRO(void, cairo_set_font_face, (cairo_t *cr, cairo_font_face_t *font_face), (cr, font_face))
SYW_CAIRO(void, cairo_set_font_options, (cairo_t *cr, const cairo_font_options_t *options), (cr, options))
SYW_CAIRO(void, cairo_set_font_size, (cairo_t *cr, double size), (cr, size))
SYW_CAIRO(void, cairo_set_line_cap, (cairo_t *cr, cairo_line_cap_t line_cap), (cr, line_cap))
SYW_CAIRO(void, cairo_set_line_join, (cairo_t *cr, cairo_line_join_t line_join), (cr, line_join))
SYW_CAIRO(void, cairo_set_line_width, (cairo_t *cr, double width), (cr, width))
SYW_CAIRO(void, cairo_set_operator, (cairo_t *cr, cairo_operator_t op), (cr, op))
SYW_CAIRO(void, cairo_set_source_rgb, (cairo_t *cr, double red, double green, double blue), (cr, red, green, blue))
SYW_CAIRO(void, cairo_set_source_rgba, (cairo_t *cr, double red, double green, double blue, double alpha), (cr, red, green, blue, alpha))
SYW_CAIRO(void, cairo_set_source_surface, (cairo_t *cr, cairo_surface_t *surface, double x, double y), (cr, surface, x, y))
SYW_CAIRO(void, cairo_show_glyphs, (cairo_t *cr, const cairo_glyph_t *glyphs, int num_glyphs), (cr, glyphs, num_glyphs))
SYW_CAIRO(cairo_status_t, cairo_status, (cairo_t *cr), (cr), CAIRO_STATUS_NO_MEMORY)
SYW_CAIRO(const char *, cairo_status_to_string, (cairo_status_t status), (status), "cairo is not loaded")
SYW_CAIRO(void, cairo_stroke, (cairo_t *cr), (cr))
SYW_CAIRO(void, cairo_stroke_preserve, (cairo_t *cr), (cr))
SYW_CAIRO(void, cairo_surface_destroy, (cairo_surface_t *surface), (surface))
SYW_CAIRO(void, cairo_surface_flush, (cairo_surface_t *surface), (surface))
SYW_CAIRO(void, cairo_surface_get_device_offset, (cairo_surface_t *surface, double *x_offset, double *y_offset), (surface, x_offset, y_offset))
SYW_CAIRO(void, cairo_surface_mark_dirty, (cairo_surface_t *surface), (surface))
SYW_CAIRO(cairo_status_t, cairo_surface_status, (cairo_surface_t *surface), (surface), CAIRO_STATUS_NO_MEMORY)
SYW_CAIRO(void, cairo_transform, (cairo_t *cr, const cairo_matrix_t *matrix), (cr, matrix))
SYW_CAIRO(void, cairo_translate, (cairo_t *cr, double tx, double ty), (cr, tx, ty))
SYW_CAIRO(void, cairo_user_to_device, (cairo_t *cr, double *x, double *y), (cr, x, y))
SYW_CAIRO(void, cairo_user_to_device_distance, (cairo_t *cr, double *dx, double *dy), (cr, dx, dy))
SYW_CAIRO(FT_Error, FT_Done_Face, (FT_Face face), (face), FT_Err_Cannot_Open_Resource)
SYW_CAIRO(FT_Error, FT_Get_Advance, (FT_Face face, FT_UInt gindex, FT_Int32 load_flags, FT_Fixed *padvance), (face, gindex, load_flags, padvance), FT_Err_Cannot_Open_Resource)
SYW_CAIRO(FT_UInt, FT_Get_Char_Index, (FT_Face face, FT_ULong charcode), (face, charcode), 0)
SYW_CAIRO(void *, FT_Get_Sfnt_Table, (FT_Face face, FT_Sfnt_Tag tag), (face, tag), nullptr)
SYW_CAIRO(FT_Error, FT_Init_FreeType, (FT_Library *alibrary), (alibrary), FT_Err_Cannot_Open_Resource)
SYW_CAIRO(FT_Error, FT_New_Face, (FT_Library library, const char *filepathname, FT_Long face_index, FT_Face *aface), (library, filepathname, face_index, aface), FT_Err_Cannot_Open_Resource)
// clang-format on
