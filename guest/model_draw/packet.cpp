// The model-draw packet that every builder of the family writes: the model's
// rotation and its position relative to the view origin, the products with
// the view rotation and the light direction, the builder's register words and
// its model word, written at the draw queue's next place and committed.
// The builders differ only in the small ways their `builder` record names.
#include <initializer_list>

#include "guest/model_draw/model_draw.h"

namespace model_draw {
namespace {

// K3P7 command words of the packets.
constexpr u16 kLoadMatrix = 0x004A;    // slot, then nine elements
constexpr u16 kSetVector = 0x0057;     // slot, then three high/low pairs
constexpr u16 kMatrixVector = 0x0814;  // destination, matrix, added vector, source
constexpr u16 kViewVector = 0x1014;    // the same; nothing is added
constexpr u16 kMatrixMatrix = 0x0004;  // destination, first matrix, unread, second matrix
constexpr u16 kNone = 0xFFFF;          // no vector added / operand not read
constexpr u16 kFlush = 0xC000;
constexpr u16 kTx = 0x4201, kTy = 0x4301, kScaling = 0x4401, kBlend = 0x4501, kRegister6 = 0x4601;
constexpr u16 kRegister6Offsets = 0x007F;  // register-6 operand of the offset builders
constexpr u16 kBlendOne = 0x4000;

// Argument n of the routine (0-based): a0-a3, then the caller's stack words.
// Read at entry, before the routine moves sp.
u32 word_arg(int n) { return n < 4 ? g::r(g::A0 + n) : gx::arg(n); }
// Its low halfword (for a stack argument the halfword at the word's + 2).
u16 half_arg(int n) { return n < 4 ? u16(g::r(g::A0 + n)) : u16(gx::arg_s16(n)); }

int operand_count(prefix p) {
  switch (p) {
    case prefix::offsets:
    case prefix::offsets_reg6:
      return 2;
    case prefix::pair:
    case prefix::scale:
      return 1;
    case prefix::none:
    case prefix::reg6:
      return 0;
  }
  return 0;
}

bool with_angles(const builder& b) { return b.form == placement::values_angles || b.form == placement::view_space; }

struct call_args {
  u32 model = 0, model2 = 0;
  u32 pos[3] = {};  // position values
  u32 pos_ptr = 0;  // address of the position words
  u32 matrix = 0;   // address of the nine matrix halfwords
  s16 angle[3] = {};
  u16 op[2] = {};  // operands of the register words
};

// The arguments in the family's order: model, second model, position,
// rotation, register operands.
call_args read_args(const builder& b) {
  call_args a;
  int n = 0;
  a.model = word_arg(n++);
  if (b.pair) a.model2 = word_arg(n++);
  if (b.form == placement::pointers) {
    a.pos_ptr = word_arg(n++);
  } else {
    for (u32& p : a.pos) p = word_arg(n++);
  }
  if (with_angles(b)) {
    for (s16& angle : a.angle) angle = s16(half_arg(n++));
  } else {
    a.matrix = word_arg(n++);
  }
  for (int i = 0; i < operand_count(b.pre); ++i) a.op[i] = half_arg(n++);
  return a;
}

// Halfwords stored one after the other from the packet's start.
struct packet {
  u32 at;
  void put(u16 w) {
    g::wr16(at, w);
    at += 2;
  }
  void put_word(u32 v) {  // high halfword, then low
    put(u16(v >> 16));
    put(u16(v));
  }
};

// The queue write pointer while the queue is open, else the fixed area.
u32 destination() {
  return g::rds16(render3d::kQueueMode) == 1 ? g::rd32(render3d::kWritePointer) : render3d::kScratchPacket;
}

void put_prefix(packet& p, const builder& b, const call_args& a) {
  switch (b.pre) {
    case prefix::none:
      break;
    case prefix::offsets:
    case prefix::offsets_reg6:
      p.put(kTx);
      p.put(a.op[0]);
      p.put(kTy);
      p.put(a.op[1]);
      if (b.pre == prefix::offsets_reg6) {
        p.put(kRegister6);
        p.put(kRegister6Offsets);
      }
      break;
    case prefix::pair:
      p.put(kScaling);
      p.put(a.op[0]);
      p.put(kBlend);
      p.put(u16(kBlendOne - a.op[0]));
      break;
    case prefix::scale:
      p.put(kScaling);
      p.put(a.op[0]);
      break;
    case prefix::reg6:
      p.put(kRegister6);
      p.put(b.reg6);
      break;
  }
}

// Words 0-33 of the common packet: matrix 83 := the caller's matrix, vector
// 61 := the relative position, the light register := matrix 83 times vector
// 63, vector S := matrix 84 times vector 61, matrix S := matrix 84 times the
// transpose of matrix 83. Returns S. `d` holds the relative position of the
// value forms; the pointer form reads each position and origin word again
// for each halfword it writes of it.
u16 put_head(packet& p, const builder& b, const call_args& a, u32 matrix, const u32 (&d)[3]) {
  p.put(kLoadMatrix);
  p.put(kModelMatrix);
  for (u32 i = 0; i < 9; ++i) p.put(g::rd16(matrix + 2 * i));
  p.put(kSetVector);
  p.put(kRelativeVector);
  for (u32 k = 0; k < 3; ++k) {
    if (b.form == placement::pointers) {
      p.put(u16((g::rd32(a.pos_ptr + 4 * k) - g::rd32(kCameraOrigin + 4 * k)) >> 16));
      p.put(u16(g::rd32(a.pos_ptr + 4 * k) - g::rd32(kCameraOrigin + 4 * k)));
    } else {
      p.put_word(d[k]);
    }
  }
  const u16 s = g::rd16(kMatrixSlot);
  for (u16 w : {kMatrixVector, kLightRegister, kModelMatrix, kNone, kLightVector,  //
                kViewVector, s, kViewMatrix, kNone, kRelativeVector,               //
                kMatrixMatrix, s, kModelMatrix, kNone, kViewMatrix})
    p.put(w);
  return s;
}

// The short packet of the view-space builders: the angle matrix and the
// view-space position go straight into slot S; the light register :=
// matrix S times vector 63.
void put_short(packet& p, const builder& b, const call_args& a, u32 matrix) {
  put_prefix(p, b, a);
  const u16 s = g::rd16(kMatrixSlot);
  p.put(kLoadMatrix);
  p.put(s);
  for (u32 i = 0; i < 6; ++i) p.put(g::rd16(matrix + 2 * i));
  for (u32 i = 6; i < 9; ++i) p.put(b.mirror ? u16(0u - g::rd16(matrix + 2 * i)) : g::rd16(matrix + 2 * i));
  p.put(kSetVector);
  p.put(s);
  p.put_word(a.pos[0]);
  p.put_word(a.pos[1]);
  p.put_word(0u - a.pos[2]);
  for (u16 w : {kMatrixVector, kLightRegister, s, kNone, kLightVector, b.model_word, u16(a.model), s, s}) p.put(w);
}

// S + 1, back to 2 once it reaches 61 (60 for the builders with register words).
void advance_slot(const builder& b) {
  const s16 wrap = b.pre == prefix::none ? 61 : 60;
  u16 n = u16(g::rd16(kMatrixSlot) + 1);
  if (s16(n) >= wrap) n = 2;
  g::wr16(kMatrixSlot, n);
}

// The model's entry of the cost table (indexed signed) into the frame's total.
void add_cost(u16 model) {
  const u16 cost = g::rd16(kModelValues + 2u * u32(s32(s16(model))));
  g::wr16(kModelSum, u16(cost + g::rd16(kModelSum)));
}

}  // namespace

void build(const builder& b) {
  const call_args a = read_args(b);
  const bool angles = with_angles(b);
  // The angle forms keep their arguments in s0... across the matrix call:
  // the caller's values are saved above the matrix buffer, ra after them.
  const int saved = angles ? 4 + operand_count(b.pre) + (b.pair ? 1 : 0) : 0;
  gx::frame fr(saved == 0 ? 24 : saved <= 5 ? 64 : 72, saved == 0 ? 16 : 40 + 4 * saved);
  const u32 sp = fr.sp();
  // The words of the steps are an estimate (the description gives the
  // steps and the range, not their addresses), and so are the two calls'
  // sites: each lies just past the words charged before it, the commit's
  // followed by the frame's reload (2 words) and the return.
  constexpr int kEntry = 8, kAngleCall = 10, kAfterCommit = 2;
  const u32 last = b.start + 4 * (b.count - 1);
  int spent = kEntry;
  g::charge(kEntry);  // the frame and the arguments' reads

  u32 matrix = a.matrix;
  if (angles) {
    for (int i = 0; i < saved; ++i) g::wr32(sp + 40 + 4u * u32(i), g::r(g::S0 + i));
    matrix = sp + 16;
    g::r(g::A0, u32(s32(a.angle[0])));
    g::r(g::A1, u32(s32(a.angle[1])));
    g::r(g::A2, u32(s32(a.angle[2])));
    g::r(g::A3, matrix);
    g::charge(kAngleCall);  // the saves and the angles' moves
    const u32 site = b.start + 4u * u32(spent + kAngleCall);
    spent += kAngleCall + 2;                        // and the call's pair
    if (!g::call(kSelectedRotation, site)) return;  // fills the angle matrix
  }

  packet p{0};
  if (b.form == placement::view_space) {
    p.at = destination();
    put_short(p, b, a, matrix);
    advance_slot(b);
    add_cost(u16(a.model));
  } else {
    u32 d[3] = {};
    if (b.form != placement::pointers)
      for (u32 k = 0; k < 3; ++k) d[k] = a.pos[k] - g::rd32(kCameraOrigin + 4 * k);
    p.at = destination();
    put_prefix(p, b, a);
    const u16 s = put_head(p, b, a, matrix, d);
    if (b.list) {
      // The list's first entry is read and tested before the loop (3
      // words), each next one at the end of the pass that wrote the one
      // before (a pass of 15: its cost, four stores, the steps, the next
      // read and the branch back with its slot); an empty list runs no pass.
      constexpr int kFirstRead = 3, kPass = 15;
      spent += kFirstRead + kPass;
      g::charge(kFirstRead);
      u32 entry = a.model;
      u16 model = g::rd16(entry);
      if (s16(model) < 0) {
        gx::skips(kPass);  // the entries' pass
      } else {
        do {
          add_cost(model);
          for (u16 w : {b.model_word, model, s, s}) p.put(w);
          entry += 2;
          model = g::rd16(entry);
          gx::pass_end(s16(model) >= 0, kPass, kPass);
        } while (s16(model) >= 0);
      }
      p.put(kFlush);
      p.put(kFlush);
      advance_slot(b);
    } else {
      p.put(b.model_word);
      p.put(u16(a.model));
      if (b.pair) p.put(u16(a.model2));
      p.put(s);
      p.put(s);
      advance_slot(b);
      add_cost(u16(a.model));
    }
  }

  g::r(g::A0, p.at);
  g::charge(int(b.count) - spent - 4 - kAfterCommit);
  if (!g::call(kCommit, last - 4u * u32(3 + kAfterCommit))) return;
  g::charge(kAfterCommit);
  fr.pop();
  g::ret();
}

// Its words (an estimate: the description gives the steps, not their
// words): the product's five shifts and adds, the divide in the delay slot
// of the zero test's branch with the checks after it (the zero trap, the
// test for -1 with the high half of -2^31 in its slot, the test of the
// dividend with its slot, the overflow trap: 9 words); the quotient's move
// is the caller's. A divisor other than 0 and -1 runs 10 and leaves out 4
// (the two traps and the dividend's test with its slot); 0 leaves out those
// 3 after the first trap; -1 leaves out the zero trap, and the overflow trap
// too for any dividend but -2^31.
s32 perspective(u32 v, u32 d, u32 at) {
  const u32 n = u32(kEyeDistance) * v;  // ((v * 32 - v) * 4 + v) * 16, wrapping
  const bool minus_one = d == 0xFFFFFFFFu;
  const int runs = d == 0 ? 11 : !minus_one ? 10 : n == 0x80000000u ? 13 : 12;
  gx::skips(14 - runs);
  // The branch and the divide in its slot come before the zero trap (2
  // words), the words up to the overflow trap before that one (6); the rest
  // of the checks run after them.
  const int before_trap = minus_one && n == 0x80000000u ? 6 : 2;
  const s32 q = gx::div_checked(n, d, at, 35 + before_trap, at + 24);
  g::charge(runs - before_trap);
  return q;
}

}  // namespace model_draw
