// Text layer: characters from a synthetic text VRAM through the tile map,
// mirrors, transparency, line scroll and Y scroll, and the mix over a picture
// with the fade and blend registers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "core/screen.h"
#include "video/built_frame.h"

namespace {

constexpr u16 UNTOUCHED = 0xBEEF;
constexpr u32 MAP = 0x1E000;
constexpr u32 CHAR_A = 0x001, CHAR_B = 0x2A5;

// Pixel p of row r: A has transparent pixels (15) on a diagonal, B has none.
u32 pattern_a(u32 r, u32 p) { return (p + 2 * r) & 15; }
u32 pattern_b(u32 r, u32 p) { return (p * 3 + r) % 15; }

}  // namespace

class TextLayerTest : public ::testing::Test {
 protected:
  std::unique_ptr<built_frame> f = std::make_unique<built_frame>();
  std::vector<u16> pens = std::vector<u16>(PIC_W * PIC_H, UNTOUCHED);
  std::vector<u8> marks = std::vector<u8>(PIC_W * PIC_H, 0);

  void SetUp() override {
    // Every character transparent, every map entry character 0.
    std::memset(f->text_vram, 0xFF, sizeof f->text_vram);
    std::memset(f->text_vram + MAP, 0, 64 * 64 * 2);
    for (u32 r = 0; r < 64; r += 2) f->k5m1_regs[r] = 0xFF;  // high bytes are not read
    f->k5m1_regs[0x37] = 0x9A;                               // bank: base pen 0x1A00
    put_char(CHAR_A, pattern_a);
    put_char(CHAR_B, pattern_b);
    put_char(CHAR_B & 0xFF, pattern_a);  // what bits 8-9 of the number must skip
  }
  void put_char(u32 ch, u32 (*pat)(u32, u32)) {
    for (u32 r = 0; r < 16; ++r)
      for (u32 p = 0; p < 16; p += 2) f->text_vram[ch * 128 + r * 8 + p / 2] = u8((pat(r, p) << 4) | pat(r, p + 1));
  }
  void tile(u32 row, u32 col, u8 attr, u32 ch) {
    f->text_vram[MAP + (row * 64 + col) * 2] = u8(attr | (ch >> 8));
    f->text_vram[MAP + (row * 64 + col) * 2 + 1] = u8(ch);
  }
  void ring_all(u16 d) {
    for (auto& v : f->scroll_ring) v = s16(d);
  }
  u32 changed() const {
    u32 n = 0;
    for (u32 i = 0; i < PIC_W * PIC_H; ++i) n += (pens[i] != UNTOUCHED) + (marks[i] != 0);
    return n;
  }
  // Output pixel (line, x) must show pixel value v with colour group `group`
  // (v = 15: nothing drawn).
  void expect_pixel(u32 line, u32 x, u32 v, u32 group) {
    const u32 n = line * PIC_W + x;
    if (v == 15) {
      EXPECT_EQ(pens[n], UNTOUCHED) << line << "," << x;
      EXPECT_EQ(marks[n], 0) << line << "," << x;
    } else {
      EXPECT_EQ(pens[n], 0x1A00u | group | v) << line << "," << x;
      EXPECT_EQ(marks[n], 4) << line << "," << x;
    }
  }
};

TEST_F(TextLayerTest, CharacterWithMirrorsAndTransparency) {
  for (u8 mirror : {0x0, 0x4, 0x8, 0xC}) {
    SetUp();
    std::fill(pens.begin(), pens.end(), UNTOUCHED);
    std::fill(marks.begin(), marks.end(), 0);
    ring_all(0);
    tile(2, 3, u8(0x30 | mirror), CHAR_A);
    vdl_text_layer(f.get(), pens.data(), marks.data());
    u32 drawn = 0;
    for (u32 r = 0; r < 16; ++r)
      for (u32 p = 0; p < 16; ++p) {
        const u32 v = pattern_a((mirror & 8) ? 15 - r : r, (mirror & 4) ? 15 - p : p);
        expect_pixel(32 + r, 48 + p, v, 0x30);
        drawn += v != 15;
      }
    EXPECT_EQ(changed(), 2 * drawn) << int(mirror);
  }
}

