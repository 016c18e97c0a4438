// The raised attached part: rides on its parent with the parent's matrix,
// lifted by 0x2800 along the world y axis; draws nothing. In screen mode 3 it
// also marks its owner's word +104 with -1.
#include "guest/sounding_attached_parts/sounding_attached_parts.h"
#include "guest/program_addresses.h"
#include "guest/object_pool/part_flags.h"

using namespace sounding_attached_parts;

namespace {
using prog::kScreenMode;
constexpr s32 kRaise = 0x2800;
}  // namespace

// a0 = the part record.
GUEST_ROUTINE(800E4A84, 800E4BC4) {
  const u32 part = g::r(g::A0);
  // A part that hangs on nothing is left alone, as a released part is.
  u32 owner = 0, parent = 0;
  const bool linked = object_pool::part_links(part, &owner, &parent);
  g::charge(14);
  const u32 flags =
      linked ? object_pool::merge_part_flags(part, owner, parent,
                                             {.order = object_pool::STORED_ONCE, .own = object_pool::PART_OWN_FLAGS})
             : RECF_RELEASE;
  g::charge(10);
  if ((flags & RECF_RELEASE) == 0) {
    g::charge(4);
    if (g::rd32(kScreenMode) == 3) {
      g::wr32(owner + OBJ_SCRIPT_REGS + 4 * 5, u32(-1));  // the owner's script register R5
      g::charge(1);                                       // the store; the -1 in the branch's delay slot
    }
    g::wr32(part + PART_OFFSET, 0);
    g::wr32(part + PART_OFFSET + 4, u32(kRaise));
    g::wr32(part + PART_OFFSET + 8, 0);
    for (u32 i = 0; i < 3; ++i) g::wr16(part + PART_ANGLES + 2 * i, 0);
    const bool on_owner = parent == owner;
    const u32 pos = on_owner ? owner + OBJ_WORLD_POS : parent + PART_POS;
    const u32 mat = on_owner ? owner + OBJ_WORLD_MATRIX : parent + PART_MATRIX;
    for (u32 i = 0; i < 3; ++i) g::wr32(part + PART_POS + 4 * i, g::rd32(pos + 4 * i));
    g::wr32(part + PART_POS + 4, g::rd32(part + PART_POS + 4) + g::rd32(part + PART_OFFSET + 4));
    for (u32 i = 0; i < 9; ++i) g::wr16(part + PART_MATRIX + 2 * i, g::rd16(mat + 2 * i));
    g::charge(50);
  }
  g::ret();
}
