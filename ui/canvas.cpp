// The software canvas: every primitive writes its pixels at once through one
// source-over blend, with coverage from the signed distance of the pixel
// centre to the shape's edge (polygons: 4 x 4 samples). Each shape scans only
// its bounding box widened by one pixel and cut to the clip.
#include "ui/canvas.h"

#include <cmath>
#include <cstring>

#include "ui/fonts.h"

namespace {

// Shapes take their rows and columns from span(), work out a coverage for each pixel and hand it
// to qc_blend, which does the mixing and tests the clip again; qc_fill alone writes words
// directly. qc_init has to run first, since it sets the buffer, the size and both rectangles that
// later calls depend on. The clip always derives from the limit rectangle, so changing the limit
// also resets the clip. Text is decoded by qc_utf8_next, looked up by find_glyph and blended from
// 4-bit coverage bitmaps through the same qc_blend.
constexpr float kTwoPi = 6.28318530717958647692f;

// With a NaN on either side the comparison is false and the second argument comes back, so the
// argument order decides whether a NaN survives.
inline float minf(float a, float b) { return a < b ? a : b; }
inline float maxf(float a, float b) { return a > b ? a : b; }
inline float clampf(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }

// The scan range [*a, *b) of rows or columns for a shape spanning lo..hi:
// from floor(lo) - 1 to ceil(hi) + 1, cut to the clip. Works in double and
// clamps before converting, so huge or non-finite positions scan nothing
// beyond the clip. 0 when the range is empty.
int span(float lo, float hi, int c0, int c1, int* a, int* b) {
  if (!(lo <= hi)) return 0;  // also catches NaN
  const double s = std::floor(double(lo)) - 1.0, e = std::ceil(double(hi)) + 1.0;
  *a = s < c0 ? c0 : s > c1 ? c1 : int(s);
  *b = e > c1 ? c1 : e < c0 ? c0 : int(e);
  // A shape wholly beside the clip has both ends clamped to the same edge, which makes the range
  // empty.
  return *a < *b;
}

// Signed distance from (px, py) to a rounded rectangle given by its centre,
// half sizes and radius (negative inside).
inline float rrect_sd(float px, float py, float cx, float cy, float hx, float hy, float r) {
  // q is the offset from the centre of the nearest corner circle. With half sizes 10 and 5, radius
  // 2 and a point 12 to the right of the centre, qx is 4 and qy is -3, giving 4 + 0 - 2 = 2
  // outside. At the centre itself the result is -3 - 2 = -5.
  const float qx = std::fabs(px - cx) - (hx - r);
  const float qy = std::fabs(py - cy) - (hy - r);
  const float mx = maxf(qx, 0.0f), my = maxf(qy, 0.0f);
  return std::sqrt(mx * mx + my * my) + minf(maxf(qx, qy), 0.0f) - r;
}

const ui_glyph* find_glyph(int font, u32 cp) {
  const ui_font& f = ui_fonts[font];
  const ui_glyph* run = ui_glyphs + f.first;
  for (int pass = 0; pass < 2; ++pass) {
    // The direct index holds only where a font's run starts at the space and has no gaps; the
    // comparison of cp checks that, and a mismatch falls through to the linear search.
    if (font <= 9 && cp >= 32 && cp <= 126 && int(cp - 32) < f.count && run[cp - 32].cp == cp) return &run[cp - 32];
    for (int i = 0; i < f.count; ++i)
      if (run[i].cp == cp) return &run[i];
    // A lower-case letter the font lacks is tried once more as its capital ('a' 97 becomes 'A'
    // 65). Anything else ends here as null, and the text functions then skip the character without
    // moving the pen.
    if (cp < 'a' || cp > 'z') break;
    cp -= 'a' - 'A';
  }
  return nullptr;
}

// find_glyph indexes ui_fonts unchecked, so the text functions test the font number here before
// they call it.
bool bad_font(int font) { return font < 0 || font > 11; }

}  // namespace

