// Single game-state values copied to the other cabinet: a sound parameter,
// the game-flow value, the name-entry values and characters, the packed
// ranking table, the two link counts of the game-state block, and the two
// play counters of this cabinet's player.
#include "guest/link_control/link_control.h"
#include "guest/program_addresses.h"

using namespace link_control;

namespace {

using link_codecs::kStreamPtr;

using prog::kSoundSet;
constexpr u32 kFrameLow = 0x802CED13u;  // byte: low byte of the frame counter
using prog::kGameFlags;                 // byte: bit 7 = this cabinet sends the play counters
constexpr u32 kLinkTimeout = link_codecs::kLinkTimeout;
constexpr u32 kShotsEvents = 0x802F3FE4u, kShots = 0x802F3FE8u;     // ours
constexpr u32 kPeerEvents = 0x802F3FE6u, kPeerShots = 0x802F3FEAu;  // the other's
constexpr u32 kRankingBytes = 190;

using prog::kNumberedSound;
using prog::kCountdownReceive;
constexpr u32 kPeerEntryValue = 0x80023AB8u;  // (value)
constexpr u32 kPeerName = 0x80023A84u;        // (&three characters)
using prog::kTakeOnce;

// Streamed encoders: the writer at the link stream pointer, and its end.
writer at_stream() { return writer{g::rd32(kStreamPtr)}; }
void close(const writer& out) {
  g::wr32(kStreamPtr, out.p);
  g::ret();
}

// Decoders that hand on one value: a0 + n after the call.
// What a decoder's call costs around it: the moves that set its argument
// (none when the argument is the payload address itself, already in a0) and
// the instructions after it.
struct decode_form {
  int arg_moves, after;
};

void decode_call(u32 n, u32 routine, u32 arg, u32 site, const decode_form& form) {
  const u32 a0 = g::r(g::A0);
  gx::frame fr(24, 16);
  g::charge(4);
  if (!gx::call_args(routine, site, form.arg_moves, arg, g::r(g::A1), g::r(g::A2), g::r(g::A3))) return;
  g::r(g::V0, a0 + n);
  g::charge(form.after);
  fr.pop();
  g::ret();
}

}  // namespace

// ---- 0x3B: sound parameter ------------------------------------------------------------------------
GUEST_ROUTINE(800B2250, 800B2274) {
  writer out{g::r(g::A0)};
  out.b(0x3B);
  out.h(g::rd16(g::r(g::A1)));
  g::charge(8);
  give(out.p);
}

// Applied only while the current sound set lets sound parameters through.
// The split between the steps is an estimate: the value's read and the
// switch's test taken as 8 words.
GUEST_ROUTINE(800B2278, 800B22C8) {
  const u32 a0 = g::r(g::A0);
  if (cut_off(a0, 2)) {
    gx::skips(19);  // the whole decoder but the return the call counts
    return give(kInEnd);
  }
  const u32 value = u32(reader{a0}.sh());
  g::charge(8);
  if (g::rd16(g::rd32(kSoundSet) + 4) == 0) {
    g::charge(3);
    gx::skips(8);  // the call, its move and the frame around it, less this exit's 3 words
    return give(a0 + 2);
  }
  decode_call(2, kNumberedSound, value, 0x800B22ACu, {.arg_moves = 1, .after = 4});
}

// ---- 0x6F: play counters ----------------------------------------------------------------------------
// Streamed, on frames whose counter's low byte is 0, while linked and while
// this cabinet is the one that sends them. The split between the steps is
// an estimate: each test taken as 3 words, the record's address and the
// message's writes as the rest of the range.
GUEST_ROUTINE(800B22CC, 800B2444) {
  g::charge(3);
  if (g::rd8(kFrameLow) != 0) {
    gx::skips(90);  // the two other tests and the message
    return g::ret();
  }
  g::charge(3);
  if (s32(g::rd32(kLinkTimeout)) <= 0) {
    gx::skips(87);  // the flag's test and the message
    return g::ret();
  }
  g::charge(3);
  if (!(g::rd8(kGameFlags) & 0x80)) {
    gx::skips(84);  // the message
    return g::ret();
  }
  const u32 me = own_player();
  writer out = at_stream();
  out.b(0x6F);
  out.w24(g::rd32(me + PR_TIME_A));
  out.w24(g::rd32(me + PR_TIME_B));
  g::charge(84);
  close(out);
}

// The split between the steps is an estimate: the reads and the flag's
// test taken as 28 words, the record's address and the two stores as 21.
GUEST_ROUTINE(800B2448, 800B2510) {
  const u32 a0 = g::r(g::A0);
  if (cut_off(a0, 6)) {
    gx::skips(49);  // the whole decoder but the return the call counts
    return give(kInEnd);
  }
  reader in{a0};
  const s32 a = in.s24(), b = in.s24();
  g::charge(28);
  if (!(g::rd8(kGameFlags) & 0x80)) {
    const u32 me = own_player();
    g::wr32(me + PR_TIME_A, u32(a));
    g::wr32(me + PR_TIME_B, u32(b));
    g::charge(21);
  } else {
    gx::skips(21);  // the record's address and the two stores
  }
  give(a0 + 6);
}

