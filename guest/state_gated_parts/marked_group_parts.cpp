// Parts that, while their field of the module state word is clear, run as
// ordinary parts of a multi-part model and hand four groups of eight part
// models to the random marking routine; a set field releases them.
#include "guest/state_gated_parts/state_gated_parts.h"

using namespace state_gated_parts;

namespace {

// Four groups from `first` on; `small` is the 32-byte frame of the first
// routine (s0-s2), the others keep s3 as well in 40 bytes. The split between
// the steps is an estimate (the counts of 59 and 62 are all the layout
// gives): the frame's stores, the word's read and mask and the branch with
// its slot (11, 12 with s3), the release's read, OR, jump and store (4), the
// record's move and the call's pair (3), the release bit's test (4), the
// model's test (4), the three saved operands (3, 4 with s3), a group's 6 (its
// byte's read, two moves, the call's pair with the third move in its slot,
// the byte's store) and the reloads with the return (6, 7 with s3); the
// steps' places are laid out from these estimates, word after word.
constexpr int kRelease = 4, kCall = 3, kFlagTest = 4, kModelTest = 4, kGroups = 4 * 6;

void marked_groups(u32 start, u32 mask, u32 first, bool small) {
  const u32 rec = g::r(g::A0);
  const int setup = small ? 3 : 4;
  const u32 s3 = small ? 0 : 1;  // the words s3's store and reload add
  const auto at = [start](u32 word) { return start + 4 * word; };
  gx::frame fr(small ? 32 : 40, small ? 28 : 32);
  if (!small) fr.keep(g::S3, 28);
  fr.keep(g::S2, 24);
  fr.keep(g::S1, 20);
  fr.keep(g::S0, 16);
  g::charge(small ? 5 : 6);
  g::pc(at(5 + s3));
  const u32 field = g::rd32(kStateFields) & mask;
  g::charge(6);
  if (field != 0) {
    g::pc(at(11 + s3));
    gx::skips(kCall + kFlagTest + kModelTest + setup + kGroups);  // the call and the groups
    release(rec);
    g::charge(kRelease);
  } else {
    gx::skips(kRelease);
    g::r(g::S0, rec);
    g::charge(1);
    if (!g::call(kPartRoutine, at(16 + s3))) return;
    g::pc(at(18 + s3));
    const bool released = (g::rd16(rec + REC_FLAGS) & RECF_RELEASE) != 0;
    g::charge(kFlagTest);
    if (released) {
      gx::skips(kModelTest + setup + kGroups);  // the model's test and the groups
    } else {
      g::charge(kModelTest);
      if (g::rds16(rec + PART_MODEL) < multipart_models::kFirstModel) {
        gx::skips(setup + kGroups);  // the groups
      } else {
        g::r(g::S1, rec + PART_POS);
        g::r(g::S2, rec + PART_MATRIX);
        g::r(g::S0, kGameState);
        g::charge(setup);
        for (u32 i = 0; i < 4; ++i) {
          const u32 k = first + i, group = 29 + 2 * s3 + 6 * i;
          g::pc(at(group));
          g::r(g::A3, g::rd8(kGameState + k));
          g::r(g::A0, g::r(g::S1));
          g::r(g::A1, g::r(g::S2));
          g::r(g::A2, kGroupBaseModel + 8 * k);
          g::charge(3);
          if (!g::call(kRandomMarking, at(group + 3))) return;
          g::pc(at(group + 5));
          g::wr8(kGameState + k, u8(g::r(g::V0)));
          g::charge(1);
        }
      }
    }
  }
  g::pc(at(53 + 2 * s3));
  if (!small) fr.restore(g::S3, 28);
  fr.restore(g::S2, 24);
  fr.restore(g::S1, 20);
  fr.restore(g::S0, 16);
  g::charge(small ? 4 : 5);
  fr.pop();
  g::ret();
}

}  // namespace

GUEST_ROUTINE(800FD370, 800FD458) { marked_groups(0x800FD370u, 0x0C000000u, 0, true); }
GUEST_ROUTINE(800FD45C, 800FD550) { marked_groups(0x800FD45Cu, 0x03000000u, 4, false); }
GUEST_ROUTINE(800FD554, 800FD648) { marked_groups(0x800FD554u, 0x00C00000u, 8, false); }
GUEST_ROUTINE(800FD64C, 800FD740) { marked_groups(0x800FD64Cu, 0x00300000u, 12, false); }
