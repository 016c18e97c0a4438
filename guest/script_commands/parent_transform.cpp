// The position and angles of an object relative to its parent chain: each
// ancestor's rotation is undone into an accumulated Q14 matrix, one guest
// call level per ancestor; at the top of the chain the object's absolute
// transform is taken through the accumulated matrix and the resulting
// relative angles are printed in the text window.
#include "guest/script_commands/script_commands.h"
#include "guest/program_addresses.h"
#include "guest/pose_maths/pose_maths.h"

using namespace script_commands;

namespace {

constexpr u32 kSelf = 0x800BC004u;
constexpr u32 kFrame = 96;
constexpr u32 kD = 16;      // three words: the rotated position
constexpr u32 kM = 32;      // nine halfwords: the frame matrix
constexpr u32 kSaveS = 56;  // s0-s5 at +56..+76
constexpr u32 kRa = 80;
constexpr u32 kSaveF20 = 88, kSaveF22 = 92;

constexpr u32 kParent = 136, kAbsPos = 180, kAbsAng = 230;

constexpr u32 kTopScale = 0x802C1530u;  // program data: single constants of the steps
constexpr u32 kStoreA = 0x802C1534u, kStoreB = 0x802C1540u;
constexpr u32 kStoreZ = 0x802C154Cu, kStoreX = 0x802C1558u, kStoreY = 0x802C1564u;
constexpr u32 kParentScale = 0x802C1570u;

using prog::kWindowHex;
using prog::kPutChar;

s32 el(u32 m, u32 r, u32 c) { return g::rds16(m + 6 * r + 2 * c); }

// The routine's steps charge the words their addresses give (entry and
// dispatch 0x800BC004-0x800BC040, the top of the chain 0x800BC044-0x800BC7F4,
// the copy 0x800BC7F8-0x800BC828, the parent step 0x800BC82C-0x800BCBFC, the
// return 0x800BCC00-0x800BCC2C); within a step that the description gives as
// one range, the split between its parts is an estimate.
constexpr int kTopWords = 493, kCopyWords = 13, kParentWords = 245;
constexpr int kCaseA = 35, kCaseTest = 6, kCaseB = 32, kGeneral = 175;

// M := M x S in Q14, row by row, the rows written out one after the other
// (38 words each; `extra` more words in the parent step's copy, 115 words
// against the top's 114); HI:LO keep the last multiply-add sum.
void product(u32 m, u32 s, u32 at, int extra) {
  g::pc(at);
  g::charge(extra);
  for (u32 r = 0; r < 3; ++r) {
    const s32 m0 = el(m, r, 0), m1 = el(m, r, 1), m2 = el(m, r, 2);
    s32 v[3];
    for (u32 c = 0; c < 3; ++c) {
      const s64 sum = s64(m0) * el(s, 0, c) + s64(m1) * el(s, 1, c) + s64(m2) * el(s, 2, c);
      if (c < 2) {
        kq_set_hi(u64(s64(s32(u32(u64(sum) >> 32)))));
        kq_set_lo(u64(s64(s32(u32(sum)))));
      }
      v[c] = s32(u32(sum)) >> 14;
    }
    g::wr16(m + 6 * r + 4, u16(v[2]));
    g::wr16(m + 6 * r, u16(v[0]));
    g::wr16(m + 6 * r + 2, u16(v[1]));
    gx::host_multiplies(9);  // a multiply and two multiply-adds in each element of the row
    g::charge(38 + 3 * 9);
  }
}

// d := p x A with scale K, p three words at `p`; d0 also in v1, all three at sp + 16.
void rotated(u32 sp, u32 p, u32 a, u32 k_at, u32 at) {
  g::pc(at);
  const g::fs k = g::rdf(k_at);
  g::charge(3);  // 87 words: K's load, then 28 a column
  for (u32 c = 0; c < 3; ++c) {
    const g::fs e0 = g::fs::cvt(el(a, 0, c)) * k;
    const g::fs e1 = g::fs::cvt(el(a, 1, c)) * k;
    const g::fs e2 = g::fs::cvt(el(a, 2, c)) * k;
    g::fs t = g::fs::cvt(g::rds32(p)) * e0;
    t = t + g::fs::cvt(g::rds32(p + 4)) * e1;
    t = t + g::fs::cvt(g::rds32(p + 8)) * e2;
    const s32 d = g::fs::trunc(t);
    if (c == 0) g::r(g::V1, u32(d));
    g::wr32(sp + kD + 4 * c, u32(d));
    g::charge(28);
  }
}

// The angle in f0 scaled by K1 / K2, less K3 where K3 <= the value, into a halfword.
void store_angle(u32 dest, u32 k_at) {
  const g::fs f0 = g::f(0) * g::rdf(k_at);
  g::f(0, f0);
  const g::fs f2 = f0 / g::rdf(k_at + 4);
  g::f(2, f2);
  const g::fs k3 = g::rdf(k_at + 8);
  g::charge(13);  // 14 words, the subtraction's one taken only when K3 <= f2
  s32 h;
  if (g::le(k3, f2)) {
    h = g::fs::trunc(f2 - k3);
    g::charge(1);
  } else {
    h = g::fs::trunc(f2);
    gx::skips(1);  // the subtraction of K3
  }
  g::wr16(dest, u16(h));
}

// f0 := atan2(y, x), the arctangent called at `site`.
using pose_maths::arctan;

void leave(u32 sp) {
  g::pc(0x800BCC00u);
  for (int i = 0; i < 6; ++i) g::r(g::S0 + i, g::rd32(sp + kSaveS + 4 * u32(i)));
  g::r(g::RA, g::rd32(sp + kRa));
  kq_set_fpr(20, g::rd32(sp + kSaveF20));
  kq_set_fpr(22, g::rd32(sp + kSaveF22));
  g::r(g::SP, sp + kFrame);
  g::charge(10);  // the 12 words less the return's pair
  g::ret();
}

// The top of the chain; false while an unwind passes.
bool top(u32 sp, u32 n, u32 s) {
  const u32 m = sp + kM;
  rotated(sp, n + kAbsPos, s, kTopScale, 0x800BC044u);
  for (u32 k = 0; k < 3; ++k)
    g::wr32(n + in_block(OBJ_LOCAL_POS) + 4 * k,
            g::rd32(n + in_block(OBJ_LOCAL_POS) + 4 * k) + g::rd32(sp + kD + 4 * k));
  g::charge(11);  // 0x800BC1A0-0x800BC1C8
  // 0x800BC1CC-0x800BC1DC, five words: the three angles' loads, the jal at
  // 0x800BC1D8 and the fourth argument in its delay slot.
  g::r(g::A3, m);
  if (!gx::call3(prog::kRotYXZ, 0x800BC1D8u, u32(s32(g::rds16(n + kAbsAng))), u32(s32(g::rds16(n + kAbsAng + 2))),
                 u32(s32(g::rds16(n + kAbsAng + 4)))))
    return false;  // Ry.Rx.Rz of the absolute angles
  product(m, s, 0x800BC1E0u, 0);

  g::pc(0x800BC3A8u);
  const u32 ax = n + in_block(OBJ_LOCAL_ANGLES), ay = ax + 2, az = ax + 4;
  g::r(g::S3, ax);
  g::r(g::S5, ay);
  g::r(g::S4, az);
  g::r(g::S1, m + 6);
  g::wr16(ay, 0);
  const s32 m10 = el(m, 1, 0), m11 = el(m, 1, 1), m12 = el(m, 1, 2);
  g::charge(11);  // 0x800BC3A8-0x800BC3D0
  // The three cases' words: A 35, the tests before B 6, B 32, the general
  // case 175 (its split an estimate, and so are the arctangent's sites it
  // lays out: 18 words up to the first, 36 to the second, y's formula from
  // 0x800BC618, 87 words up to the third).
  if (m10 == 0 && m11 == 0) {
    gx::skips(kCaseTest + kCaseB + kGeneral);
    g::wr16(ax, m12 < 0 ? 0xC000 : 0x4000);
    g::charge(17);
    const g::fs t0 = g::fs::cvt(el(m, 0, 1));
    if (!arctan(t0, g::fs::cvt(el(m, 0, 0)), 0x800BC440u)) return false;
    store_angle(az, kStoreA);
  } else if (m10 == 0 && m12 == 0 && m11 > 0) {
    gx::skips(kCaseA + kGeneral);
    g::charge(kCaseTest);
    g::wr16(ax, 0);
    g::charge(14);
    const g::fs t1 = g::fs::cvt(el(m, 2, 0));
    if (!arctan(t1, g::fs::cvt(el(m, 2, 2)), 0x800BC4B8u)) return false;
    store_angle(ay, kStoreB);
    g::wr16(az, 0);
  } else {
    gx::skips(kCaseA + kCaseB);
    if (m10 == 0)
      g::charge(kCaseTest);  // row 1 (0, M11, M12) tested before the general case
    else
      gx::skips(kCaseTest);
    g::charge(16);
    const g::fs t2 = -g::fs::cvt(m10);
    if (!arctan(t2, g::fs::cvt(m11), 0x800BC540u)) return false;
    store_angle(az, kStoreZ);
    const g::fs f10 = g::fs::cvt(m10), f11 = g::fs::cvt(m11);
    const g::fs t3 = f10 * f10;
    const g::fs len = g::fs::sqrt(t3 + f11 * f11);
    g::charge(20);
    if (!arctan(g::fs::cvt(m12), len, 0x800BC5D8u)) return false;
    store_angle(ax, kStoreX);

    g::pc(0x800BC618u);
    const u32 p = u32(m12) * u32(m10);
    const u32 q = u32(-m12) * u32(m11);
    const u32 r = u32(m11) * u32(m11) + u32(m10) * u32(m10);
    gx::host_multiplies(4);
    g::charge(10 + 3 * 4);  // the four multiplies, their results, the negation and the sum
    const g::fs zero = g::fs::of_bits(0);
    g::f(22, zero);
    const g::fs a = g::fs::cvt(m11), b = g::fs::cvt(-m10);
    const g::fs u = g::fs::cvt(s32(p)), w = g::fs::cvt(s32(q)), v = g::fs::cvt(s32(r));
    const g::fs e0 = g::fs::cvt(el(m, 0, 0)), e1 = g::fs::cvt(el(m, 0, 1)), e2 = g::fs::cvt(el(m, 0, 2));
    const g::fs t4 = a * e0;
    const g::fs t5 = t4 + (b * e1);
    g::fs yc = t5 + (e2 * zero);
    const g::fs t6 = u * e0;
    const g::fs t7 = t6 + (w * e1);
    g::fs ys = t7 + (v * e2);
    const g::fs t8 = a * a;
    yc = yc / g::fs::sqrt((t8 + b * b) + zero);
    const g::fs t9 = u * u;
    const g::fs t10 = t9 + w * w;
    ys = ys / g::fs::sqrt(t10 + v * v);
    g::charge(75);
    if (!arctan(-ys, yc, 0x800BC774u)) return false;
    store_angle(ay, kStoreY);
  }

  // The three relative angles, four hex digits a line: five words each, the
  // digit count and the newline in the calls' delay slots.
  for (u32 k = 0; k < 3; ++k) {
    g::pc(0x800BC7B4u + 20 * k);
    g::r(g::A1, 4);
    if (!gx::call1(kWindowHex, 0x800BC7B8u + 20 * k, u32(s32(g::rds16(ax + 2 * k))))) return false;
    g::r(g::A0, 10);
    if (!g::call(kPutChar, 0x800BC7C0u + 20 * k)) return false;
  }
  g::charge(2);  // the branch to the return
  return true;
}

// One ancestor: its rotation undone into M, its position taken off, then the
// same for its own parent.
bool parent_step(u32 sp, s32 index, u32 n, u32 s) {
  const u32 m = sp + kM;
  g::pc(0x800BC82Cu);
  const u32 p = 696u * u32(index) + kBlocks;
  g::r(g::S0, p);
  const u32 ax = u32(s32(s16(u16(0u - g::rd16(p + in_block(OBJ_LOCAL_ANGLES))))));
  const u32 ay = u32(s32(s16(u16(0u - g::rd16(p + in_block(OBJ_LOCAL_ANGLES) + 2)))));
  const u32 az = u32(s32(s16(u16(0u - g::rd16(p + in_block(OBJ_LOCAL_ANGLES) + 4)))));
  g::charge(13);  // 0x800BC82C-0x800BC874 with the call's moves and pair
  if (!gx::call4(prog::kAngleMatrix, 0x800BC870u, ax, ay, az, m)) return false;  // Rz.Rx.Ry, undoing the parent
  g::pc(0x800BC878u);
  g::charge(2);
  if (s == 0) {
    g::wr32(n + in_block(OBJ_LOCAL_POS) + 8, 0);
    g::wr32(n + in_block(OBJ_LOCAL_POS) + 4, 0);
    g::wr32(n + in_block(OBJ_LOCAL_POS), 0);
    g::charge(5);    // the three stores and the branch past the product
    gx::skips(115);  // the product, 0x800BC894-0x800BCA5C
  } else {
    gx::skips(5);  // the clear
    product(m, s, 0x800BC894u, 1);
  }
  g::charge(2);  // 0x800BCA60-0x800BCA64
  rotated(sp, p + in_block(OBJ_LOCAL_POS), m, kParentScale, 0x800BCA68u);
  for (u32 k = 0; k < 3; ++k)
    g::wr32(n + in_block(OBJ_LOCAL_POS) + 4 * k,
            g::rd32(n + in_block(OBJ_LOCAL_POS) + 4 * k) - g::rd32(sp + kD + 4 * k));
  g::charge(10);
  return gx::call3(kSelf, 0x800BCBF8u, u32(s32(g::rds16(p + kParent))), n, m);  // the parent's own parent
}

}  // namespace

