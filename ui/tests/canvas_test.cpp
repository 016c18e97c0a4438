// The software canvas on tiny buffers: exact blend results, the limit and
// clip rectangles, coverage of each shape at its edges, the built-in fonts,
// UTF-8 decoding and text fitting.
#include "ui/canvas.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ui/fonts.h"

namespace {

struct Canvas {
  Canvas(int w, int h, u32 fill = 0) : px(size_t(w) * size_t(h), fill), w(w) { qc_init(&c, px.data(), w, h); }
  u32 at(int x, int y) const { return px[size_t(y) * size_t(w) + size_t(x)]; }
  int touched(u32 background = 0) const {
    int n = 0;
    for (u32 p : px) n += p != background;
    return n;
  }
  std::vector<u32> px;
  int w;
  qcanvas c;
};

constexpr u32 RED = 0xFF0000FF, GREEN = 0xFF00FF00, WHITE = 0xFFFFFFFF;

struct BlendCase {
  const char* what;
  u32 dst, colour;
  float cov;
  u32 want;
};

TEST(CanvasBlend, SourceOverOnStraightAlpha) {
  const BlendCase cases[] = {
      {"opaque full coverage replaces", 0x80402010, 0xFF336699, 1.0f, 0xFF336699},
      {"coverage above 1 counts as 1", 0x00000000, 0xFF336699, 7.0f, 0xFF336699},
      {"half over transparent: colour, alpha 128", 0x00000000, 0xFF336699, 0.5f, 0x80336699},
      {"half red over opaque green", GREEN, RED, 0.5f, 0xFF007F80},
      {"colour alpha scales coverage", 0x00000000, 0x80112233, 1.0f, 0x80112233},
      {"alpha 128 at coverage 0.5 rounds 64 up", GREEN, 0x80FFFFFF, 0.5f, 0xFF40FF40},
      {"over translucent destination", 0x80000000, 0x80FFFFFF, 1.0f, 0xC0AAAAAA},
      {"coverage that rounds to alpha 0", 0x12345678, 0xFF000000, 0.001f, 0x12345678},
      {"zero coverage", 0x12345678, RED, 0.0f, 0x12345678},
      {"negative coverage", 0x12345678, RED, -1.0f, 0x12345678},
      {"transparent colour", 0x12345678, 0x00FFFFFF, 1.0f, 0x12345678},
      // sa 1 over alpha 128: g = 254 x 128 = 32512, h = 32767; each channel
      // (255 x 0x33 + 32512 x 0xC8 + 16383) / 32767 = 199.3 (198.8 without
      // the h / 2), alpha (32767 + 127) / 255 = 128.99 (129.0 with 128).
      {"rounding of colour and alpha", 0x80C8C8C8, 0x01333333, 1.0f, 0x80C7C7C7},
  };
  for (const BlendCase& k : cases) {
    SCOPED_TRACE(k.what);
    Canvas t(1, 1, k.dst);
    qc_blend(&t.c, 0, 0, k.colour, k.cov);
    EXPECT_EQ(t.at(0, 0), k.want) << std::hex << t.at(0, 0);
  }
}

TEST(CanvasClip, LimitAndClipNeverLeaveTheBuffer) {
  Canvas t(8, 6);
  qc_limit(&t.c, -3, 4, 5, 10);  // partly outside: only the inside part
  EXPECT_EQ(t.c.lx0, 0);
  EXPECT_EQ(t.c.ly0, 4);
  EXPECT_EQ(t.c.lx1, 2);
  EXPECT_EQ(t.c.ly1, 6);
  EXPECT_EQ(t.c.cx1, 2);
  qc_fill(&t.c, RED);
  EXPECT_EQ(t.touched(), 4);
  EXPECT_EQ(t.at(1, 5), RED);

  qc_clip(&t.c, 5, 0, 3, 3);  // outside the limit: empty, not inverted
  EXPECT_LE(t.c.cx0, t.c.cx1);
  EXPECT_LE(t.c.cy0, t.c.cy1);
  EXPECT_TRUE(t.c.cx0 == t.c.cx1 || t.c.cy0 == t.c.cy1);
  qc_fill(&t.c, GREEN);
  qc_rrect(&t.c, 0, 0, 8, 6, 0, GREEN);
  EXPECT_EQ(t.touched(), 4);

  qc_limit(&t.c, 20, 20, 4, 4);  // wholly outside: nothing draws
  EXPECT_EQ(t.c.lx0, t.c.lx1);
  qc_clip(&t.c, 0, 0, 8, 6);
  EXPECT_EQ(t.c.cx0, t.c.cx1);
  qc_fill(&t.c, GREEN);
  qc_circle(&t.c, 4, 3, 10, GREEN);
  EXPECT_EQ(t.touched(), 4);

  qc_limit(&t.c, 2, 1, 4, 4);
  qc_clip(&t.c, 0, 0, 3, 100);  // cut to the limit
  EXPECT_EQ(t.c.cx0, 2);
  EXPECT_EQ(t.c.cy0, 1);
  EXPECT_EQ(t.c.cx1, 3);
  EXPECT_EQ(t.c.cy1, 5);
  qc_unclip(&t.c);
  EXPECT_EQ(t.c.cx1, 6);
  qc_init(&t.c, t.px.data(), -5, 3);  // a negative size counts as 0
  EXPECT_EQ(t.c.w, 0);
  EXPECT_EQ(t.c.cx1, 0);
  qc_init(&t.c, t.px.data(), 8, -2);
  EXPECT_EQ(t.c.h, 0);
  EXPECT_EQ(t.c.ly1, 0);
  EXPECT_EQ(t.c.cy1, 0);

  // A negative limit size gives an empty limit at its start, never an end
  // before the start; the same for each axis.
  qc_init(&t.c, t.px.data(), 8, 6);
  qc_limit(&t.c, 5, 1, -3, 4);
  EXPECT_EQ(t.c.lx0, 5);
  EXPECT_EQ(t.c.lx1, 5);
  EXPECT_EQ(t.c.ly1, 5);
  qc_limit(&t.c, 1, 4, 3, -2);
  EXPECT_EQ(t.c.ly0, 4);
  EXPECT_EQ(t.c.ly1, 4);
  EXPECT_EQ(t.c.lx1, 4);

  // A clip wholly below or right of the limit is empty at the limit's end:
  // inside the limit, in each axis.
  qc_limit(&t.c, 1, 1, 4, 3);
  qc_clip(&t.c, 2, 5, 2, 2);
  EXPECT_EQ(t.c.cy0, 4);
  EXPECT_EQ(t.c.cy1, 4);
  EXPECT_EQ(t.c.cx0, 2);
  EXPECT_EQ(t.c.cx1, 4);
  qc_clip(&t.c, 6, 2, 2, 1);
  EXPECT_EQ(t.c.cx0, 5);
  EXPECT_EQ(t.c.cx1, 5);
  EXPECT_EQ(t.c.cy0, 2);
  EXPECT_EQ(t.c.cy1, 3);
}

TEST(CanvasShapes, EdgeCoverageFromTheSignedDistance) {
  {
    Canvas t(4, 3);
    qc_rrect(&t.c, 0.5f, 0.5f, 2, 1, 0, WHITE);  // edges through pixel centres
    EXPECT_EQ(t.at(0, 0), 0x80FFFFFFu);
    EXPECT_EQ(t.at(1, 1), 0x80FFFFFFu);
    EXPECT_EQ(t.at(2, 0), 0x80FFFFFFu);
    EXPECT_EQ(t.at(3, 0), 0u);
    EXPECT_EQ(t.touched(), 6);
  }
  {
    Canvas t(6, 4);
    qc_rrect(&t.c, 1, 1, 4, 2, 0, RED);  // whole pixels: exact, nothing outside
    EXPECT_EQ(t.touched(), 8);
    EXPECT_EQ(t.at(1, 1), RED);
    EXPECT_EQ(t.at(4, 2), RED);
  }
  {
    Canvas pill(24, 12), capped(24, 12);
    qc_rrect(&pill.c, 1, 1, 20, 10, 100, RED);  // radius cut to half the height
    qc_rrect(&capped.c, 1, 1, 20, 10, 5, RED);
    EXPECT_EQ(pill.px, capped.px);
    EXPECT_EQ(pill.at(1, 1), 0u);
    qc_rrect(&pill.c, 1, 1, 0, 10, 3, GREEN);  // zero width
    qc_rrect(&pill.c, 1, 1, 10, -1, 3, GREEN);
    EXPECT_EQ(pill.px, capped.px);
  }
  {
    // Thickness beyond the radius: the inner corner is square.
    Canvas t(20, 20);
    qc_rrect_line(&t.c, 0, 0, 20, 20, 2, 5, WHITE);
    EXPECT_EQ(t.at(4, 4), WHITE);
    EXPECT_EQ(t.at(5, 5), 0u);
    EXPECT_EQ(t.at(10, 10), 0u);
    EXPECT_EQ(t.at(10, 4), WHITE);
    EXPECT_EQ(t.at(10, 5), 0u);
    // A radius above the thickness rounds the inner corner: (5, 5) is drawn.
    Canvas r(20, 20);
    qc_rrect_line(&r.c, 0, 0, 20, 20, 9, 5, WHITE);
    EXPECT_NE(r.at(5, 5), 0u);
    EXPECT_EQ(r.at(10, 5), 0u);
  }
  {
    Canvas dot(12, 12), disc(12, 12);
    qc_line(&dot.c, 5.3f, 6.1f, 5.3f, 6.1f, 6, RED);  // ends coincide: a dot
    qc_circle(&disc.c, 5.3f, 6.1f, 3, RED);
    EXPECT_EQ(dot.px, disc.px);
    EXPECT_GT(dot.touched(), 20);
  }
  {
    Canvas t(10, 5);
    qc_line(&t.c, 1, 2.5f, 8, 2.5f, 1, RED);  // one row, round caps half a pixel out
    EXPECT_EQ(t.at(4, 2), RED);
    EXPECT_EQ(t.at(4, 1), 0u);
    EXPECT_EQ(t.at(0, 2), 0x80u << 24 | (RED & 0xFFFFFF));
    EXPECT_EQ(t.at(8, 2), 0x80u << 24 | (RED & 0xFFFFFF));
  }
  {
    Canvas fwd(40, 40), back(40, 40);
    qc_arc(&fwd.c, 20, 20, 12, 0.3f, 4.0f, 3, WHITE);
    qc_arc(&back.c, 20, 20, 12, 4.0f, 0.3f, 3, WHITE);
    EXPECT_EQ(fwd.px, back.px);
    // Angles grow clockwise on screen: 90 degrees is straight below.
    EXPECT_EQ(fwd.at(20, 32), WHITE);
    EXPECT_EQ(fwd.at(20, 7), 0u);  // 270 degrees lies outside 0.3..4.0 rad
    Canvas wild(40, 40);
    qc_arc(&wild.c, 20, 20, 12, 1e30f, -1e30f, 3, WHITE);  // huge angles end
    qc_arc(&wild.c, 20, 20, 12, 0.0f, 0.0f / 0.0f, 3, WHITE);
  }
}

TEST(CanvasShapes, PolygonSupersamplingEvenOdd) {
  Canvas t(8, 8);
  const float two[] = {0, 0, 8, 8};
  qc_poly(&t.c, two, 2, WHITE);
  EXPECT_EQ(t.touched(), 0);
  const float half[] = {2, 2, 2.5f, 2, 2.5f, 3, 2, 3};  // left half of pixel (2, 2)
  qc_poly(&t.c, half, 4, WHITE);
  EXPECT_EQ(t.at(2, 2), 0x80FFFFFFu);
  EXPECT_EQ(t.touched(), 1);

  // A self-crossing five-point star: the centre is covered twice, so empty.
  Canvas s(40, 40);
  const float star[] = {20, 2, 31, 36, 2, 14, 38, 14, 9, 36};
  qc_poly(&s.c, star, 5, WHITE);
  EXPECT_EQ(s.at(20, 20), 0u);
  EXPECT_EQ(s.at(20, 8), WHITE);  // top point
  EXPECT_EQ(s.at(8, 15), WHITE);  // left point
  EXPECT_EQ(s.at(0, 0), 0u);
}

TEST(CanvasShapes, HugeAndBrokenCoordinatesStayInsideTheClip) {
  Canvas t(16, 16);
  qc_clip(&t.c, 4, 4, 8, 8);
  qc_rrect(&t.c, -1e30f, -1e30f, 2e30f, 2e30f, 3, RED);
  EXPECT_EQ(t.touched(), 64);
  qc_rrect_line(&t.c, -1e9f, -1e9f, 2e9f, 2e9f, 3, 2, GREEN);
  qc_circle(&t.c, 0.0f / 0.0f, 5, 3, GREEN);
  qc_line(&t.c, -1e30f, 8, 1e30f, 8, 2, GREEN);
  const float poly[] = {-1e30f, -1e30f, 1e30f, 0, 0, 1e30f};
  qc_poly(&t.c, poly, 3, GREEN);
  qc_text(&t.c, 0, -1e30f, 1e30f, "ABC", GREEN, 0);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      if (x < 4 || x >= 12 || y < 4 || y >= 12) {
        EXPECT_EQ(t.at(x, y), 0u) << x << "," << y;
      }
}

TEST(CanvasFonts, TablesHoldTheTwelveFontsInOrder) {
  static const int sizes[12] = {15, 17, 20, 14, 16, 20, 22, 24, 27, 32, 44, 76};
  int first = 0;
  for (int f = 0; f < 12; ++f) {
    SCOPED_TRACE(f);
    EXPECT_EQ(qc_font_size(f), sizes[f]);
    EXPECT_EQ(qc_font_ascent(f), sizes[f]);
    EXPECT_EQ(ui_fonts[f].first, first);
    const int n = f < 10 ? 99 : 41;
    ASSERT_EQ(ui_fonts[f].count, n);
    const ui_glyph* g = ui_glyphs + first;
    if (f < 10) {
      for (int k = 0; k < 95; ++k) EXPECT_EQ(g[k].cp, 32 + k);
      EXPECT_EQ(g[95].cp, 0xB7);
      EXPECT_EQ(g[96].cp, 0xD7);
      EXPECT_EQ(g[97].cp, 0x2026);
      EXPECT_EQ(g[98].cp, 0xB0);
    } else {
      const char* order = "0123456789.:ABCDEFGHIJKLMNOPQRSTUVWXYZ-_ ";
      for (int k = 0; k < n; ++k) EXPECT_EQ(g[k].cp, u8(order[k]));
    }
    for (int k = 0; k < n; ++k) {
      const size_t end = size_t(g[k].bits) + size_t(g[k].h) * size_t((g[k].w + 1) / 2);
      EXPECT_LE(end, size_t(UI_FONT_BITS));
      EXPECT_GT(g[k].adv, 0);
    }
    first += n;
  }
  EXPECT_EQ(first, int(UI_GLYPH_COUNT));
  EXPECT_EQ(qc_font_size(12), 0);
  EXPECT_EQ(qc_font_ascent(-1), 0);
}

struct Utf8Case {
  std::string bytes;
  std::vector<u32> cps;
};

TEST(CanvasText, Utf8DecodingNeverReadsPastTheEnd) {
  const Utf8Case cases[] = {
      {"A\xC2\xB7", {'A', 0xB7}},
      {"\xE2\x80\xA6x", {0x2026, 'x'}},
      {"\xF0\x9F\x98\x80", {0x1F600}},
      {"\x80\xBF", {0x80, 0xBF}},  // stray continuation bytes
      {"\xC3"
       "A",
       {(0xC3 & 0x1F) << 6 | ('A' & 0x3F)}},  // not validated
      {"\xE2\x80", {(0xE2 & 0x1F) << 6}},     // cut short: shorter form
      {"\xF0\x9F\x98", {(0xF0 & 0x0F) << 12 | 0x1F << 6 | 0x18}},
      {"\xE2", {0xE2}},  // a lead byte alone
  };
  for (const Utf8Case& k : cases) {
    // Exactly the bytes and their terminator, so a read beyond shows up.
    std::vector<char> buf(k.bytes.begin(), k.bytes.end());
    buf.push_back(0);
    const char* p = buf.data();
    std::vector<u32> got;
    while (*p) got.push_back(qc_utf8_next(&p));
    EXPECT_EQ(got, k.cps) << k.bytes;
    EXPECT_EQ(p, buf.data() + buf.size() - 1);
  }
}

TEST(CanvasText, GlyphPlacementAndMeasuring) {
  // "I" in font 9 is a solid stem: its fully covered pixels carry the colour
  // exactly, at the pen rounded half up and the baseline rounded half up.
  const ui_glyph& I = ui_glyphs[ui_fonts[9].first + ('I' - 32)];
  Canvas t(60, 60);
  const int adv = qc_text(&t.c, 9, 10.4f, 40.6f, "I", RED, 0);
  EXPECT_EQ(adv, (I.adv + 8) / 16);
  int full = 0;
  for (int row = 0; row < I.h; ++row)
    for (int col = 0; col < I.w; ++col) {
      const u8 b = ui_font_bits[I.bits + size_t(row) * size_t((I.w + 1) / 2) + size_t(col / 2)];
      const int v = (col & 1) ? (b & 15) : (b >> 4);
      const u32 p = t.at(10 + I.xoff + col, 41 + I.yoff + row);
      if (v == 15) {
        EXPECT_EQ(p, RED);
        ++full;
      }
      if (v == 0) {
        EXPECT_EQ(p, 0u);
      }
    }
  EXPECT_GT(full, 20);

  // Measuring: advances in sixteenths rounded once, spacing between glyphs.
  const ui_glyph* f0 = ui_glyphs + ui_fonts[0].first;
  const int ab = f0['A' - 32].adv + f0['B' - 32].adv;
  EXPECT_EQ(qc_text_width(0, "AB", 0), (ab + 8) / 16);
  EXPECT_EQ(qc_text_width(0, "AB", 3), (ab + 8) / 16 + 3);
  EXPECT_EQ(qc_text_width(0,
                          "A\xF0\x9F\x98\x80"
                          "B",
                          3),
            (ab + 8) / 16 + 3);  // emoji not found
  EXPECT_EQ(qc_text_width(0, nullptr, 3), 0);
  EXPECT_EQ(qc_text_width(0, "", 3), 0);
  EXPECT_EQ(qc_text_width(12, "AB", 0), 0);
  // The pen advance includes the spacing after the last glyph.
  Canvas s(80, 30);
  EXPECT_EQ(qc_text(&s.c, 0, 0, 20, "AB", WHITE, 3), int((ab / 16.0) + 6 + 0.5));
  EXPECT_EQ(qc_text(&s.c, 12, 0, 20, "AB", WHITE, 0), 0);
}

TEST(CanvasText, LowerCaseInDisplayFontsAndMissingCharacters) {
  Canvas lower(200, 60), upper(200, 60);
  EXPECT_EQ(qc_text(&lower.c, 10, 5, 50, "abyz", WHITE, 0), qc_text(&upper.c, 10, 5, 50, "ABYZ", WHITE, 0));
  EXPECT_EQ(lower.px, upper.px);
  EXPECT_GT(lower.touched(), 100);

  Canvas emoji(200, 40), plain(200, 40);
  EXPECT_EQ(qc_text(&emoji.c, 2, 5, 30,
                    "A\xF0\x9F\x98\x80"
                    "B",
                    WHITE, 1),
            qc_text(&plain.c, 2, 5, 30, "AB", WHITE, 1));
  EXPECT_EQ(emoji.px, plain.px);

  // A string cut in the middle of a sequence, in a buffer with nothing after
  // its terminator.
  std::vector<char> cut = {'O', 'K', '\xE2', '\x80', 0};
  Canvas c(100, 40), ok(100, 40);
  qc_text(&c.c, 0, 2, 30, cut.data(), WHITE, 0);
  qc_text(&ok.c, 0, 2, 30, "OK", WHITE, 0);
  EXPECT_EQ(c.px, ok.px);
}

TEST(CanvasText, FittingShortensWithAnEllipsis) {
  const char* text = "AAAA BBBB";
  const int whole = qc_text_width(1, text, 0);
  {
    Canvas fit(200, 30), plain(200, 30);
    EXPECT_EQ(qc_text_fit(&fit.c, 1, 3, 20, float(whole), text, WHITE, 0), qc_text(&plain.c, 1, 3, 20, text, WHITE, 0));
    EXPECT_EQ(fit.px, plain.px);
  }
  {
    // Room for "AAAA…" but not "AAAA B…": the blank goes with the B.
    const int four = qc_text_width(1, "AAAA\xE2\x80\xA6", 0);
    ASSERT_LT(four, qc_text_width(1, "AAAA B\xE2\x80\xA6", 0));
    Canvas fit(200, 30), want(200, 30);
    qc_text_fit(&fit.c, 1, 3, 20, float(four) + 0.5f, text, WHITE, 0);
    qc_text(&want.c, 1, 3, 20, "AAAA\xE2\x80\xA6", WHITE, 0);
    EXPECT_EQ(fit.px, want.px);
    // Right and centre alignment place the shortened text by its width.
    Canvas right(200, 30), rwant(200, 30);
    qc_text_fit(&right.c, 1, 10, 20, float(whole) + 20, text, WHITE, 2);
    qc_text(&rwant.c, 1, 10 + 20, 20, text, WHITE, 0);
    EXPECT_EQ(right.px, rwant.px);
    Canvas mid(200, 30), mwant(200, 30);
    qc_text_fit(&mid.c, 1, 10, 20, float(whole) + 40, text, WHITE, 1);
    qc_text(&mwant.c, 1, 30, 20, text, WHITE, 0);
    EXPECT_EQ(mid.px, mwant.px);
  }
  {
    Canvas none(40, 30);
    EXPECT_EQ(qc_text_fit(&none.c, 1, 0, 20, 2, text, WHITE, 0), 0);
    EXPECT_EQ(none.touched(), 0);
    // A long text with multi-byte characters is cut on character bounds.
    std::string longer;
    for (int i = 0; i < 120; ++i) longer += "\xC3\x97";
    Canvas big(400, 30), bwant(400, 30);
    const int adv = qc_text_fit(&big.c, 1, 0, 20, 100, longer.c_str(), WHITE, 0);
    EXPECT_LE(adv, 100);
    EXPECT_GT(adv, 80);
  }
}

}  // namespace
