// The software picture of whole runs on the demonstration set, pixel by
// pixel: the test menu and the attract's opening and title. Each expected
// picture is worked out here from what the screens set up (the screen mode's
// glyph copies, colour set and display-chip settings, the page's lines, the
// panels' layouts) and from the display chip's rules for the text layer,
// the palette, the blend, the background and the gamma curve, over the set's
// own tables: the data ROM files of the run and the program data in its RAM.
// Nothing here calls the renderer.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/testing/whole_run.h"

namespace {

using namespace whole_test;

constexpr u32 kW = 640, kH = 480;

// ---- what the run left ----------------------------------------------------------------

std::string shot_path(const whole_run& r, u32 frame) {
  char name[32];
  std::snprintf(name, sizeof name, "/f%05u.ppm", frame);
  return r.dir + name;
}

// The 32 MB data ROM as the program reads it: each 16 MB bank from its pair
// of files, the high file holding the even bytes.
std::vector<u8> data_rom(const whole_run& r) {
  constexpr u32 kHalf = 0x800000;
  std::vector<u8> rom(4 * kHalf);
  const char* names[4] = {"data-a-high.bin", "data-a-low.bin", "data-b-high.bin", "data-b-low.bin"};
  for (u32 bank = 0; bank < 2; ++bank) {
    const std::string even = slurp(r.dir + "/extracted/" + names[2 * bank]);
    const std::string odd = slurp(r.dir + "/extracted/" + names[2 * bank + 1]);
    if (even.size() != kHalf || odd.size() != kHalf) return {};
    u8* out = &rom[bank * 2 * kHalf];
    for (u32 k = 0; k < kHalf; ++k) {
      out[2 * k] = u8(even[k]);
      out[2 * k + 1] = u8(odd[k]);
    }
  }
  return rom;
}

u8 ram8(const whole_run& r, u32 addr) { return r.ram[addr & 0x3FFFFFu]; }
std::string ram_string(const whole_run& r, u32 addr) {
  std::string s;
  for (u32 a = addr; ram8(r, a) && s.size() < 256; ++a) s += char(ram8(r, a));
  return s;
}

// ---- the display chip as the screens leave it -------------------------------------------

constexpr u32 kRegisterImage = 0x80202170u, kGammaCurve = 0x802021B8u;
constexpr u32 kColourSets = 0x1D14A70u;  // in the data ROM (0xABD14A70): 768 bytes a set
constexpr u32 kFontArea = 0x1D15C70u;    // in the data ROM (0xABD15C70)

struct chip {
  u16 reg[0x40] = {};        // by register offset / 2
  u32 palette[0x8000] = {};  // 0x00RRGGBB
  u8 gamma[256] = {};
  u16 r(u32 offset) const { return reg[offset / 2]; }
  void set(u32 offset, u32 v) { reg[offset / 2] = u16(v); }
  // A colour word split into three registers: R from bits 31-16, G from
  // 23-8, B from 15-0 (each register keeps what the store gives it).
  void set_colour(u32 offset, u32 c) {
    set(offset, c >> 16);
    set(offset + 2, c >> 8);
    set(offset + 4, c);
  }
  void set_entry(u32 e, u32 c) { palette[e] = (c >> 16 & 0xFF) << 16 | (c >> 8 & 0xFF) << 8 | (c & 0xFF); }
};

// The start-up: the register image and the gamma curve from the program
// data; then colour-set loads and the screens' own settings follow.
chip start_up(const whole_run& r) {
  chip c;
  for (u32 i = 0; i < 36; ++i)
    c.reg[i] = u16(ram8(r, kRegisterImage + 2 * i) << 8 | ram8(r, kRegisterImage + 2 * i + 1));
  for (u32 k = 0; k < 256; ++k) c.gamma[k] = ram8(r, kGammaCurve + k);
  return c;
}

// A colour-set load into bank 127: colours 0-254 of the set (colour 255's
// entry keeps the background colour), then the eight fixed colours.
void load_colour_set(chip& c, const std::vector<u8>& rom, u32 set) {
  for (u32 k = 0; k < 255; ++k) {
    const u8* p = &rom[kColourSets + 768 * set + 3 * k];
    c.set_entry(0x7F00 + k, u32(p[0]) << 16 | u32(p[1]) << 8 | p[2]);
  }
  const struct {
    u32 entry, rgb;
  } fixed[] = {{0x7FF0, 0x00FF00}, {0x7FE0, 0xFFFFFF}, {0x7FD0, 0xFF0000}, {0x7FC0, 0xFFFF00},
               {0x7FB0, 0x0000FF}, {0x7FA0, 0x000000}, {0x7FE2, 0x000000}, {0x7FEF, 0xBB0000}};
  for (const auto& f : fixed) c.set_entry(f.entry, f.rgb);
}

// The background colour: registers 0x10-0x14 and entry 0x7FFF.
void set_background(chip& c, u32 rgb) {
  c.set_colour(0x10, rgb);
  c.set_entry(0x7FFF, rgb);
}

// ---- the text layer ----------------------------------------------------------------------

struct text_layer {
  std::vector<u8> glyphs = std::vector<u8>(1024 * 128, 0xFF);  // glyph RAM, 128 bytes a glyph
  u16 map[64][64] = {};                                        // [row][column] tile words

