// The digit panel line: up to four text-layer panels with a big digit after
// the first one, telling how many coins are still wanted for a credit; drawn
// by the credit screens and measured by the credit box for its frame.
#include "guest/credit_panels/credit_panels.h"

using namespace credit_panels;

namespace {

// The line for a low and a high value: its entries (absent ones kNoEntry)
// and the digit (0: no digit, entry 0's panel alone).
struct line {
  s32 e[4];
  s32 n;
};

align alignment(s32 code) {
  g::charge(6);
  if (code == 1) return kCentred;
  if (code == 2) return kEndBefore;
  return kStartAt;
}

line layout(s32 low, s32 high) {
  line l{{kNoEntry, kNoEntry, kNoEntry, kNoEntry}, 0};
  if (high >= 10) high = 9;
  if (low >= 10) low = 9;
  if (low < 0) low = 0;
  g::charge(10);
  if (low >= high) return l;
  l.n = high - low;
  g::charge(8);
  if (low != 0) {
    if (l.n != 1)
      l = {{5, 2, 3, 4}, l.n};
    else
      l = {{1, 2, 3, kNoEntry}, l.n};
  } else {
    if (high != 1)
      l = {{1, 3, 4, kNoEntry}, l.n};
    else
      l = {{1, 6, kNoEntry, kNoEntry}, l.n};
  }
  return l;
}

u32 entry(s32 e) { return kLineEntries + kLineEntrySize * u32(e); }
s32 lead(s32 e) { return g::rds16(entry(e) + LINE_LEAD); }
s32 kind(s32 e) { return g::rds16(entry(e) + LINE_KIND); }
s32 trail(s32 e) { return g::rds16(entry(e) + LINE_TRAIL); }

// The width of panel `k` from the panel table; false while an unwind passes.
bool panel_width(u32 site, s32 k, s32& w) {
  if (!gx::call_args(kPanelWidth, site, 1, u32(k))) return false;
  w = g::rs(g::V0);
  return true;
}

// The line's width: each entry's gaps and panel, and the digit block after
// the first entry. The width calls lie from `at` on, 0x20 bytes apart.
bool line_width(const line& l, u32 at, s32& width) {
  s32 w = 0;
  for (int i = 0; i < 4; ++i) {
    g::pc(at + 0x20u * u32(i));
    g::charge(3);
    if (l.e[i] < 0) break;
    s32 pw = 0;
    if (!panel_width(at + 0x20u * u32(i) + 8, kind(l.e[i]), pw)) return false;
    g::pc(at + 0x20u * u32(i) + 0x10);
    w += lead(l.e[i]) + pw + trail(l.e[i]);
    if (i == 0) w += kDigitWidth;
    g::charge(8);
  }
  width = w;
  return true;
}

}  // namespace