// The buffer stays the caller's and must hold w * h words; nothing is written to it here. Because
// on_text is cleared, a listener has to be set after this call.
void qc_init(qcanvas* c, u32* pixels, s32 w, s32 h) {
  c->px = pixels;
  c->w = w < 0 ? 0 : w;
  c->h = h < 0 ? 0 : h;
  c->lx0 = c->ly0 = 0;
  c->lx1 = c->w;
  c->ly1 = c->h;
  c->on_text = nullptr;
  qc_unclip(c);
}

// Measured against the whole canvas and not the previous limit, so a later call can widen it
// again. The sums are 64-bit to keep x + w from overflowing: on a canvas 1000 wide, x 900 and w
// 300 give 900 to 1000. A negative size gives an empty limit, not an inverted one.
void qc_limit(qcanvas* c, s32 x, s32 y, s32 w, s32 h) {
  const s64 x1 = s64(x) + w, y1 = s64(y) + h;
  c->lx0 = x < 0 ? 0 : x > c->w ? c->w : x;
  c->ly0 = y < 0 ? 0 : y > c->h ? c->h : y;
  c->lx1 = s32(x1 > c->w ? c->w : x1 < c->lx0 ? c->lx0 : x1);
  c->ly1 = s32(y1 > c->h ? c->h : y1 < c->ly0 ? c->ly0 : y1);
  qc_unclip(c);
}

void qc_unclip(qcanvas* c) {
  c->cx0 = c->lx0;
  c->cy0 = c->ly0;
  c->cx1 = c->lx1;
  c->cy1 = c->ly1;
}

// Cuts against the limit only, so a second call replaces the earlier clip and does not intersect
// with it.
void qc_clip(qcanvas* c, s32 x, s32 y, s32 w, s32 h) {
  const s64 x1 = s64(x) + w, y1 = s64(y) + h;
  c->cx0 = x > c->lx0 ? x : c->lx0;
  c->cy0 = y > c->ly0 ? y : c->ly0;
  c->cx1 = s32(x1 < c->lx1 ? x1 : c->lx1);
  c->cy1 = s32(y1 < c->ly1 ? y1 : c->ly1);
  // An empty intersection stays empty: never an inverted rectangle.
  if (c->cx1 < c->cx0) c->cx1 = c->cx0 = c->cx0 > c->lx1 ? c->lx1 : c->cx0;
  // With a limit of 0 to 100, y 150 and h 20 first give 150 to 100; both ends then become 100,
  // which scans no rows and stays inside the limit.
  if (c->cy1 < c->cy0) c->cy1 = c->cy0 = c->cy0 > c->ly1 ? c->ly1 : c->cy0;
  if (c->cx1 < c->cx0) c->cx1 = c->cx0;
  if (c->cy1 < c->cy0) c->cy1 = c->cy0;
}

void qc_fill(qcanvas* c, u32 colour) {
  for (int y = c->cy0; y < c->cy1; ++y) {
    u32* row = c->px + size_t(y) * size_t(c->w);
    for (int x = c->cx0; x < c->cx1; ++x) row[x] = colour;
  }
}

// Source-over for straight alpha: the colours are weighted by their alphas and divided by the
// resulting alpha, so the stored colour is never premultiplied.
void qc_blend(qcanvas* c, int x, int y, u32 colour, float cov) {
  // Writing the test as !(cov > 0) also drops a NaN coverage.
  if (x < c->cx0 || x >= c->cx1 || y < c->cy0 || y >= c->cy1 || !(cov > 0.0f)) return;
  u8* d = reinterpret_cast<u8*>(c->px + size_t(y) * size_t(c->w) + size_t(x));
  const u32 a = colour >> 24;
  const u32 src[3] = {colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF};
  // A shortcut for the common opaque pixel; the general formula gives the same bytes, since g
  // would be 0.
  if (cov >= 1.0f && a == 255) {
    d[0] = u8(src[0]);
    d[1] = u8(src[1]);
    d[2] = u8(src[2]);
    d[3] = 255;
    return;
  }
  const u32 sa = u32(std::floor(float(a) * minf(cov, 1.0f) + 0.5f));
  if (sa == 0) return;
  // g and h are the destination's and the total weight, scaled by 255. White at sa 128 over opaque
  // black gives g = 32385 and h = 65025, so each channel becomes 128 and the alpha stays 255. Over
  // a fully transparent pixel g is 0 and the source colour is taken unchanged. The largest sums
  // fit easily in 32 bits.
  const u32 g = (255 - sa) * d[3];
  const u32 h = g + 255 * sa;
  if (h == 0) return;
  for (int k = 0; k < 3; ++k) d[k] = u8((255 * sa * src[k] + g * d[k] + h / 2) / h);
  d[3] = u8((h + 127) / 255);
}

