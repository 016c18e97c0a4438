// The text layer's screen modes: a mode loads the glyph sets of one kind of
// screen (menus, test pages, statistics, game-flow screens, the status
// display), picks its palette set, K5M1 settings and tile table, and blanks
// the tilemap page in its own layout.
#include <algorithm>

#include "guest/text_layer/text_layer.h"

using namespace text_layer;

namespace {

constexpr u32 kExtraSet = kFontArea + 0x1E300;
constexpr u32 kExtraMax = 153;
constexpr u32 kExtraEnd = 928;  // the extra set stops before this glyph

constexpr u32 font(u32 offset) { return kFontArea + offset; }

struct glyph_set {
  u32 src;
  u32 first;  // first destination glyph
  u32 count;
  bool counted;  // its size goes into the next-free-glyph word
};

// The K5M1 calls of a body: register 0x2A, registers 0x24-0x28, colour set.
struct colours {
  u32 reg2a, reg24, reg26, reg28, set;
};
constexpr colours kMenu = {0x60, 0x0D, 0x0D, 0x0E, 0};
constexpr colours kPlainD = {0x60, 0xFF, 0, 0x0D, 0};
constexpr colours kPlainF = {0x60, 0xFF, 0, 0x0F, 0};
constexpr colours kBright = {0xFF, 0xFF, 0, 0x0D, 0};  // modes 8, 12, 15, 18
constexpr colours kDark = {0, 0xFF, 0, 0x0D, 0};       // modes 13, 14, 16, 17, 19
constexpr colours kSet4 = {0x60, 0xFF, 0, 0x0F, 4};    // modes 20, 22-26
constexpr colours kMode3 = {0x50, 0xFF, 0, 0x0D, 3};
constexpr colours kMode7 = {0x40, 0xFF, 0, 0x0D, 2};
constexpr colours kMode21 = {0xFF, 0xFF, 0, 0x0D, 5};

enum class extra { none, alt_tiles, small_font_8, small_font_9, entry_7f0d };
enum class ending { ret, tail };

struct mode_body {
  u32 addr;  // its entry in the dispatch table
  glyph_set sets[4];
  u32 n_sets;
  u32 next_free;  // stored as it stands (modes 8-11); 0: counted from the sets
  const colours* k5m1;
  extra more;
  ending end;
};

constexpr mode_body kBodies[] = {
    {0x80000AACu, {}, 0, 0, nullptr, extra::none, ending::ret},  // 0: glyphs 91-959 transparent
    {0x80000AD0u,
     {{font(0x0), 0, 91, false},
      {font(0x2D80), 992, 32, false},
      {0x801FFEECu, 27, 5, false},
      {font(0x4800), 16, 7, false}},
     4,
     0,
     &kMenu,
     extra::none,
     ending::ret},
    {0x80000BA4u,
     {{font(0x5000), 32, 64, false}, {font(0x8000), 91, 710, true}},
     2,
     0,
     &kMenu,
     extra::none,
     ending::tail},
    {0x80000C20u, {{0x802031B0u, 91, 468, true}}, 1, 0, &kMode3, extra::alt_tiles, ending::tail},
    {0x80000C74u, {{font(0x31C80), 91, 470, true}}, 1, 0, &kPlainD, extra::none, ending::tail},
    {0x80000CC4u, {{0x8021D730u, 91, 393, true}}, 1, 0, &kPlainD, extra::alt_tiles, ending::tail},
    {0x80000D30u, {{font(0x5A580), 91, 179, true}}, 1, 0, &kPlainF, extra::none, ending::tail},
    {0x80000D70u, {{font(0x5FF00), 91, 407, true}}, 1, 0, &kMode7, extra::none, ending::tail},
    {0x80000DC8u,
     {{font(0x4B600), 91, 479, true}, {0x8020016Cu, 570, 64, false}},
     2,
     634,
     &kBright,
     extra::small_font_8,
     ending::tail},
    {0x80000E78u,
     {{font(0x6CA80), 91, 709, true}, {0x8020016Cu, 800, 64, false}},
     2,
     864,
     &kPlainD,
     extra::small_font_9,
     ending::tail},
    {0x80000F38u, {{font(0x82D00), 91, 669, true}}, 1, 864, nullptr, extra::none, ending::ret},
    {0x80000F78u, {{font(0x97B80), 91, 481, true}}, 1, 864, nullptr, extra::none, ending::ret},
    {0x80000FC0u, {{font(0xA6C00), 91, 855, true}}, 1, 0, &kBright, extra::entry_7f0d, ending::tail},
    {0x80001000u, {{font(0xC2480), 91, 276, true}}, 1, 0, &kDark, extra::none, ending::tail},
    {0x80001050u, {{font(0xCAE80), 91, 319, true}}, 1, 0, &kDark, extra::none, ending::tail},
    {0x800010A0u, {{font(0xD4E00), 91, 149, true}}, 1, 0, &kBright, extra::entry_7f0d, ending::tail},
    {0x800010E0u, {{font(0xD9880), 91, 232, true}}, 1, 0, &kDark, extra::none, ending::tail},
    {0x80001130u, {{font(0xE0C80), 91, 132, true}}, 1, 0, &kDark, extra::none, ending::tail},
    {0x80001180u, {{font(0xE4E80), 91, 554, true}}, 1, 0, &kBright, extra::entry_7f0d, ending::tail},
    {0x800011F0u, {{font(0xF6380), 91, 731, true}}, 1, 0, &kDark, extra::none, ending::tail},
    {0x80001240u, {{font(0x10D100), 91, 564, true}}, 1, 0, &kSet4, extra::none, ending::tail},
    {0x80001298u, {{font(0x175A80), 91, 471, true}}, 1, 0, &kMode21, extra::none, ending::tail},
    {0x800012F0u, {{font(0x11EB00), 91, 532, true}}, 1, 0, &kSet4, extra::none, ending::tail},
    {0x80001348u, {{font(0x12F500), 91, 570, true}}, 1, 0, &kSet4, extra::none, ending::tail},
    {0x800013A0u, {{font(0x152E80), 91, 561, true}}, 1, 0, &kSet4, extra::none, ending::tail},
    {0x800013F8u, {{font(0x164700), 91, 551, true}}, 1, 0, &kSet4, extra::none, ending::tail},
    {0x80001450u, {{font(0x141200), 91, 569, true}}, 1, 0, &kSet4, extra::none, ending::tail},
    {0x800014A8u, {{font(0x184600), 91, 198, true}}, 1, 0, &kPlainF, extra::none, ending::tail},
};
// The words of the mode switch. The prefix up to the first body holds 29
// (the frame and the two stores 11, the test of modes 10 and 11 4, the
// clear's call 2, the glyph counter and the cursor 4, the test of the table's
// size 3, the jump through the table 5); a body runs from its entry to the
// next one's, the last (mode 27, whose steps are mode 6's less the jump to
// the tail) 14 words; then the tail and the epilogue (its reloads 5, the
// return 2). Within a body and the tail the split is an estimate: a body's
// words beyond its steps below (the copies' set-ups, the constants' loads,
// its jump on) are charged at its entry, and a body shorter than its steps
// runs the rest among the other bodies (run_body). The tail lies after the last body,
// from 0x800014E0; its steps (its test 3, the extra set's count 8, its copy
// 9, the clear's call 2) hold the 12 words beyond them in proportion (2, 4,
// 5 and 1, the last a move before the clear's call), so that mode 5's path,
// which leaves the extra set out, leaves out its share with it; the clear's
// call stands where those words put it.
constexpr int kPrefix = 29, kClearCall = 2, kDispatch = 5, kLastBody = 14, kEpilogue = 7;
constexpr u32 kTailAt = 0x800014E0u;
constexpr int kTailTest = 3 + 2, kExtraCount = 6 + 2 + 4, kExtraCopy = 4 + 5 + 5, kTailMove = 1,
              kTailCall = kTailMove + 2;
constexpr int kTail = kTailTest + kExtraCount + kExtraCopy + kTailCall;
constexpr size_t kBodyCount = sizeof(kBodies) / sizeof(kBodies[0]);
constexpr int body_words(size_t i) {
  return i + 1 < kBodyCount ? int((kBodies[i + 1].addr - kBodies[i].addr) / 4) : kLastBody;
}
constexpr int all_bodies() {
  int n = 0;
  for (size_t i = 0; i < kBodyCount; ++i) n += body_words(i);
  return n;
}
constexpr int kAllBodies = all_bodies();
static_assert(kPrefix + kAllBodies + kTail + kEpilogue == 723, "the range's words");
static_assert(kBodies[kBodyCount - 1].addr + 4u * kLastBody == kTailAt, "the tail follows the last body");
constexpr int kCopyPass = 5, kCounted = 3, kBase = 3, kStore = 2, kColourCalls = 1 + 2 + 3 + 2 + 1 + 2, kCall3 = 3 + 2;
// The words of a body's steps as run_body charges them.
constexpr int step_words(const mode_body& b) {
  if (b.addr == 0x80000AACu) return 3;  // mode 0's fill pass
  int n = 0;
  for (u32 i = 0; i < b.n_sets; ++i) {
    n += kCopyPass;
    if (b.sets[i].counted) n += kCounted;
    if (b.more == extra::small_font_8 && !b.sets[i].counted) n += kBase;
  }
  if (b.more == extra::small_font_9) n += kStore;
  if (b.next_free) n += kStore;
  if (b.k5m1) n += kColourCalls;
  if (b.more == extra::alt_tiles) n += kStore;
  if (b.more == extra::small_font_8 || b.more == extra::entry_7f0d || b.more == extra::small_font_9) n += kCall3;
  return n;
}

// Rows r0 .. r1 - 1, columns 0 .. cols - 1, each cell written by `cell`
// (its `stores` tile stores charged there) in `words` words. A row besides its cells
// is 11 words; a pass that goes round again runs its words once more.
template <class F>
void clear_rows(s32 r0, s32 r1, s32 cols, int words, int stores, F cell) {
  for (s32 r = r0; r < r1; ++r) {
    g::charge(11);
    for (s32 c = 0; c < cols; ++c) {
      cell(c, r);
      gx::pass_end(c + 1 < cols, words - 3 * stores, words);
    }
    if (r + 1 < r1) gx::loop_pass(0, 11 + words);
  }
}

// Glyph data a word at a time; returns the glyph after the last one copied.
u32 copy_glyphs(u32 src, u32 first, u32 count) {
  const u32 dst = kGlyphRam + first * 128;
  // A pass is 5 words; one that goes round again runs them once more.
  for (u32 w = 0; w < count * 32; ++w) {
    g::wr32(dst + 4 * w, g::rd32(src + 4 * w));
    gx::pass_end(w + 1 < count * 32, kCopyPass, kCopyPass);
  }
  return first + count;
}

// A body's words laid in the order its steps run them, from its entry: `at`
// is the next word's address, so that each call stands after the words
// before it (its argument moves, then its jal pair).
struct body_layout {
  u32 at;
  void step(int n) {
    g::charge(n);
    at += 4u * u32(n);
  }
  void pass(int n) { at += 4u * u32(n); }  // a loop's pass, laid once
  bool call1(u32 routine, u32 a0) {
    g::r(g::A0, a0);
    step(1);
    return call(routine);
  }
  bool call3(u32 routine, u32 a0, u32 a1, u32 a2) {
    g::r(g::A0, a0);
    g::r(g::A1, a1);
    g::r(g::A2, a2);
    step(3);
    return call(routine);
  }
  bool call(u32 routine) {
    const u32 site = at;
    at += 8;
    return g::call(routine, site);
  }
};

// Runs one mode body from the dispatch table; false when an unwind passes.
// `cursor` is the destination glyph after the last one copied.
bool run_body(const mode_body& b, u32 sp, u32* cursor) {
  g::pc(b.addr);
  const size_t index = size_t(&b - kBodies);
  // A body's words beyond its steps (the copies' set-ups, the constants'
  // loads, its jump on) are charged at its entry: every path through the
  // body runs them. Four bodies are shorter than their steps: modes 6, 12,
  // 15 and 27 (16, 16, 16 and 14 words, for steps of 19, 24, 24 and 19).
  // Their steps stand as they are: no smaller estimate fits them into their
  // words, since mode 12's four calls alone take 8 words of jal pairs and
  // its copy's pass 5 more, in 16 words that must also load the calls'
  // arguments, count the set and set up the copy. So these bodies go on
  // into code of the routine that no description places (modes 15 and 18
  // are "as mode 12", and mode 27's calls are mode 6's); each runs its
  // steps there and leaves that much less of the other bodies out. Its call
  // sites stand where its words put them, laid from its entry on past its
  // own end: no description gives a site inside this routine, so none is
  // moved, and the lump check bounds them as it bounds every place.
  const int own = body_words(index), ran = std::max(own, step_words(b));
  body_layout l{.at = b.addr};
  l.step(ran - step_words(b));
  gx::skips(kAllBodies - ran);  // the other bodies' words it does not run
  if (b.n_sets == 0 && b.addr == 0x80000AACu) {
    // Mode 0: every pixel of glyphs 91-959 transparent.
    for (u32 a = kGlyphRam + 91 * 128; a < kGlyphRam + 960 * 128; a += 4) {
      g::wr32(a, 0xFFFFFFFFu);
      gx::pass_end(a + 4 < kGlyphRam + 960 * 128, 3, 3);
    }
    return true;
  }
  u32 next_free = g::rd32(kNextFreeGlyph);
  for (u32 i = 0; i < b.n_sets; ++i) {
    const glyph_set& s = b.sets[i];
    if (s.counted) {
      next_free += s.count;
      g::wr32(kNextFreeGlyph, next_free);
      l.step(kCounted);
    }
    if (b.more == extra::small_font_8 && !s.counted) {
      g::wr32(kTextAttr, 0xDFE0u + g::rd32(kNextFreeGlyph));
      l.step(kBase);
    }
    *cursor = copy_glyphs(s.src, s.first, s.count);
    l.pass(kCopyPass);
  }
  if (b.more == extra::small_font_9) {
    g::wr32(kTextAttr, 0xE300);
    l.step(kStore);
  }
  if (b.next_free) {
    g::wr32(kNextFreeGlyph, b.next_free);
    l.step(kStore);
  }
  if (const colours* c = b.k5m1) {
    if (!l.call1(0x800030C8u, c->reg2a)) return false;
    if (!l.call3(0x800030DCu, c->reg24, c->reg26, c->reg28)) return false;
    if (!l.call1(0x80002B30u, c->set)) return false;
  }
  switch (b.more) {
    case extra::alt_tiles:
      g::wr32(kTileTable, kTileTableAlt);
      l.step(kStore);
      break;
    case extra::small_font_8:
      if (!l.call3(0x80002E4Cu, 0x7F, 0, 0xFF0000u)) return false;
      break;
    case extra::entry_7f0d:
      if (!l.call3(0x80002E4Cu, 0x7F, 0x0D, 0)) return false;
      break;
    case extra::small_font_9:
      // Rows 0-5 filled with the small font's blank.
      g::wr32(sp + 16, 6);
      g::r(g::A3, 64);
      if (!l.call3(0x80002894u, 0, 0, g::rd32(kTextAttr) + 0x20)) return false;
      break;
    case extra::none:
      break;
  }
  return true;
}

}  // namespace

