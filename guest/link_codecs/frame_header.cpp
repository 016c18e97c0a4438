// The header at the front of every link frame: pause toggles and the resume
// switch shared between the two cabinets, the link status bytes each side
// echoes back, and the exchange of date-time stamps and side bits on which
// linking the two cabinets depends.
#include "guest/link_codecs/link_codecs.h"

using namespace link_codecs;

// Writes this cabinet's header at the stream pointer (3 bytes, or 8 with the
// stamp and side byte while the other cabinet asks for them). The split
// between the steps is an estimate: 9 words to the switches' tests, 6 for
// the DIP switch, 6 for the toggle's flags, 21 for the flags and the three
// bytes, 16 for the stamp, 3 to store the pointer and return.
GUEST_ROUTINE(800AAE48, 800AAF38) {
  g::pc(0x800AAE48u);
  writer out{g::rd32(kStreamPtr)};
  g::charge(3);
  // A pause toggle this frame: the second input's switch, or the system
  // switch while the DIP switch allows it.
  bool toggle = (g::rd16(kP2New) & 0x100) != 0;
  g::charge(6);
  if (!toggle && (g::rd16(kSwitchNew) & 0x200) != 0) {
    g::pc(0x800AAE6Cu);
    toggle = (gx::io_rd16(kDipSwitches) & kDipNoPauseSwitch) == 0;
    g::charge(6);
  } else {
    gx::skips(6);  // the DIP switch's read and test
  }
  u32 flags = 0;
  if (toggle) {
    flags = g::rds16(kPause) != 0 ? HDR_PAUSE_TOGGLE | HDR_PAUSED : HDR_PAUSE_TOGGLE;
    g::charge(6);
  } else {
    gx::skips(6);  // the toggle's flags
  }
  g::pc(0x800AAE9Cu);
  if (g::rd16(kP2Repeat) & 0x200) flags |= HDR_RESUME;
  if (g::rd32(kPeerStamp) == 0) flags |= HDR_WANT_STAMP;
  const bool stamp = g::rd32(kStampWanted) != 0;
  if (stamp) flags |= HDR_HAS_STAMP;
  g::charge(14);
  out.b(flags);
  out.b(g::rd8(kGameFlags));
  out.b(g::rd8(kPeerStatus));
  g::charge(7);
  if (stamp) {
    g::pc(0x800AAEF0u);
    out.w(g::rd32(kOwnStamp));
    out.b(u32(g::rd8(kLinkSetting) & 7) << 1 | (g::rd32(kSide) & 1));
    g::charge(16);
  } else {
    gx::skips(16);  // the stamp and the side byte
  }
  g::pc(0x800AAF30u);
  g::wr32(kStreamPtr, out.p);
  g::charge(1);
  g::ret();
}

// a0 = the other cabinet's header; takes its status bytes, its pause
// toggle and resume switch while linked, its request for our stamp, and its
// stamp and side byte when they are there. v0 = the first byte after it.
// The split between the steps is an estimate: 12 words to the timeout's
// test, 15 for the pause (4 and 3 for the toggle, 4 and 4 for the resume),
// 4 for the stamp request, 22 for the stamp and side byte, 2 to return.
GUEST_ROUTINE(800AAF3C, 800AB014) {
  g::pc(0x800AAF3Cu);
  const u32 a0 = g::r(g::A0);
  const u32 f = g::rd8(a0);
  g::wr8(kPeerStatus2, g::rd8(kPeerStatus));
  g::wr8(kPeerStatus, g::rd8(a0 + 1));
  g::wr8(kEcho, g::rd8(a0 + 2));
  g::charge(12);
  if (g::rds32(kLinkTimeout) > 0) {
    g::pc(0x800AAF6Cu);
    g::charge(4);
    if (f & HDR_PAUSE_TOGGLE) {
      g::wr16(kPause, u16(f & HDR_PAUSED));
      g::charge(3);
    } else {
      gx::skips(3);  // the pause store
    }
    g::charge(4);
    if (g::rds16(kPause) != 0 && (f & HDR_RESUME)) {
      g::wr32(kFlowFlags, g::rd32(kFlowFlags) | kEndPause);
      g::charge(4);
    } else {
      gx::skips(4);  // the end-of-pause request
    }
  } else {
    gx::skips(15);  // the pause steps
  }
  g::pc(0x800AAFA8u);
  g::wr32(kStampWanted, f & HDR_WANT_STAMP);
  g::charge(4);
  if (!(f & HDR_HAS_STAMP)) {
    gx::skips(22);  // the stamp and the side byte
    return give(a0 + kShortHeader);
  }
  reader in{a0 + 3};
  g::wr32(kPeerStamp, in.w());
  const u32 side = in.b();
  g::wr32(kPeerSide, side & 1);
  g::wr32(kPeerSetting, (side >> 1) & 7);
  g::charge(22);
  give(a0 + kLongHeader);
}