void qc_rrect(qcanvas* c, float x, float y, float w, float h, float radius, u32 colour) {
  if (!(w > 0.0f) || !(h > 0.0f)) return;
  // A radius beyond half the shorter side would make the corner circles overlap: 10 by 6 with
  // radius 8 uses 3.
  const float r = maxf(minf(minf(radius, w * 0.5f), h * 0.5f), 0.0f);
  const float hx = w * 0.5f, hy = h * 0.5f, cx = x + hx, cy = y + hy;
  const float x1 = x + w, y1 = y + h;
  int r0, r1, c0, c1;
  if (!span(y, y1, c->cy0, c->cy1, &r0, &r1) || !span(x, x1, c->cx0, c->cx1, &c0, &c1)) return;
  for (int j = r0; j < r1; ++j) {
    const float py = float(j) + 0.5f;
    const float dy = minf(py - y, y1 - py);
    // Rows between the corner arcs need only the distances to the straight edges, which avoids a
    // square root per pixel.
    const bool straight = py >= y + r && py <= y1 - r;
    for (int i = c0; i < c1; ++i) {
      const float px = float(i) + 0.5f;
      float cov;
      if (straight) {
        // Half a pixel is added so that an edge on a whole coordinate stays sharp: with x at 10,
        // pixel 9 gets 0 and pixel 10 gets 1, while x at 10.25 gives pixel 10 a coverage of 0.75.
        // Values above 1 are capped in qc_blend.
        cov = minf(minf(px - x, x1 - px), dy) + 0.5f;
      } else if (px >= x + r && px <= x1 - r) {
        cov = dy + 0.5f;
      } else {
        cov = 0.5f - rrect_sd(px, py, cx, cy, hx, hy, r);
      }
      if (cov > 0.0f) qc_blend(c, i, j, colour, cov);
    }
  }
}

// The stroke lies wholly inside the rectangle: its coverage is that of the outer shape minus that
// of the same shape shrunk by the thickness. When the thickness leaves no hole, the shape is drawn
// solid.
void qc_rrect_line(qcanvas* c, float x, float y, float w, float h, float radius, float thickness, u32 colour) {
  if (!(w > 0.0f) || !(h > 0.0f) || !(thickness > 0.0f)) return;
  const float r = maxf(minf(minf(radius, w * 0.5f), h * 0.5f), 0.0f);
  const float t = thickness;
  const float hx = w * 0.5f, hy = h * 0.5f, cx = x + hx, cy = y + hy;
  const float ihx = hx - t, ihy = hy - t, ir = maxf(r - t, 0.0f);
  const bool inner = ihx > 0.0f && ihy > 0.0f;
  const float skip = maxf(r, t) + 2.0f;  // centres this far inside every edge see nothing
  int r0, r1, c0, c1;
  if (!span(y, y + h, c->cy0, c->cy1, &r0, &r1) || !span(x, x + w, c->cx0, c->cx1, &c0, &c1)) return;
  for (int j = r0; j < r1; ++j) {
    const float py = float(j) + 0.5f;
    const bool mid_row = py > y + skip && py < y + h - skip;
    for (int i = c0; i < c1; ++i) {
      const float px = float(i) + 0.5f;
      if (mid_row && px > x + skip && px < x + w - skip) {
        // The first column whose centre reaches the right-hand stroke zone: with x 0, w 100 and
        // skip 6 that is ceil(93.5) = 94. The clamp comes before the conversion to int, and one is
        // subtracted because the loop adds it back.
        double next = std::ceil(double(x + w - skip) - 0.5);  // jump over the interior
        if (next > c1) next = c1;
        i = int(next) - 1;
        continue;
      }
      const float outer = 0.5f - rrect_sd(px, py, cx, cy, hx, hy, r);
      if (outer <= 0.0f) continue;
      float in = 0.0f;
      if (inner) in = minf(1.0f, maxf(0.0f, 0.5f - rrect_sd(px, py, cx, cy, ihx, ihy, minf(ir, minf(ihx, ihy)))));
      // The outer coverage must be capped before the subtraction; five pixels inside it is 5.5,
      // and less the inner 1 it would still paint the hole.
      qc_blend(c, i, j, colour, minf(1.0f, outer) - in);
    }
  }
}