// Tilemap clear in the layout of the current mode.
GUEST_ROUTINE(800008B8, 800009EC) {
  // The split between the steps is an estimate: 4 for the first mode test,
  // 3 for the second, 1 for each jump to the end; each of the four row
  // loops 11 words a row besides its cells and 5 a cell (8 for the cell
  // pair of the bands), 2 to return.
  constexpr int kFirst = 4, kSecond = 3, kJump = 1, kBands = 11 + 8, kRows = 11 + 5;
  g::pc(0x800008B8u);
  const u32 m = g::rd32(kScreenMode);
  g::charge(kFirst);
  if (m - 9 < 3) {
    gx::skips(kSecond + kJump + 2 * kRows);  // the other modes' clears
    clear_rows(0, 6, 64, 8, 2, [](s32 c, s32 r) {
      put(c, r, 0xA01B);
      put(c, r + 26, 0xA01B);
    });
    clear_rows(6, 26, 64, 5, 1, [](s32 c, s32 r) { put(c, r, kBlank); });
    g::charge(kJump);
  } else {
    gx::skips(kBands + kRows + kJump);  // the clear of modes 9 to 11
    g::charge(kSecond);
    if (m - 12 < 10) {
      gx::skips(kRows);  // the clear of the other modes
      clear_rows(4, 26, 64, 5, 1, [](s32 c, s32 r) { put(c, r, kBlank); });
      g::charge(kJump);
    } else {
      gx::skips(kRows + kJump);  // the clear of modes 12 to 21
      clear_rows(0, 30, 40, 5, 1, [](s32 c, s32 r) { put(c, r, kBlank); });
    }
  }
  g::ret();
}

