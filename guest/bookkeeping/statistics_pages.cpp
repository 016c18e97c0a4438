// The bookkeeping page dispatcher (title, page number, then the page of the
// page table) and the statistics pages: the four histograms with the link
// count, and the four tables of finished games by continuations and end
// position.
#include <utility>

#include "guest/bookkeeping/bookkeeping.h"

using namespace bookkeeping;

namespace {

constexpr u32 kTitle = 0x802C2A00u;
constexpr u32 kPageTable = 0x802C2C24u;  // six code addresses
constexpr s32 kPages = 6;
constexpr u32 kRowLabels = 0x802C2BC0u;  // ten, 4 bytes apart

struct table_page {
  u32 base, corner, heading, header;
};

bool value(u32 site, s32 col, s32 row, s32 v, s32 width) { return print_count(site, col, row, v, width); }

// The words of a table page's range that its steps' charges do not name
// (its kept registers, the loops' set-up, the row's e / 3): an estimate,
// charged with its frame. The steps follow in the order written, each call
// where their words lay it: a label 5 words (its call after its three
// moves), a value 9 (after the attribute's 4 and the moves).
constexpr int kTableRest = 54;

void draw_table_page(u32 base, const table_page& p) {
  gx::frame fr(40, 32, gx::charged);
  g::charge(kTableRest);
  u32 at = base + 4 * (2 + kTableRest);
  const struct {
    s32 col, row;
    u32 text;
  } labels[] = {{16, 2, kTitle}, {35, 2, p.corner}, {3, 5, p.heading}, {7, 7, p.header}};
  for (const auto& l : labels) {
    if (!print_label(at + 4 * 3, l.col, l.row, l.text)) return;
    at += 4 * 5;
  }
  // The row labels: a pass of 14 words, the label after its 6.
  for (s32 e = 0; e < 10; ++e) {
    g::charge(6);
    if (!print_label(at + 4 * (6 + 3), 3, 9 + e + e / 3, kRowLabels + 4u * u32(e))) return;
    gx::pass_end(e + 1 < 10, 3, 14);
  }
  at += 4 * 14;
  // The columns: a pass of the rows' loop (a pass of 20 words, the value
  // after the row's 8) and 3 words.
  for (s32 c = 0; c < 5; ++c) {
    for (s32 e = 0; e < 10; ++e) {
      const s32 v = s32(g::rd16(p.base + 20u * u32(c) + 2u * u32(e)));
      g::charge(8);
      if (!value(at + 4 * (8 + 4 + 3), 7 + 6 * c, 9 + e + e / 3, v, 5)) return;
      gx::pass_end(e + 1 < 10, 3, 20);
    }
    gx::pass_end(c + 1 < 5, 3, 3 + 20);
  }
  g::charge(5);
  fr.pop();
  g::ret();
}

}  // namespace