void qc_circle(qcanvas* c, float cx, float cy, float radius, u32 colour) {
  int r0, r1, c0, c1;
  if (!span(cy - radius, cy + radius, c->cy0, c->cy1, &r0, &r1) ||
      !span(cx - radius, cx + radius, c->cx0, c->cx1, &c0, &c1))
    return;
  for (int j = r0; j < r1; ++j) {
    const float dy = float(j) + 0.5f - cy;
    for (int i = c0; i < c1; ++i) {
      const float dx = float(i) + 0.5f - cx;
      const float cov = 0.5f - (std::sqrt(dx * dx + dy * dy) - radius);
      if (cov > 0.0f) qc_blend(c, i, j, colour, cov);
    }
  }
}

void qc_poly(qcanvas* c, const float* xy, int count, u32 colour) {
  if (!xy || count < 3) return;
  float x0 = xy[0], x1 = xy[0], y0 = xy[1], y1 = xy[1];
  for (int k = 1; k < count; ++k) {
    x0 = minf(x0, xy[2 * k]);
    x1 = maxf(x1, xy[2 * k]);
    y0 = minf(y0, xy[2 * k + 1]);
    y1 = maxf(y1, xy[2 * k + 1]);
  }
  int r0, r1, c0, c1;
  if (!span(y0, y1, c->cy0, c->cy1, &r0, &r1) || !span(x0, x1, c->cx0, c->cx1, &c0, &c1)) return;
  static const float kSub[4] = {0.125f, 0.375f, 0.625f, 0.875f};
  for (int j = r0; j < r1; ++j) {
    for (int i = c0; i < c1; ++i) {
      int inside = 0;
      for (int sy = 0; sy < 4; ++sy) {
        const float py = float(j) + (float(sy) + 0.5f) / 4.0f;
        for (int sx = 0; sx < 4; ++sx) {
          const float px = float(i) + kSub[sx];
          bool odd = false;
          // The first edge runs from the last point to the first, so the caller need not repeat
          // the starting point.
          for (int k = 0, l = count - 1; k < count; l = k++) {
            const float ax = xy[2 * l], ay = xy[2 * l + 1], bx = xy[2 * k], by = xy[2 * k + 1];
            // Counting one end of an edge but not the other makes a shared vertex count correctly,
            // and it skips horizontal edges, so the division below never has a zero divisor.
            if ((ay > py) == (by > py)) continue;
            const float cross = ax + (py - ay) * (bx - ax) / (by - ay);
            if (px < cross) odd = !odd;
          }
          inside += odd;
        }
      }
      if (inside) qc_blend(c, i, j, colour, float(inside) / 16.0f);
    }
  }
}

void qc_line(qcanvas* c, float x0, float y0, float x1, float y1, float width, u32 colour) {
  const float hw = width * 0.5f;
  int r0, r1, c0, c1;
  if (!span(minf(y0, y1) - hw, maxf(y0, y1) + hw, c->cy0, c->cy1, &r0, &r1) ||
      !span(minf(x0, x1) - hw, maxf(x0, x1) + hw, c->cx0, c->cx1, &c0, &c1))
    return;
  const float bx = x1 - x0, by = y1 - y0, len2 = bx * bx + by * by;
  for (int j = r0; j < r1; ++j) {
    const float py = float(j) + 0.5f - y0;
    for (int i = c0; i < c1; ++i) {
      const float px = float(i) + 0.5f - x0;
      // t is the nearest place on the segment, from 0 at the start to 1 at the end. Clamping it
      // gives round ends, and a line of zero length becomes a round dot.
      const float t = len2 > 0.0f ? clampf((px * bx + py * by) / len2, 0.0f, 1.0f) : 0.0f;
      const float dx = px - t * bx, dy = py - t * by;
      const float cov = 0.5f - (std::sqrt(dx * dx + dy * dy) - hw);
      if (cov > 0.0f) qc_blend(c, i, j, colour, cov);
    }
  }
}