// Glyph copy: a2 glyphs from the font area (a0 in units of 32 bytes) to
// glyph a1 onwards.
GUEST_ROUTINE(800009F0, 80000A34) {
  g::pc(0x800009F0u);
  // The split between the steps is an estimate: 2 for the count's test, 9
  // for the addresses and the end, 5 for a pass of the copy, 2 to return.
  const s32 count = g::rs(g::A2);
  g::charge(2);
  if (count > 0) {
    g::charge(9);
    copy_glyphs(kFontArea + g::r(g::A0) * 32, g::r(g::A1), u32(count));
  } else {
    gx::skips(9 + 5);  // the copy
  }
  g::ret();
}

// Mode switch: a0 = mode.
GUEST_ROUTINE(80000A38, 80001580) {
  gx::frame fr(40, 36);
  const u32 sp = fr.sp();
  g::wr32(sp + 32, g::r(g::S2));
  g::wr32(sp + 28, g::r(g::S1));
  g::wr32(sp + 24, g::r(g::S0));
  const u32 m = g::r(g::A0);
  g::wr32(kScreenMode, m);
  g::wr32(kTileTable, kTileTableMain);
  g::charge(kPrefix - kClearCall - kDispatch);
  if (m != 10 && m != 11) {
    if (!g::call(0x800008B8u, 0x80000A90u)) return;
  } else {
    gx::skips(kClearCall);  // the clear
  }
  g::wr32(kNextFreeGlyph, kModeGlyphBase);
  u32 cursor = kModeGlyphBase;

  bool tail = true;
  if (m < 30) {
    const u32 target = g::rd32(kModeTable + 4 * m);
    g::charge(kDispatch);
    const mode_body* body = nullptr;
    for (const mode_body& b : kBodies)
      if (b.addr == target) body = &b;
    if (!body) {
      g::jump(target);  // no body of this routine: the core's jump decides
      return;
    }
    if (!run_body(*body, sp, &cursor)) return;
    tail = body->end == ending::tail;
  } else {
    gx::skips(kDispatch + kAllBodies);  // the jump through the table and the bodies
  }

  if (tail) {
    g::charge(kTailTest);
    if (m != 5) {  // mode 5 keeps no extra set
      const s32 n = std::min(s32(kExtraEnd) - g::rds32(kNextFreeGlyph), s32(kExtraMax));
      g::charge(kExtraCount);
      if (n > 0) {
        g::charge(kExtraCopy - kCopyPass);
        copy_glyphs(kExtraSet, cursor, u32(n));
      } else {
        gx::skips(kExtraCopy);  // the copy
      }
    } else {
      gx::skips(kExtraCount + kExtraCopy);  // the extra set
    }
    g::charge(kTailMove);
    constexpr u32 kTailClear = kTailAt + 4u * u32(kTailTest + kExtraCount + kExtraCopy + kTailMove);
    if (!g::call(0x800008B8u, kTailClear)) return;
  } else {
    gx::skips(kTail);  // the common tail
  }
  g::r(g::S2, g::rd32(sp + 32));
  g::r(g::S1, g::rd32(sp + 28));
  g::r(g::S0, g::rd32(sp + 24));
  g::charge(kEpilogue - 2);
  fr.pop();
  g::ret();
}
