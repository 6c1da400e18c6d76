// Draws the project's logo artwork, KESTRAVON-triangle_logo_2012.PNG: nested
// triangles on a dark ground. Run once by hand when the artwork changes; the
// build embeds the committed PNG, not this program's output.
//   c++ DrawLogo.cpp $(pkg-config --cflags --libs cairo) -o draw-logo && ./draw-logo OUT.png
#include <cairo.h>

#include <cmath>
#include <cstdio>

namespace {

constexpr double kPi = 3.14159265358979323846;

void Triangle(cairo_t* cr, double cx, double cy, double radius, double turn) {
  for (int i = 0; i < 3; ++i) {
    const double angle = turn + static_cast<double>(i) * 2.0 * kPi / 3.0 - kPi / 2.0;
    const double x = cx + radius * std::cos(angle), y = cy + radius * std::sin(angle);
    if (i == 0) {
      cairo_move_to(cr, x, y);
    } else {
      cairo_line_to(cr, x, y);
    }
  }
  cairo_close_path(cr);
}

}  // namespace

int main(int argc, char** argv) {
  const char* out = argc > 1 ? argv[1] : "KESTRAVON-triangle_logo_2012.PNG";
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 200, 200);
  cairo_t* cr = cairo_create(surface);

  cairo_pattern_t* ground = cairo_pattern_create_linear(0, 0, 0, 200);
  cairo_pattern_add_color_stop_rgb(ground, 0.0, 0.07, 0.09, 0.16);
  cairo_pattern_add_color_stop_rgb(ground, 1.0, 0.02, 0.03, 0.07);
  cairo_set_source(cr, ground);
  cairo_paint(cr);
  cairo_pattern_destroy(ground);

  // The big triangle, filled with a warm gradient.
  Triangle(cr, 100, 112, 82, 0.0);
  cairo_pattern_t* warm = cairo_pattern_create_linear(40, 40, 160, 170);
  cairo_pattern_add_color_stop_rgb(warm, 0.0, 0.98, 0.74, 0.18);
  cairo_pattern_add_color_stop_rgb(warm, 1.0, 0.86, 0.22, 0.12);
  cairo_set_source(cr, warm);
  cairo_fill(cr);
  cairo_pattern_destroy(warm);

  // The inverted inner triangle cut out in the ground colour.
  Triangle(cr, 100, 126, 41, kPi);
  cairo_set_source_rgb(cr, 0.05, 0.06, 0.12);
  cairo_fill(cr);

  // A small upright triangle inside it, and an outline around everything.
  Triangle(cr, 100, 129, 17, 0.0);
  cairo_set_source_rgb(cr, 0.35, 0.85, 0.95);
  cairo_fill(cr);
  Triangle(cr, 100, 112, 90, 0.0);
  cairo_set_line_width(cr, 3.0);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_source_rgb(cr, 0.95, 0.95, 0.9);
  cairo_stroke(cr);

  cairo_destroy(cr);
  const cairo_status_t status = cairo_surface_write_to_png(surface, out);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "draw-logo: %s\n", cairo_status_to_string(status));
    return 1;
  }
  return 0;
}