// a0 = parent index (-1 none), a1 = the object's script block, a2 = the
// accumulated matrix or 0.
GUEST_ROUTINE(800BC004, 800BCC2C) {
  const u32 index = g::r(g::A0), n = g::r(g::A1), s = g::r(g::A2);
  const u32 sp = g::r(g::SP) - kFrame;
  g::r(g::SP, sp);
  g::wr32(sp + kRa, g::r(g::RA));
  for (int i = 5; i >= 0; --i) g::wr32(sp + kSaveS + 4 * u32(i), g::r(g::S0 + i));
  g::wr32(sp + kSaveF22, kq_fpr(22));
  g::wr32(sp + kSaveF20, kq_fpr(20));
  g::r(g::S2, n);
  g::r(g::S1, s);
  g::charge(15);  // 0x800BC004-0x800BC03C
  if (index != 0xFFFFFFFFu) {
    gx::skips(1 + kTopWords + kCopyWords);  // the second test, the top of the chain and the copy
    if (!parent_step(sp, s32(index), n, s)) return;
    return leave(sp);
  }
  gx::skips(kParentWords);
  g::r(g::S0, sp + kM);
  g::charge(1);  // 0x800BC040
  if (s == 0) {
    gx::skips(kTopWords);
    g::pc(0x800BC7F8u);
    for (u32 k = 0; k < 3; ++k) g::wr32(n + in_block(OBJ_LOCAL_POS) + 4 * k, g::rd32(n + kAbsPos + 4 * k));
    for (u32 k = 0; k < 3; ++k) g::wr16(n + in_block(OBJ_LOCAL_ANGLES) + 2 * k, g::rd16(n + kAbsAng + 2 * k));
    g::charge(kCopyWords);
    return leave(sp);
  }
  gx::skips(kCopyWords);
  if (!top(sp, n, s)) return;
  leave(sp);
}