  void copy(u32 first, const u8* src, u32 count) { std::copy(src, src + count * 128, &glyphs[first * 128]); }
  void clear_screen() {
    for (u32 row = 0; row < 30; ++row)
      for (u32 col = 0; col < 40; ++col) map[row][col] = 0x0020;
  }
  // A string: codes below 0x5B are glyphs of their own number, the others
  // glyphs 992 on; the row never changes, a column past 63 wraps to 0.
  void print(u32 col, u32 row, const std::string& s, u16 attribute) {
    for (char ch : s) {
      const u32 code = u8(ch);
      map[row][col] = u16(attribute + (code < 0x5B ? code : code + 901));
      col = (col + 1) & 63;
    }
  }
};

// The screen modes' glyph copies: mode 1 (the plain text screen) and mode 8
// (the attract's), each from the font area of the data ROM or from the
// program's RAM glyph sets.
void mode_one_glyphs(text_layer& t, const std::vector<u8>& rom, const whole_run& r) {
  const u8* font = &rom[kFontArea];
  t.copy(0, font, 91);
  t.copy(992, font + 0x2D80, 32);
  std::vector<u8> ram_set(5 * 128);
  for (u32 i = 0; i < ram_set.size(); ++i) ram_set[i] = ram8(r, 0x801FFEECu + i);
  t.copy(27, ram_set.data(), 5);
  t.copy(16, font + 0x4800, 7);
}

void mode_eight_glyphs(text_layer& t, const std::vector<u8>& rom, const whole_run& r) {
  const u8* font = &rom[kFontArea];
  t.copy(91, font + 0x4B600, 479);
  std::vector<u8> small(64 * 128);
  for (u32 i = 0; i < small.size(); ++i) small[i] = ram8(r, 0x8020016Cu + i);
  t.copy(570, small.data(), 64);
  t.copy(634, font + 0x1E300, 153);  // the extra set after the mode's own glyphs
}

// ---- the picture --------------------------------------------------------------------------

u32 channel(u32 c, u32 shift) { return c >> shift & 0xFF; }

// The picture the chip shows for a text layer over a plain background (no
// polygon anywhere), scroll at its origin. `see_through` collects the
// pixels whose pen mixes with what lies below (those the caller cannot
// know when polygons may lie below).
std::vector<u32> picture(const chip& c, const text_layer& t, std::vector<u8>* see_through = nullptr) {
  const u32 fade_strength = c.r(0x32) & 0xFF, fade_mode = c.r(0x34) & 0xFF;
  const u32 fade_rgb = (c.r(0x2C) & 0xFF) << 16 | (c.r(0x2E) & 0xFF) << 8 | (c.r(0x30) & 0xFF);
  // The fade mixes toward its colour: (fade x (s + 1) + channel x (255 - s)) / 256.
  auto fade = [&](u32 col) {
    u32 out = 0;
    for (u32 s : {16u, 8u, 0u})
      out |= ((channel(fade_rgb, s) * (fade_strength + 1) + channel(col, s) * (255 - fade_strength)) >> 8) << s;
    return out;
  };
  u32 background = (c.r(0x10) & 0xFF) << 16 | (c.r(0x12) & 0xFF) << 8 | (c.r(0x14) & 0xFF);
  if ((fade_mode & 1) && fade_strength) background = fade(background);
  const u32 bank = c.r(0x36) & 0xFF;
  const u32 blend_low = c.r(0x24) & 0xFF, blend_high = c.r(0x26) & 0xFF, blend_number = c.r(0x28) & 0xFF;
  const u32 blend = c.r(0x2A) & 0xFF;
  std::vector<u32> px(kW * kH);
  if (see_through) see_through->assign(kW * kH, 0);
  for (u32 y = 0; y < kH; ++y)
    for (u32 x = 0; x < kW; ++x) {
      const u16 tile = t.map[(y >> 4) & 63][(x >> 4) & 63];
      const u32 glyph = tile & 0x3FF;
      const u32 row = (tile & 0x800) ? 15 - (y & 15) : (y & 15);
      const u32 col = (tile & 0x400) ? 15 - (x & 15) : (x & 15);
      const u8 b = t.glyphs[glyph * 128 + row * 8 + col / 2];
      const u32 value = (col & 1) ? (b & 15) : (b >> 4);
      u32 out = background;
      if (value != 15) {
        const u32 pen = ((bank << 8) | (tile >> 12) << 4 | value) & 0x7FFF;
        out = c.palette[pen];
        if (fade_strength && (fade_mode & 2)) out = fade(out);
        if (blend && ((pen & 0xF) == blend_number || ((pen & 0xFF) >= blend_low && (pen & 0xFF) <= blend_high))) {
          u32 mixed = 0;
          for (u32 s : {16u, 8u, 0u})
            mixed |= ((channel(out, s) * (255 - blend) + channel(background, s) * (blend + 1)) >> 8) << s;
          out = mixed;
          if (see_through) (*see_through)[y * kW + x] = 1;
        }
      }
      px[y * kW + x] =
          u32(c.gamma[channel(out, 16)]) << 16 | u32(c.gamma[channel(out, 8)]) << 8 | c.gamma[channel(out, 0)];
    }
  return px;
}

// Pixels of `shot` that differ from `want` (where `mask`, when given, is 1),
// with the first one described.
u32 differences(const std::vector<u32>& shot, const std::vector<u32>& want, std::string* first,
                const std::vector<u8>* mask = nullptr) {
  u32 n = 0;
  for (u32 i = 0; i < kW * kH; ++i) {
    if (mask && !(*mask)[i]) continue;
    if (shot[i] == want[i]) continue;
    if (!n && first) {
      char s[96];
      std::snprintf(s, sizeof s, "(%u, %u): %06X, expected %06X", i % kW, i / kW, shot[i], want[i]);
      *first = s;
    }
    ++n;
  }
  return n;
}

// ---- the test menu -------------------------------------------------------------------------

constexpr u32 kTopLines = 0x8022A46Cu;  // seven lines of 12 bytes: column, row, text, page
constexpr u32 kFooterWord = 0x802C2550u;
constexpr u16 kPlain = 0xE000, kHighlight = 0xD000;

// The top page of the menu with the line `cursor` highlighted (or none, in
// the blink's other phase): its title, its lines, the row-20 text and the
// footer; the notices and markers the page may show are empty in the set.
text_layer top_page(const whole_run& r, const std::vector<u8>& rom, int cursor) {
  text_layer t;
  mode_one_glyphs(t, rom, r);
  t.clear_screen();
  t.print(18, 2, ram_string(r, 0x802C25F8u), kPlain);
  for (u32 k = 0; k < 7; ++k) {
    const u32 e = kTopLines + 12 * k;
    t.print(r.half(e), r.half(e + 2), ram_string(r, r.word(e + 4)), int(k) == cursor ? kHighlight : kPlain);
  }
  t.print(9, 20, ram_string(r, 0x802C2600u), kHighlight);
  t.print(3, 27, ram_string(r, r.word(kFooterWord)), kPlain);
  return t;
}

// The chip in the test mode: the start-up, then the entry's settings: the
// plain text screen (its blend settings and colour set 0), both layers on,
// a black background and the fade run out.
chip test_mode_chip(const whole_run& r, const std::vector<u8>& rom) {
  chip c = start_up(r);
  set_background(c, 0);
  c.set(0x2A, 0x60);
  c.set(0x24, 0x0D);
  c.set(0x26, 0x0D);
  c.set(0x28, 0x0E);
  load_colour_set(c, rom, 0);
  c.set(0x3E, 5);
  for (u32 f = 0x2C; f <= 0x34; f += 2) c.set(f, 0);
  return c;
}

// The test switch held from frame 650 opens the top page with the cursor on
// its first line; a press of down at frame 740 moves it to the second. In
// the frames shot the cursor's line blinks: 8 frames highlighted (red ink,
// the cursor's pen group), 8 frames plain (white), so every shot is one of
// two pictures, and both show.
TEST(WholePicture, TestMenuFramesAreTheTextLayerThroughThePaletteAndTheDisplaySettings) {
  const whole_run r =
      run_whole("test menu picture", 780, "VDL_PRESS=8@650+200,80@740+3 VDL_SHOTLIST=.:700-731,752-767");
  expect_clean(r);
  ASSERT_EQ(r.sword(kTopMode), 0x40);
  const std::vector<u8> rom = data_rom(r);
  ASSERT_EQ(rom.size(), 0x2000000u);
  const chip c = test_mode_chip(r, rom);
  // The set's own settings that the picture depends on: text pens in bank
  // 127 (the colour set), a gamma curve that is not the identity.
  EXPECT_EQ(c.r(0x36) & 0xFF, 0x7Fu);
  EXPECT_NE(c.gamma[128], 128);

  const std::vector<u32> plain = picture(c, top_page(r, rom, -1));
  const std::vector<u32> first = picture(c, top_page(r, rom, 0));
  const std::vector<u32> second = picture(c, top_page(r, rom, 1));
  // The menu's lines are written: the plain picture is not the background.
  u32 lit = 0;
  for (u32 p : plain) lit += p != plain[0];
  EXPECT_GT(lit, 5000u);
  // The cursor's line differs only on its own row, in red ink.
  std::string where;
  EXPECT_GT(differences(first, plain, &where), 500u);
  const u32 red_ink = u32(c.gamma[0xFF]) << 16;
  u32 red = 0;
  for (u32 y = 5 * 16; y < 6 * 16; ++y)
    for (u32 x = 0; x < kW; ++x) red += first[y * kW + x] == red_ink;
  EXPECT_GT(red, 300u);

  struct span {
    u32 from, to;
    const std::vector<u32>* highlighted;
    const char* what;
  } spans[] = {{700, 731, &first, "cursor on the first line"}, {752, 767, &second, "cursor on the second line"}};
  for (const span& s : spans) {
    std::string phases;
    for (u32 f = s.from; f <= s.to; ++f) {
      const std::vector<u32> shot = read_ppm(shot_path(r, f));
      ASSERT_EQ(shot.size(), kW * kH) << "frame " << f;
      std::string a, b;
      const u32 off_highlighted = differences(shot, *s.highlighted, &a);
      const u32 off_plain = differences(shot, plain, &b);
      if (off_highlighted == 0) {
        phases += 'H';
      } else if (off_plain == 0) {
        phases += 'p';
      } else {
        phases += '?';
        ADD_FAILURE() << s.what << ", frame " << f << ": " << off_highlighted
                      << " pixels differ from the highlighted menu, first " << a << "; " << off_plain
                      << " from the plain one, first " << b;
      }
    }
    EXPECT_NE(phases.find('H'), std::string::npos) << s.what << ": " << phases;
    EXPECT_NE(phases.find('p'), std::string::npos) << s.what << ": " << phases;
    // Each phase that starts and ends inside the shots lasts 8 frames.
    for (size_t i = 1; i < phases.size(); ++i) {
      if (phases[i] == phases[i - 1]) continue;
      const size_t end = phases.find_first_not_of(phases[i], i);
      if (end != std::string::npos) {
        EXPECT_EQ(end - i, 8u) << s.what << ": " << phases;
      }
    }
    std::printf("[WHOLE] %s, frames %u-%u: %s\n", s.what, s.from, s.to, phases.c_str());
  }
  if (!HasFailure()) shell_run("rm -rf " + r.dir);
}

// ---- the attract ---------------------------------------------------------------------------

constexpr u32 kPanelTable = 0x8011A114u;  // 12 bytes a panel: routine, first entry, width, height
constexpr u32 kTileTablePointer = 0x802CED20u;
constexpr u32 kOnePiece = 0x8000270Cu;

struct cell_box {
  u32 col, row, width, height;
};

// A panel drawn at (col, row) the way its table entry asks: a one-piece
// image row by row, or a striped one in strips of 16 columns with the rest
// (fewer than 19 columns) last; each cell the entry plus glyph 91. Returns
// the cells it covers.
cell_box draw_panel(text_layer& t, const whole_run& r, u32 col, u32 row, u32 number) {
  const u32 e = kPanelTable + 12 * number;
  const u32 routine = r.word(e), first = r.word(e + 4);
  const u32 width = r.half(e + 8), height = r.half(e + 10);
  const u32 table = r.word(kTileTablePointer);
  u32 entry = first, c = col, left = width;
  for (;;) {
    const u32 w = (routine != kOnePiece && left >= 19) ? 16 : left;
    for (u32 j = 0; j < height; ++j)
      for (u32 i = 0; i < w; ++i) t.map[row + j][c + i] = u16(r.word(table + 4 * entry++) + 91);
    if (w == left) break;
    c += w;
    left -= w;
  }
  return {col, row, width, height};
}

// The chip in the attract's screens: the start-up, the attract's screen mode
// (its blend settings, colour set 0 and entry 0x7F00 red), a black
// background, the fade-in run out, and the layers the screen asks for.
chip attract_chip(const whole_run& r, const std::vector<u8>& rom, u32 layers) {
  chip c = start_up(r);
  c.set(0x2A, 0xFF);
  c.set(0x24, 0xFF);
  c.set(0x26, 0);
  c.set(0x28, 0x0D);
  load_colour_set(c, rom, 0);
  c.set_entry(0x7F00, 0xFF0000);
  set_background(c, 0);
  for (u32 f = 0x2C; f <= 0x34; f += 2) c.set(f, 0);
  c.set(0x3E, layers);
  return c;
}

text_layer attract_text(const whole_run& r, const std::vector<u8>& rom) {
  text_layer t;
  mode_one_glyphs(t, rom, r);
  mode_eight_glyphs(t, rom, r);
  t.clear_screen();
  return t;
}

// The opening (frame 560, its 3D layer off) is its prompt panel on black and
// nothing else, every pixel; before it, from its start, it fades in from
// black over 30 frames: the k-th frame of the fade shows the text layer at
// fade strength (4096 - 136 k) / 16, one step a frame. The title (frame
// 1000, 3D on, its background model behind) shows its banner centred on
// column 20 at row 22 and its prompt at column 13, row 25: every pixel of
// their cells but the windows, through which the picture below shows.
TEST(WholePicture, AttractOpeningAndTitleShowTheirPanelsAtTheirPlacesInTheirColours) {
  const whole_run r = run_whole("attract picture", 1010, "VDL_SHOTLIST=.:524-549,560,1000");
  expect_clean(r);
  const std::vector<u8> rom = data_rom(r);
  ASSERT_EQ(rom.size(), 0x2000000u);
  std::string where;

  text_layer opening = attract_text(r, rom);
  draw_panel(opening, r, 13, 14, 0x1B);
  const std::vector<u32> want_opening = picture(attract_chip(r, rom, 4), opening);
  const std::vector<u32> shot_opening = read_ppm(shot_path(r, 560));
  ASSERT_EQ(shot_opening.size(), kW * kH);
  EXPECT_EQ(differences(shot_opening, want_opening, &where), 0u) << "opening, first " << where;
  // The fade-in: each frame one of the fade's steps (a falling fade toward
  // black, so mode 3: the text layer and the background mixed toward the
  // fade colour), each the step after the frame before's.
  std::string steps;
  int last = -1;
  for (u32 f = 524; f <= 549; ++f) {
    const std::vector<u32> shot = read_ppm(shot_path(r, f));
    ASSERT_EQ(shot.size(), kW * kH) << "frame " << f;
    int step = -1;
    for (int k = 0; k <= 31 && step < 0; ++k) {
      const s32 strength = std::max(0, (4096 - 136 * k) / 16);
      chip c = attract_chip(r, rom, 4);
      c.set(0x32, u32(strength));
      c.set(0x34, strength ? 3 : 0);
      if (differences(shot, picture(c, opening), nullptr) == 0) step = k;
    }
    steps += " " + std::to_string(step);
    if (step < 0 || last < 0 || last == 31) {
      EXPECT_GE(step, 0) << "frame " << f << " is no step of the fade:" << steps;
    } else {
      EXPECT_EQ(step, last + 1) << "frame " << f << ":" << steps;
    }
    last = step;
  }
  std::printf("[WHOLE] opening fade-in, frames 524-549, steps:%s\n", steps.c_str());
  // The prompt's yellow ink (its pen group's fixed colour) is there.
  const chip c = attract_chip(r, rom, 5);
  const u32 yellow = u32(c.gamma[0xFF]) << 16 | u32(c.gamma[0xFF]) << 8;
  u32 inked = 0;
  for (u32 p : want_opening) inked += p == yellow;
  EXPECT_GT(inked, 200u);

  text_layer title = attract_text(r, rom);
  const u32 banner_width = r.half(kPanelTable + 12 * 0x15 + 8);
  const cell_box boxes[2] = {draw_panel(title, r, 20 - banner_width / 2, 22, 0x15), draw_panel(title, r, 13, 25, 0x1B)};
  std::vector<u8> see_through;
  const std::vector<u32> want_title = picture(c, title, &see_through);
  std::vector<u8> mask(kW * kH, 0);
  u32 checked = 0;
  for (const cell_box& b : boxes)
    for (u32 y = b.row * 16; y < (b.row + b.height) * 16; ++y)
      for (u32 x = b.col * 16; x < (b.col + b.width) * 16; ++x)
        if (!see_through[y * kW + x]) checked += mask[y * kW + x] = 1;
  EXPECT_GT(checked, 10000u);
  const std::vector<u32> shot_title = read_ppm(shot_path(r, 1000));
  ASSERT_EQ(shot_title.size(), kW * kH);
  EXPECT_EQ(differences(shot_title, want_title, &where, &mask), 0u) << "title, first " << where;
  if (!HasFailure()) shell_run("rm -rf " + r.dir);
}

}  // namespace