void qc_arc(qcanvas* c, float cx, float cy, float radius, float a, float b, float width, u32 colour) {
  if (!std::isfinite(a) || !std::isfinite(b)) return;
  // The ends are put in rising order, so swapping a and b draws the same arc and not its
  // complement.
  if (b < a) {
    const float t = a;
    a = b;
    b = t;
  }
  const float hw = width * 0.5f, ext = std::fabs(radius) + hw;
  int r0, r1, c0, c1;
  if (!span(cy - ext, cy + ext, c->cy0, c->cy1, &r0, &r1) || !span(cx - ext, cx + ext, c->cx0, c->cx1, &c0, &c1))
    return;
  const float ax = cx + radius * std::cos(a), ay = cy + radius * std::sin(a);
  const float bx = cx + radius * std::cos(b), by = cy + radius * std::sin(b);
  for (int j = r0; j < r1; ++j) {
    const float py = float(j) + 0.5f;
    for (int i = c0; i < c1; ++i) {
      const float px = float(i) + 0.5f;
      float th = std::atan2(py - cy, px - cx);
      // atan2 gives -pi to pi, so the angle is raised by whole turns to reach a. With a at 3, an
      // angle of -3 becomes about 3.28 and counts as on the arc if b is at least that.
      if (th < a) th += kTwoPi * std::ceil((a - th) / kTwoPi);
      for (int k = 0; th < a && k < 4; ++k) th += kTwoPi;  // rounding of the step above
      float d;
      if (th <= b) {
        d = std::fabs(std::sqrt((px - cx) * (px - cx) + (py - cy) * (py - cy)) - radius) - hw;
      } else {
        // Outside the sweep the distance to the nearer end point counts, which gives the stroke
        // round ends.
        const float da = std::sqrt((px - ax) * (px - ax) + (py - ay) * (py - ay));
        const float db = std::sqrt((px - bx) * (px - bx) + (py - by) * (py - by));
        d = minf(da, db) - hw;
      }
      const float cov = 0.5f - d;
      if (cov > 0.0f) qc_blend(c, i, j, colour, cov);
    }
  }
}

u32 qc_utf8_next(const char** s) {
  const u8* p = reinterpret_cast<const u8*>(*s);
  const u32 b0 = *p++;
  // The lead byte sets how many bytes should follow. A stray continuation byte needs none and is
  // returned as it is, so decoding always moves forward. On the terminator itself the pointer
  // would step past it, so callers test for the end first.
  int need = b0 < 0xC0 ? 0 : b0 < 0xE0 ? 1 : b0 < 0xF0 ? 2 : 3;
  int have = 0;
  while (have < need && p[have]) ++have;
  u32 cp;
  // A sequence cut short by the end takes the longest shorter form.
  switch (have) {
    case 0:
      cp = b0;
      break;
    case 1:
      cp = (b0 & 0x1F) << 6 | (p[0] & 0x3F);
      break;
    case 2:
      // For example E2 80 A6 gives 0x2000 | 0 | 0x26 = 0x2026.
      cp = (b0 & 0x0F) << 12 | (p[0] & 0x3F) << 6 | (p[1] & 0x3F);
      break;
    default:
      cp = (b0 & 0x07) << 18 | (p[0] & 0x3F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F);
      break;
  }
  *s = reinterpret_cast<const char*>(p + have);
  return cp;
}

int qc_font_size(int font) { return bad_font(font) ? 0 : ui_fonts[font].size; }
int qc_font_ascent(int font) { return bad_font(font) ? 0 : ui_fonts[font].ascent; }

