/*
 * Condenses the audio passing through a run into lowest and highest values per stretch, and draws
 * them as one strip per channel. Blocks are added first, and each sample updates its channel's
 * track, which merges neighbouring stretches when full. Writing then lays out the input strips
 * above the output strips, adds named marks and a time axis, and saves the picture through a
 * temporary file. It does not change the tracks, so a picture can be written in mid-run and more
 * blocks added afterwards.
 */
#include "tools/plughost/WaveformPlot.h"

#include <cairo.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <mutex>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "platform/NumericNarrowing.h"
#include "tools/plughost/FileHelpers.h"

namespace plughost {

namespace {

constexpr std::size_t kMaxBins = 4096;  // even, and well above the picture's width
constexpr double kRange = 1.0;          // a strip shows -1 to +1

constexpr int kWidth = 1000;
constexpr int kLeft = 96;  // room for the strip labels
constexpr int kRight = 16;
constexpr int kTop = 48;
constexpr int kBottom = 40;
constexpr int kGap = 14;

struct Colour {
  double r, g, b;
};
constexpr Colour kInputColour{0.29, 0.44, 0.65};
constexpr Colour kOutputColour{0.85, 0.45, 0.12};
constexpr Colour kText{0.2, 0.2, 0.2};

void SetColour(cairo_t* cr, const Colour& colour) { cairo_set_source_rgb(cr, colour.r, colour.g, colour.b); }

std::string ChannelName(std::size_t channel, std::size_t count) {
  if (count == 2) return channel == 0 ? "left" : "right";
  return "channel " + std::to_string(channel + 1);
}

// Draws one track into the strip whose top edge is `top`.
void DrawTrack(cairo_t* cr, const WaveformPlot::Track& track, double top, double height, double width,
               const Colour& colour) {
  const double middle = top + height / 2.0;
  const double scale = height / (2.0 * kRange);
  // Maps a sample to a vertical position, with larger values higher up. In a strip 120 high with
  // its top at 48, zero lies at 108 and +0.5 at 108 - 0.5 * 60 = 78. Values beyond the range stick
  // to the strip's edge.
  auto y = [&](double value) { return middle - std::clamp(value, -kRange, kRange) * scale; };

  cairo_set_source_rgb(cr, 0.96, 0.96, 0.96);
  cairo_rectangle(cr, kLeft, top, width, height);
  cairo_fill(cr);
  // The normaliser's targets, and zero.
  cairo_set_line_width(cr, 1.0);
  const double dashes[] = {4.0, 3.0};
  cairo_set_source_rgb(cr, 0.75, 0.75, 0.75);
  cairo_set_dash(cr, dashes, 2, 0.0);
  for (const double level : {0.5, -0.5}) {
    // The half pixel centres a line one unit wide on a pixel row; on a whole coordinate it would
    // be smeared over two.
    cairo_move_to(cr, kLeft, std::round(y(level)) + 0.5);
    cairo_line_to(cr, kLeft + width, std::round(y(level)) + 0.5);
  }
  cairo_stroke(cr);
  // The dash pattern stays set in the context, so it is switched off before the solid zero line
  // and everything drawn later.
  cairo_set_dash(cr, nullptr, 0, 0.0);
  cairo_move_to(cr, kLeft, std::round(middle) + 0.5);
  cairo_line_to(cr, kLeft + width, std::round(middle) + 0.5);
  cairo_stroke(cr);

  const std::size_t bins = track.low.size();
  if (bins == 0) return;
  SetColour(cr, colour);
  const std::size_t columns = static_cast<std::size_t>(width);
  for (std::size_t x = 0; x < columns; ++x) {
    // Spreads the stretches over the 888 pixel columns with integer arithmetic. With 4096 of them,
    // column 0 merges 0 to 3; with just 100, columns 0 to 8 all show stretch 0, and the next line
    // keeps each range from being empty.
    std::size_t first = x * bins / columns;
    std::size_t last = (x + 1) * bins / columns;
    if (last <= first) last = first + 1;
    float low = track.low[first], high = track.high[first];
    for (std::size_t b = first + 1; b < last && b < bins; ++b) {
      low = std::min(low, track.low[b]);
      high = std::max(high, track.high[b]);
    }
    // A stretch that begins with NaN keeps it through min and max, and clamp passes it on; such a
    // column stays blank.
    if (std::isnan(low) || std::isnan(high)) continue;
    const double upper = std::floor(y(static_cast<double>(high)));
    // Rounding goes outwards, and a bar is at least one pixel high, so silence still shows as a
    // thin line.
    const double lower = std::ceil(y(static_cast<double>(low)));
    cairo_rectangle(cr, kLeft + static_cast<double>(x), upper, 1.0, std::max(1.0, lower - upper));
  }
  // All columns were gathered into one path and are filled together.
  cairo_fill(cr);
}

#if defined(__SANITIZE_ADDRESS__)
// Text brings in fontconfig, which holds what it parsed of its configuration
// until it is shut down; the leak check at exit would count that as lost.
void ReleaseFontsAtExit() {
  static std::once_flag registered;
  // Registered once per process, however many pictures are written.
  std::call_once(registered, [] {
    std::atexit([] {
      // Cairo's cached fonts refer to fontconfig objects, so they are released before fontconfig
      // shuts down.
      cairo_debug_reset_static_data();
      FcFini();
    });
  });
}
#else
void ReleaseFontsAtExit() {}
#endif

}  // namespace

// Adds one sample to the current stretch, or starts a new one when inLastBin is 0. Memory stays
// bounded: when sample 4097 arrives, 4096 stretches of one frame become 2048 of two, and the
// sample opens the next. Merging happens just as a new stretch starts, so all the merged ones are
// complete and of equal length.
void WaveformPlot::Track::add(double sample) {
  const float value = ToSinglePrecision(sample);
  if (inLastBin == 0) {
    if (low.size() == kMaxBins) {
      // Halve the number of stretches: neighbours become one.
      for (std::size_t b = 0; b < kMaxBins / 2; ++b) {
        // Working in place is sound because the write position b never passes the read positions
        // 2b and 2b + 1.
        low[b] = std::min(low[2 * b], low[2 * b + 1]);
        high[b] = std::max(high[2 * b], high[2 * b + 1]);
      }
      low.resize(kMaxBins / 2);
      high.resize(kMaxBins / 2);
      framesPerBin *= 2;
    }
    low.push_back(value);
    high.push_back(value);
  } else {
    low.back() = std::min(low.back(), value);
    high.back() = std::max(high.back(), value);
  }
  // Back to 0 once the stretch is full, which makes the next sample open a new one.
  if (++inLastBin == framesPerBin) inLastBin = 0;
  ++frames;
}

void WaveformPlot::add(std::vector<Track>* tracks, const Block& block, std::size_t frames) {
  // Tracks appear with the first block that has their channel and are not removed by a narrower
  // one.
  if (tracks->size() < block.size()) tracks->resize(block.size());
  for (std::size_t c = 0; c < block.size(); ++c) {
    for (std::size_t i = 0; i < frames; ++i) (*tracks)[c].add(block[c][i]);
  }
}

bool WaveformPlot::write(const std::string& path, double sampleRate, const std::string& title,
                         std::string* error) const {
  const std::size_t rows = inputs_.size() + outputs_.size();
  // Up to four strips are 120 pixels high; more share 480 pixels, so eight get 60 each. From
  // twelve on they stay at 40 and the picture grows taller instead.
  const int stripHeight = rows <= 4 ? 120 : std::max(40, 480 / static_cast<int>(rows));
  // The gap after the last strip is taken off again: stereo in and out gives 48 + 4 * 134 - 14 +
  // 40 = 610.
  const int height = kTop + static_cast<int>(rows) * (stripHeight + kGap) - kGap + kBottom;
  const double width = kWidth - kLeft - kRight;

  ReleaseFontsAtExit();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1.0, 1.0, 1.0);
  cairo_paint(cr);
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);

  SetColour(cr, kText);
  cairo_set_font_size(cr, 15.0);
  cairo_move_to(cr, kLeft, 20.0);
  cairo_show_text(cr, title.c_str());

  cairo_set_font_size(cr, 12.0);
  std::size_t row = 0;
  // The row number runs on across both sides, which places the outputs below the last input.
  for (int side = 0; side < 2; ++side) {
    const std::vector<Track>& tracks = side == 0 ? inputs_ : outputs_;
    for (std::size_t c = 0; c < tracks.size(); ++c, ++row) {
      const double top = kTop + static_cast<double>(row) * (stripHeight + kGap);
      DrawTrack(cr, tracks[c], top, stripHeight, width, side == 0 ? kInputColour : kOutputColour);
      SetColour(cr, side == 0 ? kInputColour : kOutputColour);
      cairo_move_to(cr, 8.0, top + stripHeight / 2.0 - 2.0);
      cairo_show_text(cr, side == 0 ? "input" : "output");
      SetColour(cr, kText);
      cairo_move_to(cr, 8.0, top + stripHeight / 2.0 + 13.0);
      cairo_show_text(cr, ChannelName(c, tracks.size()).c_str());
      cairo_set_font_size(cr, 10.0);
      // The second number is a share of the strip's height from its top: +0.5 is a quarter of the
      // way down, matching the dashed lines in DrawTrack.
      for (const auto& [text, level] : {std::pair<const char*, double>{"+0.5", 0.25}, {"-0.5", 0.75}}) {
        cairo_text_extents_t extents{};
        cairo_text_extents(cr, text, &extents);
        // Subtracting the text's advance aligns the labels to the right, just short of the strip.
        cairo_move_to(cr, kLeft - 6.0 - extents.x_advance, top + level * stripHeight + 4.0);
        cairo_show_text(cr, text);
      }
      cairo_set_font_size(cr, 12.0);
    }
  }

  // A time axis in whole seconds (tenths for short runs), and the named
  // stretches as lines through every strip.
  const std::size_t frames = inputs_.empty() ? (outputs_.empty() ? 0 : outputs_[0].frames) : inputs_[0].frames;
  // Without frames or a positive sample rate the length is 0, and both marks and axis are left
  // out.
  const double seconds = sampleRate > 0.0 ? static_cast<double>(frames) / sampleRate : 0.0;
  if (seconds > 0.0) {
    cairo_set_font_size(cr, 11.0);
    cairo_set_line_width(cr, 1.0);
    for (const Mark& mark : marks_) {
      // Marks outside the run are dropped, and so is NaN. One at 0 gets its name but no line, as
      // it falls on the strips' left edge.
      if (!(mark.seconds >= 0.0 && mark.seconds < seconds)) continue;
      const double x = std::round(kLeft + mark.seconds / seconds * width) + 0.5;
      if (mark.seconds > 0.0) {
        cairo_set_source_rgb(cr, 0.55, 0.55, 0.55);
        cairo_move_to(cr, x, kTop - 12.0);
        cairo_line_to(cr, x, height - kBottom);
        cairo_stroke(cr);
      }
      SetColour(cr, kText);
      cairo_move_to(cr, x + 4.0, kTop - 4.0);
      cairo_show_text(cr, mark.name.c_str());
    }
    cairo_set_font_size(cr, 12.0);
    const double step = seconds >= 4.0 ? 1.0 : seconds >= 0.4 ? 0.1 : 0.01;
    const double axis = height - kBottom + 4.0;
    SetColour(cr, kText);
    cairo_set_line_width(cr, 1.0);
    // The small addition makes up for rounding: 0.6 / 0.1 comes out just under 6 and would lose
    // its last tick.
    const int ticks = static_cast<int>(std::floor(seconds / step + 1e-9));
    // Thins out the labels but not the ticks: 60 ticks are labelled every fifth, 10 ticks each.
    const int labelEvery = std::max(1, ticks / 12);
    for (int tick = 0; tick <= ticks; ++tick) {
      const double x = std::round(kLeft + tick * step / seconds * width) + 0.5;
      cairo_move_to(cr, x, axis);
      cairo_line_to(cr, x, axis + 4.0);
      cairo_stroke(cr);
      if (tick % labelEvery != 0) continue;
      char label[32];
      // The decimals follow the step, so neighbouring ticks do not print the same number.
      std::snprintf(label, sizeof label, step >= 1.0 ? "%.0f" : step >= 0.1 ? "%.1f" : "%.2f", tick * step);
      cairo_move_to(cr, x - 6.0, axis + 17.0);
      cairo_show_text(cr, label);
    }
    cairo_move_to(cr, kLeft + width - 60.0, axis + 30.0);
    cairo_show_text(cr, "seconds");
  }
  cairo_destroy(cr);

  std::string temporaryPath;
  const int fd = CreateTemporaryBeside(path, &temporaryPath, error);
  if (fd < 0) {
    cairo_surface_destroy(surface);
    return false;
  }
  // Cairo opens the file by name itself; the descriptor served to create it.
  close(fd);
  // Also reports a surface that could not be created, since cairo keeps such an error in the
  // object and ignores the drawing calls made on it.
  const cairo_status_t status = cairo_surface_write_to_png(surface, temporaryPath.c_str());
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    *error = "cannot write " + path + ": " + cairo_status_to_string(status);
    unlink(temporaryPath.c_str());
    return false;
  }
  return MoveIntoPlace(temporaryPath, path, error);
}

}  // namespace plughost