// The histograms of finished games and the link count.
GUEST_ROUTINE(80011868, 80011BD0) {
  gx::frame fr(40, 32, gx::charged);
  // The words of the range that the steps' charges do not name (the kept
  // registers, the loops' set-up, the block's value loads): an estimate,
  // charged with the frame. The steps follow in the order written here, each
  // call where their words lay it: a label 5 words (its call's site after
  // its three moves), a value 9 (after the attribute's 4 and the moves).
  g::charge(102);
  u32 at = 0x80011868u + 4 * (2 + 102);
  static constexpr struct {
    s32 col, row;
    u32 text;
  } kLabels[] = {
      {16, 2, kTitle},      {35, 2, 0x802C2AB0u}, {4, 5, 0x802C2AB4u},
      {23, 5, 0x802C2AC4u}, {3, 7, 0x802C2AD4u},  {22, 7, 0x802C2AE8u},
  };
  for (const auto& l : kLabels) {
    if (!print_label(at + 4 * 3, l.col, l.row, l.text)) return;
    at += 4 * 5;
  }
  // The two label columns: a pass of 12 words, the label after its 4.
  for (const auto& column : {std::pair<s32, u32>{2, 0x802C2AFCu}, std::pair<s32, u32>{22, 0x802C2B4Cu}}) {
    for (s32 i = 0; i < 10; ++i) {
      g::charge(4);
      if (!print_label(at + 4 * (4 + 3), column.first, 9 + i, column.second + 8u * u32(i))) return;
      gx::pass_end(i + 1 < 10, 3, 12);
    }
    at += 4 * 12;
  }
  static constexpr struct {
    s32 col;
    u32 offset;
  } kColumns[] = {{8, 0x50}, {14, 0x78}, {27, 0xA0}, {33, 0xC8}};
  // The rows: a pass of the four values and 3 words.
  for (s32 i = 0; i < 10; ++i) {
    u32 s = at;
    for (const auto& c : kColumns) {
      const s32 v = g::rds32(word(c.offset + 4u * u32(i)));
      if (!value(s + 4 * (4 + 3), c.col, 9 + i, v, 5)) return;
      s += 4 * 9;
    }
    gx::pass_end(i + 1 < 10, 3, 4 * 9 + 3);
  }
  at += 4 * (4 * 9 + 3);
  if (!print_label(at + 4 * 3, 2, 20, 0x802C2B9Cu)) return;
  at += 4 * 5;
  if (!value(at + 4 * (4 + 3), 15, 20, g::rds32(word(0xF0)), 8)) return;
  g::charge(5);
  fr.pop();
  g::ret();
}

// Kind 1, groups 0-4.
GUEST_ROUTINE(80011BD4, 80011DB4) {
  draw_table_page(0x80011BD4u, {0x802F3E14u, 0x802C2BACu, 0x802C2BB0u, 0x8011AC20u});
}

// Kind 1, groups 5-9.
GUEST_ROUTINE(80011DB8, 80011F98) {
  draw_table_page(0x80011DB8u, {0x802F3E78u, 0x802C2BE8u, 0x802C2BECu, 0x8011AC40u});
}

// Kind 2, groups 0-4.
GUEST_ROUTINE(80011F9C, 8001217C) {
  draw_table_page(0x80011F9Cu, {0x802F3EDCu, 0x802C2BFCu, 0x802C2C00u, 0x8011AC20u});
}

// Kind 2, groups 5-9.
GUEST_ROUTINE(80012180, 80012360) {
  draw_table_page(0x80012180u, {0x802F3F40u, 0x802C2C10u, 0x802C2C14u, 0x8011AC40u});
}

// Bookkeeping page a0: title, page number and label, then the page itself.
GUEST_ROUTINE(80012364, 8001241C) {
  const s32 page = g::rs(g::A0);
  gx::frame fr(56, 48);
  fr.keep(g::S0, 44);
  g::r(g::S0, u32(page));
  // The split between the steps is an estimate: the frame, s0's keep and
  // the page's move 4; the number's fifth argument 1 beyond its moves; the
  // exit 5.
  g::charge(4);
  const u32 copy = fr.sp() + 20;  // clear of the fifth-argument word
  for (s32 i = 0; i < kPages; ++i) {
    g::pc(0x80012374u + 8u * u32(i));
    g::wr32(copy + 4u * u32(i), g::rd32(kPageTable + 4u * u32(i)));
    g::charge(2);
  }
  if (!print_label(0x800123B0u, 16, 2, kTitle)) return;
  if (!print_label(0x800123C4u, 36, 2, 0x802C2C3Cu)) return;
  g::charge(1);
  if (!gx::call5(kPrintDec, 0x800123E4u, 35, 2, u32(page + 1), 1, ATTR_LABEL)) return;
  const u32 routine = g::rd32(copy + 4u * u32(page));
  g::charge(4);
  g::pc(0x800123FCu);  // the page's call, where those words lay it
  if (!g::call_ptr(routine)) return;
  fr.restore(g::S0, 44);
  g::charge(5);
  fr.pop();
  g::ret();
}