TEST_F(TextLayerTest, MirroredCharactersCutByTheLineScroll) {
  // An X scroll of 5 cuts the line's first and last characters: x 0-10 show
  // map column 0's pixels 5-15, x 635-639 column 40's pixels 0-4.
  ring_all(5);
  tile(0, 0, 0x34, CHAR_A);   // mirrored left to right
  tile(0, 40, 0x2C, CHAR_A);  // mirrored both ways
  vdl_text_layer(f.get(), pens.data(), marks.data());
  u32 drawn = 0;
  for (u32 r = 0; r < 16; ++r) {
    for (u32 x = 0; x < 11; ++x) {
      const u32 v = pattern_a(r, 15 - (x + 5));
      expect_pixel(r, x, v, 0x30);
      drawn += v != 15;
    }
    for (u32 x = 635; x < 640; ++x) {
      const u32 v = pattern_a(15 - r, 15 - (x - 635));
      expect_pixel(r, x, v, 0x20);
      drawn += v != 15;
    }
  }
  EXPECT_EQ(changed(), 2 * drawn);
}

TEST_F(TextLayerTest, AttributeBitsExtendTheCharacterNumber) {
  ring_all(0);
  tile(0, 0, 0x52, CHAR_B & 0xFF);  // attribute bits 0-1 = 2
  tile(0, 1, 0x90, CHAR_A);         // colour group bits 4-7 with bit 7 set
  vdl_text_layer(f.get(), pens.data(), marks.data());
  u32 drawn = 0;
  for (u32 r = 0; r < 16; ++r)
    for (u32 p = 0; p < 16; ++p) {
      expect_pixel(r, p, pattern_b(r, p), 0x50);
      expect_pixel(r, 16 + p, pattern_a(r, p), 0x90);
      drawn += pattern_a(r, p) != 15;
    }
  EXPECT_EQ(changed(), 2u * (256u + drawn));
}

TEST_F(TextLayerTest, LineScrollWrapsAroundTheMap) {
  ring_all(0x3F8);  // x 0 shows map column 63, pixel 8
  tile(0, 63, 0x20, CHAR_B);
  tile(0, 1, 0x10, CHAR_B);
  vdl_text_layer(f.get(), pens.data(), marks.data());
  for (u32 r = 0; r < 16; ++r) {
    for (u32 x = 0; x < 8; ++x) expect_pixel(r, x, pattern_b(r, x + 8), 0x20);
    for (u32 x = 24; x < 40; ++x) expect_pixel(r, x, pattern_b(r, x - 24), 0x10);
  }
  EXPECT_EQ(changed(), 2u * 16u * (8u + 16u));
}

TEST_F(TextLayerTest, YScrollPicksMapRowAndRingEntry) {
  struct Case {
    s16 y;
  } cases[] = {{0}, {16}, {-16}, {3}, {0x3F0}};
  for (const auto& c : cases) {
    SetUp();
    std::fill(pens.begin(), pens.end(), UNTOUCHED);
    std::fill(marks.begin(), marks.end(), 0);
    ring_all(0);
    f->yscroll = c.y;
    tile(0, 0, 0x10, CHAR_B);
    tile(1, 0, 0x20, CHAR_B);
    tile(63, 0, 0x30, CHAR_B);
    // Output line 5 takes its offset from ring entry (5 + y) AND 0x3FF.
    f->scroll_ring[(5 + c.y) & 0x3FF] = 4;
    vdl_text_layer(f.get(), pens.data(), marks.data());
    for (u32 line = 0; line < 32; ++line) {
      const u32 cy = u32(line + u16(c.y));
      const u32 row = (cy >> 4) & 63;
      const u32 group = row == 0 ? 0x10 : row == 1 ? 0x20 : row == 63 ? 0x30 : 0;
      const u32 d = line == 5 ? 4 : 0;
      if (!group) {
        expect_pixel(line, 0, 15, 0);
        continue;
      }
      for (u32 x = 0; x + d < 16; ++x) expect_pixel(line, x, pattern_b(cy & 15, x + d), group);
    }
  }
}

TEST_F(TextLayerTest, RunsStopAtTheRightEdgeOfTheLastLine) {
  ring_all(4);  // map column 40 starts at x 636
  tile(29, 40, 0x40, CHAR_B);
  vdl_text_layer(f.get(), pens.data(), marks.data());
  for (u32 r = 0; r < 16; ++r)
    for (u32 x = 636; x < 640; ++x) expect_pixel(464 + r, x, pattern_b(r, x - 636), 0x40);
  EXPECT_EQ(changed(), 2u * 16u * 4u);
}

class TextMixTest : public ::testing::Test {
 protected:
  std::unique_ptr<built_frame> f = std::make_unique<built_frame>();
  void reg(u32 r, u8 low) {
    f->k5m1_regs[r] = 0xFF;  // high byte: not read
    f->k5m1_regs[r + 1] = low;
  }
};