// ---- 0x70: game-flow value ------------------------------------------------------------------------------
GUEST_ROUTINE(800B2514, 800B2540) {
  writer out = at_stream();
  out.b(0x70);
  out.h(g::r(g::A0) & 0x7FFF);
  g::charge(10);
  close(out);
}

// The split between the steps is an estimate: the halfword's read and mask
// taken as 4 words beside the argument's move.
GUEST_ROUTINE(800B2544, 800B2584) {
  const u32 a0 = g::r(g::A0);
  if (cut_off(a0, 2)) {
    gx::skips(15);  // the whole decoder but the return the call counts
    return give(kInEnd);
  }
  g::charge(4);
  decode_call(2, kCountdownReceive, reader{a0}.h() & 0x7FFF, 0x800B2568u, {.arg_moves = 1, .after = 4});
}

// ---- 0x71: name-entry value -------------------------------------------------------------------------------
GUEST_ROUTINE(800B2588, 800B25A8) {
  writer out = at_stream();
  out.b(0x71);
  out.b(g::r(g::A0));
  g::charge(7);
  close(out);
}

GUEST_ROUTINE(800B25AC, 800B25DC) {
  const u32 a0 = g::r(g::A0);
  if (cut_off(a0, 1)) return give(kInEnd);
  decode_call(1, kPeerEntryValue, g::rd8(a0), 0x800B25C0u, {.arg_moves = 1, .after = 4});
}

// ---- 0x72: name characters ----------------------------------------------------------------------------------
GUEST_ROUTINE(800B25E0, 800B261C) {
  const u32 src = g::r(g::A0);
  writer out = at_stream();
  out.b(0x72);
  for (u32 k = 0; k < 3; ++k) out.b(g::rd8(src + k));
  g::charge(14);
  close(out);
}

// The characters go to a buffer in the frame, which the routine reads. The
// split between the steps is an estimate: the frame and the copy taken as 12
// words.
GUEST_ROUTINE(800B2620, 800B2670) {
  const u32 a0 = g::r(g::A0);
  if (cut_off(a0, 3)) {
    gx::skips(19);  // the whole decoder but the return the call counts
    return give(kInEnd);
  }
  gx::frame fr(32, 24);
  const u32 buf = fr.sp() + 16;
  for (u32 k = 0; k < 3; ++k) g::wr8(buf + k, g::rd8(a0 + k));
  g::charge(12);
  if (!gx::call_args(kPeerName, 0x800B2654u, 1, buf)) return;
  g::r(g::V0, a0 + 3);
  g::charge(4);
  fr.pop();
  g::ret();
}

// ---- 0x73: packed ranking table ------------------------------------------------------------------------------
// The split between the steps is an estimate: a byte's pass taken as 5 words,
// the rest of the range as 7 and the return.
GUEST_ROUTINE(800B2674, 800B26A8) {
  const u32 src = g::r(g::A0);
  writer out = at_stream();
  out.b(0x73);
  for (u32 k = 0; k < kRankingBytes; ++k) {
    out.b(g::rd8(src + k));
    if (k + 1 < kRankingBytes) {
      gx::loop_pass(5, 5);
    } else {
      g::charge(5);  // the pass that leaves
    }
  }
  g::charge(7);
  close(out);
}

// The unpacking routine reads the 190 bytes in place; a table that does not
// lie whole inside the incoming stream is not handed on.
GUEST_ROUTINE(800B26AC, 800B26D4) {
  const u32 a0 = g::r(g::A0);
  if (cut_off(a0, kRankingBytes)) {
    gx::skips(9);  // the whole decoder but the return the call counts
    return give(kInEnd);
  }
  decode_call(kRankingBytes, kTakeOnce, a0, 0x800B26BCu, {.arg_moves = 0, .after = 3});
}

// ---- 0x74: the two link counts ---------------------------------------------------------------------------------
GUEST_ROUTINE(800B26D8, 800B2728) {
  writer out = at_stream();
  out.b(0x74);
  out.h(g::rd16(kShotsEvents));
  out.h(g::rd16(kShots));
  g::charge(19);
  close(out);
}

GUEST_ROUTINE(800B272C, 800B276C) {
  const u32 a0 = g::r(g::A0);
  if (cut_off(a0, 4)) return give(kInEnd);
  reader in{a0};
  const u32 a = in.h(), b = in.h();
  g::wr16(kPeerEvents, u16(a));
  g::wr16(kPeerShots, u16(b));
  g::charge(15);  // its 17 instructions, the return's pair charged by the call
  give(a0 + 4);
}