// Draws the line at anchor a0 on row a1 for low a2 and high a3, aligned by
// the fifth argument; v0 = the digit's column, or -1 with entry 0 alone.
GUEST_ROUTINE(8001AE20, 8001B1F4) {
  const s32 code = s32(gx::arg(4));
  gx::frame fr(56, 48);
  g::pc(0x8001AE24u);
  const s32 anchor = g::rs(g::A0), row = g::rs(g::A1);
  const s32 low = g::rs(g::A2), high = g::rs(g::A3);
  g::charge(10);
  const align a = alignment(code);
  const line l = layout(low, high);
  if (l.n == 0) {
    g::pc(0x8001AEB0u);
    const s32 k0 = g::rds16(kLineEntry0Kind);
    g::charge(3);
    s32 w0 = 0;
    if (!panel_width(0x8001AEBCu, k0, w0)) return;
    const s32 x = place(anchor, w0, a, 0x8001AEC4u);
    g::pc(0x8001AEF0u);
    g::charge(2);
    if (!call3(kPanelDraw, 0x8001AEFCu, u32(x), u32(row), u32(k0))) return;
    g::pc(0x8001AF04u);
    g::r(g::V0, 0xFFFFFFFFu);
    g::charge(2);
    fr.pop();
    g::ret();
    return;
  }
  s32 width = 0;
  if (!line_width(l, 0x8001AF40u, width)) return;
  s32 x = place(anchor, width, a, 0x8001AFC8u);

  // The first panel, then the digit block one row up.
  g::pc(0x8001AFF0u);
  x += lead(l.e[0]);
  const s32 k1 = kind(l.e[0]);
  g::charge(6);
  if (!call3(kPanelDraw, 0x8001B004u, u32(x), u32(row), u32(k1))) return;
  s32 pw = 0;
  if (!panel_width(0x8001B010u, k1, pw)) return;
  g::pc(0x8001B018u);
  const s32 digit_col = x + pw + trail(l.e[0]);
  g::charge(5);
  if (!call3(kDigitBlock, 0x8001B038u, u32(digit_col), u32(row - 1), u32(l.n))) return;

  // The second and third panels after the digit, the fourth without
  // advancing further.
  x = digit_col + kDigitWidth;
  for (int i = 1; i < 3; ++i) {
    const u32 at = 0x8001B040u + 0x40u * u32(i - 1);
    g::pc(at);
    g::charge(3);
    if (l.e[i] < 0) break;
    x += lead(l.e[i]);
    const s32 k = kind(l.e[i]);
    g::charge(6);
    if (!call3(kPanelDraw, at + 0x18, u32(x), u32(row), u32(k))) return;
    if (!panel_width(at + 0x24, k, pw)) return;
    g::pc(at + 0x2C);
    x += pw + trail(l.e[i]);
    g::charge(5);
  }
  g::pc(0x8001B180u);
  g::charge(2);
  if (l.e[3] >= 0) {
    g::charge(7);
    if (!call3(kPanelDraw, 0x8001B1A4u, u32(x + lead(l.e[3])), u32(row), u32(kind(l.e[3])))) return;
  }
  g::pc(0x8001B1ACu);
  g::r(g::V0, u32(digit_col));
  g::charge(12);
  fr.pop();
  g::ret();
}

// Measures the line at anchor a0 for low a1 and high a2 with alignment code
// a3: its box column into the word at the fifth argument's address and its
// width into the word at the sixth's. The box ends where the last panel
// ends and starts at the smaller of the first lead gap and the last trail
// gap.
GUEST_ROUTINE(8001B1F8, 8001B4AC) {
  const u32 col_out = gx::arg(4), width_out = gx::arg(5);
  gx::frame fr(56, 48);
  g::pc(0x8001B1FCu);
  const s32 anchor = g::rs(g::A0);
  const s32 low = g::rs(g::A1), high = g::rs(g::A2);
  const s32 code = g::rs(g::A3);
  g::charge(12);
  const align a = alignment(code);
  const line l = layout(low, high);
  s32 col = 0, width = 0;
  if (l.n == 0) {
    g::pc(0x8001B290u);
    g::charge(3);
    s32 w0 = 0;
    if (!panel_width(0x8001B29Cu, g::rds16(kLineEntry0Kind), w0)) return;
    col = place(anchor, w0, a, 0x8001B2A4u);
    width = w0;
  } else {
    if (!line_width(l, 0x8001B300u, width)) return;
    const s32 x0 = place(anchor, width, a, 0x8001B3A0u);
    g::pc(0x8001B3D0u);
    const s32 last = l.e[3] >= 0 ? l.e[3] : l.e[2] >= 0 ? l.e[2] : l.e[1];
    const s32 t = trail(last);
    const s32 first_lead = lead(l.e[0]);
    const s32 gap = first_lead < t ? first_lead : t;
    col = x0 + gap;
    width = width - gap - t;
    g::charge(16);
  }
  g::pc(0x8001B440u);
  g::wr32(col_out, u32(col));
  g::wr32(width_out, u32(width));
  g::charge(4);
  fr.pop();
  g::ret();
}