int qc_text_width(int font, const char* text, int spacing) {
  if (!text || bad_font(font)) return 0;
  s64 sum = 0;
  int n = 0;
  while (*text) {
    const ui_glyph* g = find_glyph(font, qc_utf8_next(&text));
    if (!g) continue;
    sum += g->adv;
    ++n;
  }
  // Advances are in sixteenths of a pixel and are rounded once, on the sum: 100 + 90 gives 12.
  // Spacing counts only between glyphs here, whereas qc_text adds it after the last one too.
  return int((sum + 8) / 16) + (n > 0 ? spacing * (n - 1) : 0);
}

int qc_text(qcanvas* c, int font, float x, float y, const char* text, u32 colour, int spacing) {
  if (!text || bad_font(font) || !std::isfinite(x) || !std::isfinite(y)) return 0;
  const double base_d = std::floor(double(y) + 0.5);
  // Keeps the conversion to int in range; a baseline this far off draws nothing and returns 0.
  if (base_d < -1e6 || base_d > 1e6) return 0;
  const int base = int(base_d);
  // The listener gets the whole text before any clipping, so it also hears of text that ends up
  // invisible.
  if (c->on_text) c->on_text(text);
  double pen = x;
  while (*text) {
    const ui_glyph* g = find_glyph(font, qc_utf8_next(&text));
    if (!g) continue;
    // Only the drawing position is rounded; the pen keeps its fraction, so rounding errors do not
    // add up along the line.
    const double pd = std::floor(pen + 0.5);
    if (g->h && pd > -1e6 && pd < 1e6) {
      const int gx = int(pd) + g->xoff, gy = base + g->yoff;
      if (gx < c->cx1 && gx + g->w > c->cx0 && gy < c->cy1 && gy + g->h > c->cy0) {
        const u8* bits = ui_font_bits + g->bits;
        // Two pixels share a byte, the left one in the high half, and each row starts on a new
        // byte: a glyph 5 wide takes 3 bytes per row.
        const int stride = (g->w + 1) / 2;
        for (int row = 0; row < g->h; ++row) {
          const int py = gy + row;
          if (py < c->cy0 || py >= c->cy1) continue;
          for (int col = 0; col < g->w; ++col) {
            const u8 byte = bits[row * stride + col / 2];
            const int v = (col & 1) ? (byte & 15) : (byte >> 4);
            if (v) qc_blend(c, gx + col, py, colour, float(v) / 15.0f);
          }
        }
      }
    }
    pen += double(g->adv) / 16.0 + spacing;
  }
  return int(std::floor(pen - double(x) + 0.5));
}

int qc_text_fit(qcanvas* c, int font, float x, float y, float max_w, const char* text, u32 colour, int align) {
  if (!text || bad_font(font)) return 0;
  char buf[160 + 3];
  size_t n = std::strlen(text);
  // At least one byte is dropped before the ellipsis is added, so the text, its three bytes and
  // the terminator fit in the buffer.
  if (n > 159) n = 159;
  std::memcpy(buf, text, n);
  buf[n] = 0;
  int w = qc_text_width(font, buf, 0);
  if (float(w) > max_w) {
    for (;;) {
      // No characters are left: the ellipsis is tried alone, and if even that is too wide nothing
      // is drawn.
      if (n == 0) {
        std::memcpy(buf, "\xE2\x80\xA6", 4);
        w = qc_text_width(font, buf, 0);
        if (float(w) > max_w) return 0;
        break;
      }
      // Drop the last character: its continuation bytes and its lead byte.
      while (n > 0 && (u8(buf[n - 1]) & 0xC0) == 0x80) --n;
      if (n > 0) --n;
      while (n > 0 && buf[n - 1] == ' ') --n;
      std::memcpy(buf + n, "\xE2\x80\xA6", 4);
      w = qc_text_width(font, buf, 0);
      if (float(w) <= max_w) break;
    }
  }
  float at = x;
  if (align == 1) at = x + (max_w - float(w)) / 2.0f;
  if (align == 2) at = x + max_w - float(w);
  return qc_text(c, font, at, y, buf, colour, 0);
}