TEST_F(TextMixTest, FadeThenBlendOverThePicture) {
  struct Case {
    const char* name;
    u16 pen;
    u8 blend_lo, blend_hi, blend_colour, blend, fade_r, fade_g, fade_b, fade, fade_mode;
    u32 under, expected;
  } cases[] = {
      {"plain", 0x8123, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0000FF, 0x804020},
      {"fade", 0x0123, 0, 0, 0, 0, 0xFF, 0x00, 0x10, 0x80, 2, 0x0000FF, 0xBF1F17},
      {"fade mode bit 1 clear", 0x0123, 0, 0, 0, 0, 0xFF, 0x00, 0x10, 0x80, 1, 0x0000FF, 0x804020},
      {"fade strength 0", 0x0123, 0, 0, 0, 0, 0xFF, 0x00, 0x10, 0x00, 2, 0x0000FF, 0x804020},
      {"full fade", 0x0123, 0, 0, 0, 0, 0x12, 0x34, 0x56, 0xFF, 2, 0x0000FF, 0x123456},
      {"blend colour number", 0x0127, 0, 0, 7, 0x40, 0, 0, 0, 0, 0, 0x0000FF, 0x5F2F58},
      {"blend colour other", 0x0126, 0x30, 0x3F, 7, 0x40, 0, 0, 0, 0, 0, 0x0000FF, 0x804020},
      {"blend range low end", 0x0130, 0x30, 0x3F, 9, 0x40, 0, 0, 0, 0, 0, 0x0000FF, 0x5F2F58},
      {"blend range high end", 0x013F, 0x30, 0x3F, 9, 0x40, 0, 0, 0, 0, 0, 0x0000FF, 0x5F2F58},
      {"above blend range", 0x0140, 0x30, 0x3F, 9, 0x40, 0, 0, 0, 0, 0, 0x0000FF, 0x804020},
      {"below blend range", 0x012F, 0x30, 0x3F, 9, 0x40, 0, 0, 0, 0, 0, 0x0000FF, 0x804020},
      {"blend strength 0", 0x0127, 0, 0, 7, 0x00, 0, 0, 0, 0, 0, 0x0000FF, 0x804020},
      {"full blend", 0x0127, 0, 0, 7, 0xFF, 0, 0, 0, 0, 0, 0xA0B0C0, 0xA0B0C0},
      {"fade then blend", 0x0127, 0, 0, 7, 0x40, 0xFF, 0x00, 0x10, 0x80, 2, 0x0000FF, 0x8E1751},
      // Only the pen's low four bits name the blend colour: 0x117 is colour 7.
      {"blend colour of the low four bits", 0x0117, 0x30, 0x3F, 7, 0x40, 0, 0, 0, 0, 0, 0x0000FF, 0x5F2F58},
      // Pen bit 14 picks the palette's upper half.
      {"palette entry above 0x3FFF", 0x4123, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0000FF, 0x112233},
  };
  f->palette[0x123] = 0xFF804020u;  // the high byte is dropped
  f->palette[0x126] = f->palette[0x127] = f->palette[0x130] = f->palette[0x13F] = f->palette[0x140] =
      f->palette[0x12F] = f->palette[0x117] = 0x00804020u;
  f->palette[0x4123] = 0x00112233u;
  std::vector<u16> pens(PIC_W * PIC_H, 0x0123);
  std::vector<u8> marks(PIC_W * PIC_H, 2);
  std::vector<u32> picture(PIC_W * PIC_H);
  const u32 at = 321 * PIC_W + 17;
  for (const auto& c : cases) {
    reg(0x24, c.blend_lo);
    reg(0x26, c.blend_hi);
    reg(0x28, c.blend_colour);
    reg(0x2A, c.blend);
    reg(0x2C, c.fade_r);
    reg(0x2E, c.fade_g);
    reg(0x30, c.fade_b);
    reg(0x32, c.fade);
    reg(0x34, c.fade_mode);
    std::fill(picture.begin(), picture.end(), c.under);
    pens[at] = c.pen;
    marks[at] = 4;
    vdl_text_mix(f.get(), picture.data(), pens.data(), marks.data(), 4);
    EXPECT_EQ(picture[at], c.expected) << c.name;
    EXPECT_EQ(picture[at - 1], c.under) << c.name << ": a pixel of another layer changed";
    marks[at] = 2;
  }
}
