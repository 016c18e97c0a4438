// A frame of the screen sequence between plays in its second top-level mode:
// the other cabinet's link frame in, the current step's routine, the 3D frame
// end, the exit code turned into the next mode, this cabinet's frame out.
#include "guest/name_entry/name_entry.h"
#include "guest/program_addresses.h"

namespace {
constexpr u32 kStepWord = 0x8033B200u;
constexpr u32 kScreenSteps = 0x8022A8F0u;  // 13 routine addresses
constexpr u32 kExitCode = 0x802CE92Cu;
constexpr u32 kLinkReceive = 0x800B2E48u;
using prog::kFrameEnd3d;
constexpr u32 kSendSyncFrame = 0x800B2BBCu;
}  // namespace

GUEST_ROUTINE(800213D4, 8002145C) {
  gx::frame fr(24, 16);
  if (!g::call(kLinkReceive, 0x800213DCu)) return;
  g::pc(0x800213E4u);
  u32 s = g::rd32(kStepWord);
  g::charge(3);
  if (s >= 13) {
    g::wr32(kStepWord, 0);
    s = 0;
    g::charge(2);
  }
  g::pc(0x80021404u);
  const u32 routine = g::rd32(kScreenSteps + 4u * s);
  g::charge(3);
  if (!g::call_ptr(routine)) return;
  if (!g::call(kFrameEnd3d, 0x80021414u)) return;
  g::pc(0x8002141Cu);
  const u32 e = g::rd32(kExitCode);
  g::charge(4);
  if (e == 3) g::wr32(name_entry::kMode, 7);
  else if (e != 0) g::wr32(name_entry::kMode, 5);
  if (!g::call(kSendSyncFrame, 0x80021444u)) return;
  g::pc(0x8002144Cu);
  g::charge(3);
  fr.pop();
  g::ret();
}
