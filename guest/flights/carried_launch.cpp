// The waiting stage of a flight record carried by a parent record: each frame
// it rides on its parent (its offset turned into the world by the parent's
// frame); when its launch countdown runs out, the kind's entry of a table in
// the program's data names one of five launch blocks, which aims it at its
// destination point, installs its flight handler and runs its first step.
#include "guest/flights/flights.h"

using namespace flights;

namespace {

constexpr launch_block kBlocks[5] = {
    {0x802C0C08u, 0x802C0C0Cu, 0x802C0C18u, 25, kFreeFlight, false, 0x80071968u, 0x800719C8u, 0x80071D74u, TAIL_FIRST},
    {0x802C0C24u, 0x802C0C28u, 0x802C0C34u, 25, kFreeFlight, false, 0x80071B60u, 0x80071BC0u, 0x80071D74u, TAIL_SECOND},
    {0x802C0C40u, 0x802C0C44u, 0x802C0C50u, 25, kTimedFlight, true, 0x80071E7Cu, 0x80071EDCu, 0x800720D8u, TAIL_OWN},
    {0x802C0C5Cu, 0x802C0C60u, 0x802C0C6Cu, 35, kSpinFlight, false, 0x800721E0u, 0x80072240u, 0x800723F4u, TAIL_OWN},
    {0x802C0C78u, 0x802C0C7Cu, 0x802C0C88u, 25, kPlainFlight, false, 0x800724FCu, 0x8007255Cu, 0x80072710u, TAIL_OWN},
};

// The routine's 1,252 words by the addresses its description gives: the
// entry, the link tests and the carrying 252 (0x80071404-0x800717F0), the
// link's cut 1, the pause test, the countdown, the launch step and the kind
// switch 30 (0x800717F8-0x8007186C), the launch blocks 1a, 1b and their
// shared tail 325, block 2 217, blocks 3 and 4 199 each, the release 4, the
// waiting path 18 and the common exit 7. The split of the first stretch is
// an estimate: the frame 6, the index 3, the parent's address 6, its flags'
// test 4, its kind's tests 6, a kind-2 parent's linked test 7 and a copy of
// the carrying for each kind of parent, 110 words each (17 more than its
// operations); of the second, the countdown 6 (one more than its
// operations). A path entered at the start declares the words it leaves out.
constexpr int kCarryWords = 252, kCopyWords = 110, kBlockWords = 940, kReleaseWords = 4, kWaitWords = 18;
constexpr int kRegionWords[5] = {325, 325, 217, 199, 199};  // each block's words (1a and 1b: both and the tail)

// The launch block a table word (or an interior entry) names: 0-4, -1 none;
// `before` 1 for the empty delay slot just before a block, which runs on.
int block_of(u32 word, int* before) {
  int b = -1, e = 0;
  switch (word) {
    case 0x80071870u:
      b = 0;
      break;
    case 0x80071A68u:
      b = 1;
      break;
    case 0x80071D80u:
      e = 1;
      [[fallthrough]];
    case 0x80071D84u:
      b = 2;
      break;
    case 0x800720E4u:
      e = 1;
      [[fallthrough]];
    case 0x800720E8u:
      b = 3;
      break;
    case 0x80072400u:
      e = 1;
      [[fallthrough]];
    case 0x80072404u:
      b = 4;
      break;
    default:
      break;
  }
  *before = e;
  return b;
}

// Common exit: ra, s1, s0 and f20 back from the frame.
void leave(u32 sp) {
  g::pc(0x80072778u);
  g::r(g::RA, g::rd32(sp + 40));
  g::r(g::S1, g::rd32(sp + 36));
  g::r(g::S0, g::rd32(sp + 32));
  g::f(20, g::rdf(sp + 48));
  g::r(g::SP, sp + 56);
  g::charge(5);
  g::ret();
}

void run_block(int b, int before, u32 rec, u32 sp) {
  static constexpr u32 kEntry[5] = {0x80071870u, 0x80071A68u, 0x80071D84u, 0x800720E8u, 0x80072404u};
  g::charge(before);  // the empty word before the block
  g::pc(kEntry[b]);
  if (!launch(rec, kBlocks[b])) return;
  leave(sp);
}

void release(u32 rec, u32 sp) {
  g::pc(0x80072720u);
  set_bits16(rec + REC_FLAGS, kReleaseBit);
  g::charge(4);
  leave(sp);
}

// Whether the parent p still carries: not being released, of kind 1 or 2,
// and without the stop bit (a kind-2 parent's: its linked record's; a
// linked index outside the pool names none, and such a parent no longer
// carries).
bool carries(u32 p) {
  g::charge(4);
  if (g::rd16(p + REC_FLAGS) & kReleaseBit) {
    gx::skips(6 + 7);  // the kind's tests, the linked test
    return false;
  }
  const s16 kind = g::rds16(p + REC_KIND);
  g::charge(6);
  if (kind == 1) {
    gx::skips(7);  // the linked test
    return (g::rd32(p + OBJ_STATE_FLAGS) & kCarryStop) == 0;
  }
  if (kind != 2) {
    gx::skips(7);  // the linked test
    return false;
  }
  g::charge(7);
  const s16 linked = g::rds16(p + PART_OWNER);
  if (!object_pool::in_pool(linked)) return false;
  return (g::rd32(object_pool::record(linked) + OBJ_STATE_FLAGS) & kCarryStop) == 0;
}

// The carried position: the offset as a row vector times the parent's
// scaled matrix plus its origin, through whole numbers.
void carry(u32 rec, u32 p, u32 sp) {
  const bool one = g::rds16(p + REC_KIND) == 1;
  const u32 m = p + (one ? OBJ_WORLD_MATRIX : PART_MATRIX), o = p + (one ? OBJ_WORLD_POS : PART_POS);
  const u32 scale = one ? kCarryScale1 : kCarryScale2;
  const fs ox = cvt(g::rds32(rec + FLIGHT_POS)), oy = cvt(g::rds32(rec + FLIGHT_POS + 4)),
           oz = cvt(g::rds32(rec + FLIGHT_POS + 8));
  s32 w[3];
  for (u32 j = 0; j < 3; ++j) {
    const fs a = cvt(g::rds16(m + 2 * j)) * g::rdf(scale);
    const fs b = cvt(g::rds16(m + 6 + 2 * j)) * g::rdf(scale);
    const fs c = cvt(g::rds16(m + 12 + 2 * j)) * g::rdf(scale);
    fs v = ox * a;
    v = v + oy * b;
    v = v + oz * c;
    v = v + cvt(g::rds32(o + 4 * j));
    w[j] = fs::trunc(v);
    g::wr32(sp + 16 + 4 * j, u32(w[j]));
    g::charge(28);
  }
  for (u32 j = 0; j < 3; ++j) {
    g::wrf(rec + FLIGHT_FPOS + 4 * j, cvt(w[j]));
    g::charge(3);
  }
  g::charge(17);
}

}  // namespace

