// View shakes with fixed patterns: the offset in the record's own axes is
// read cyclically from short tables of signed bytes and scaled by the frames
// left, so the shake dies away over the frames it was registered for.
#include "guest/record_callbacks/record_callbacks.h"

using namespace record_callbacks;

namespace {

constexpr u32 kSlots[] = {0x28};

// c mod n, computed on c as an unsigned word: the high word of the product
// with `magic`, shifted right, times n, taken from c.
u32 table_index(s32 c, u32 magic, int shift, u32 n) {
  g::multu(u32(c), magic);
  return u32(c) - n * (g::hi() >> shift);
}

}  // namespace

// x and y from two five-entry tables, z = 0. The divides stand where the
// words of the steps before them put them (their split an estimate), so
// that the offset's call falls at its site.
GUEST_ROUTINE(800A817C, 800A83EC) {
  const shake_frame fr(0x30, 0x2C, kSlots, 1);
  const u32 rec = g::r(g::A0);
  const s32 c = g::rds16(rec + PR_CALLBACK_COUNT);
  g::charge(3);  // of the frame
  const u32 k = table_index(c, 0xCCCCCCCDu, 2, 5);
  const s32 ax = g::rds8(kFiveX + k), ay = g::rds8(kFiveY + k);
  s32 length = g::rds16(rec + PR_CALLBACK_LIMIT);
  g::mult(u32(length - c) << 7, u32(ax));
  g::charge(20);
  g::wr32(rec + PR_CB_OFFSET, u32(length_quotient(g::lo(), length, 0x800A81C0u)));
  length = g::rds16(rec + PR_CALLBACK_LIMIT);
  g::mult(0u - (u32(length - c) << 8), u32(ay));
  g::charge(14);
  g::wr32(rec + PR_CB_OFFSET + 4, u32(length_quotient(g::lo(), length, 0x800A8210u)));
  g::wr32(rec + PR_CB_OFFSET + 8, 0);
  g::charge(10);
  if (!apply_offset(rec, fr.sp() + 0x10, kScaleFiveStep, 0x800A825Cu, kApplyTailShort)) return;
  fr.leave();
}

// x from a nine-entry table, y = z = 0. The divide stands where the words of
// the steps before it put it (their split an estimate), its checks' words
// between it and the offset's call at its site.
GUEST_ROUTINE(800A83F0, 800A8614) {
  const shake_frame fr(0x30, 0x2C, kSlots, 1);
  const u32 rec = g::r(g::A0);
  const s32 c = g::rds16(rec + PR_CALLBACK_COUNT);
  g::charge(2);  // of the frame
  const u32 k = table_index(c, 0x38E38E39u, 1, 9);
  const s32 ax = g::rds8(kNineX + k);
  const s32 length = g::rds16(rec + PR_CALLBACK_LIMIT);
  g::mult(u32(length - c) << 10, u32(ax));
  g::charge(20);
  g::wr32(rec + PR_CB_OFFSET, u32(length_quotient(g::lo(), length, 0x800A8430u)));
  g::wr32(rec + PR_CB_OFFSET + 4, 0);
  g::wr32(rec + PR_CB_OFFSET + 8, 0);
  g::charge(12);
  if (!apply_offset(rec, fr.sp() + 0x10, kScaleNineStep, 0x800A8484u, kApplyTailShort)) return;
  fr.leave();
}

// x and y from two six-entry tables, z = 0.
GUEST_ROUTINE(800A8618, 800A8894) {
  const shake_frame fr(0x30, 0x2C, kSlots, 1);
  const u32 rec = g::r(g::A0);
  const s32 c = g::rds16(rec + PR_CALLBACK_COUNT);
  g::charge(2);  // of the frame
  g::pc(0x800A862Cu);
  const u32 k = table_index(c, 0xAAAAAAABu, 2, 6);
  const s32 ax = g::rds8(kSixX + k), ay = g::rds8(kSixY + k);
  s32 length = g::rds16(rec + PR_CALLBACK_LIMIT);
  g::mult(u32(length - c) << 4, u32(ax));
  g::charge(22);
  g::wr32(rec + PR_CB_OFFSET, u32(length_quotient(g::lo(), length, 0x800A8680u)));
  length = g::rds16(rec + PR_CALLBACK_LIMIT);
  g::mult(0u - ((u32(length - c) * 3u) << 3), u32(ay));
  g::charge(14);
  g::wr32(rec + PR_CB_OFFSET + 4, u32(length_quotient(g::lo(), length, 0x800A86C0u)));
  g::wr32(rec + PR_CB_OFFSET + 8, 0);
  g::charge(12);
  if (!apply_offset(rec, fr.sp() + 0x10, kScaleSixStep, 0x800A8704u, kApplyTailShort)) return;
  fr.leave();
}