// a0 = the record. Interior entries: the launch blocks (and the empty
// instructions before three of them), reached through the kind table.
GUEST_ROUTINE(80071404, 80072790, 0x80071870u, 0x80071A68u, 0x80071D80u, 0x80071D84u, 0x800720E4u, 0x800720E8u,
              0x80072400u, 0x80072404u) {
  if (pc != 0x80071404u) {
    int before = 0;
    const int b = block_of(pc, &before);
    return run_block(b, before, g::r(g::S0), g::r(g::SP));
  }
  const u32 rec = g::r(g::A0);
  gx::frame fr(56, 40);
  fr.keep(g::S1, 36);
  fr.keep(g::S0, 32);
  g::wr32(fr.sp() + 48, g::f(20).bits);
  g::r(g::S0, rec);
  const u32 sp = fr.sp();
  g::charge(6);

  // Carrying.
  g::pc(0x80071420u);
  const s16 i = g::rds16(rec + FLIGHT_PARENT);
  g::charge(3);
  // An index outside the pool names no carrier: the record waits uncarried.
  if (object_pool::in_pool(i)) {
    const u32 p = object_pool::record(i);
    g::r(g::A0, p);
    g::charge(6);
    if (carries(p)) {
      gx::skips(kCopyWords + 1);  // the other kind's carrying, the link's cut
      g::pc(0x800714B0u);
      carry(rec, p, sp);
    } else {
      gx::skips(2 * kCopyWords);  // the carrying
      g::pc(0x800717F4u);
      g::wr16(rec + FLIGHT_PARENT, 0xFFFF);
      g::charge(1);
    }
  } else {
    gx::skips(kCarryWords - 6 - 3 + 1);  // the link's tests, the carrying, the cut
    g::r(g::A0, u32(s32(i)));
  }

  g::pc(0x800717F8u);
  g::charge(3);
  if (paused()) {
    gx::skips(30 - 3 + kBlockWords + kReleaseWords + kWaitWords);  // the countdown to the exit
    return leave(sp);
  }
  add16(rec + FLIGHT_COUNTDOWN, 0xFFFFu);
  g::charge(6);
  if (g::rds16(rec + FLIGHT_COUNTDOWN) > 0) {
    gx::skips(12 + 4 + 5 + kBlockWords + kReleaseWords);  // the launch, the switch, the blocks, the release
    // Waiting path.
    g::pc(0x80072730u);
    add16(rec + FLIGHT_DRAW_DELAY, 0xFFFFu);
    g::charge(3);
    drift_destination(rec);
    return leave(sp);
  }
  // Launch: the integer position from the float position, then the kind.
  g::pc(0x8007181Cu);
  for (u32 k = 0; k < 3; ++k) {
    g::wr32(rec + FLIGHT_POS + 4 * k, u32(fs::trunc(g::rdf(rec + FLIGHT_FPOS + 4 * k))));
    g::charge(4);
  }
  const u32 k = u32(s32(s16(u16(g::rd16(rec + REC_KIND) - 6))));
  g::charge(4);
  if (k >= 6) {
    gx::skips(5 + kBlockWords + kWaitWords);  // the table's jump, the blocks, the waiting path
    return release(rec, sp);
  }
  g::pc(0x8007185Cu);
  const u32 word = g::rd32(kCarriedTable + 4 * k);
  g::r(g::V1, k);
  g::r(g::V0, word);
  g::charge(5);
  int before = 0;
  const int b = block_of(word, &before);
  if (b >= 0) {
    gx::skips(kBlockWords - kRegionWords[b] - before + kReleaseWords + kWaitWords);  // the other blocks
    return run_block(b, before, rec, sp);
  }
  if (word == 0x80072720u) {
    gx::skips(kBlockWords + kWaitWords);  // the blocks, the waiting path
    return release(rec, sp);
  }
  g::jump(word);  // any other table word: the core's computed jump
}
