// The per-frame link packet service: takes in the newest valid packet that
// the driver collected (sequence, frame type, one identity nibble and the
// other cabinet's frame), counts frames without reception up to a lost
// link, and turns the outgoing link frame into the next link packet in link
// RAM, sent three times by the driver.
#include "core/log.h"
#include "guest/cabinet_link/cabinet_link.h"

using namespace cabinet_link;

namespace {

void count_up(u32 addr) {
  g::wr16(addr, u16(g::rd16(addr) + 1u));
  g::charge(3);
}

// A frame without a valid packet: the lag grows up to 17; past that the
// link is lost.
// The split between the steps is an estimate: 4 words for the lag's load
// and test, 5 for its count and the jump past the other side, 6 for the
// lost link's stores.
void no_reception() {
  const u32 lag = g::rd16(kLinkFrameAt);
  g::charge(4);
  if (lag < kLostLag) {
    g::wr16(kLinkFrameAt, u16(lag + 1));
    g::charge(5);
    gx::skips(6);  // the lost link's stores
  } else {
    g::wr8(kPeerFrameType, 0);
    g::wr16(kLinkState, 2);
    g::charge(6);
    gx::skips(5);  // the lag's count
  }
}

// Words of the per-frame service's range (245): the frame's 5, the ring's
// first test 9, a slot's pass (kSlotPass: the slot's read and count test 12,
// the marker's test 8, the copy's set-up 3 and pass 14, the sum's test 5,
// the take-in 9 with its call and its jump to the ring's end, the bad sum's
// 8, the next slot's 8), the frame without reception 15, the ring's end 8;
// the packet's start 9, its header 24, the field's choice 12 and its ten
// cases 43 (from 0x8000C18C, each its own words); the field's put and the
// frame bytes' test 3 and their pass 13 (from 0x8000C238, after the last
// case), the tail 22, the send's test 3 and call 2, the return 10. The split
// is an estimate but for the cases, whose addresses fix 149 words before
// them and 53 after them. The estimates hold their share of the words of
// the range no step names, in proportion to their words: 46 before the
// cases (the frame 2, the ring's test 3, the slot's read 4, the marker's 3,
// the copy's set-up 1 and pass 5, the sum's 2, the take-in 3, the bad sum 3,
// the next slot 3, the ring's end 3, the packet's start 3, the header 8, the
// field's choice 3; the frame without reception, a routine of its own at
// 0x8000BB28 as well, holds none), 19 after them (the field's put 1, the
// frame bytes' pass 5, the tail 8, the send's test 1, the return 4). The
// steps' places and the calls stand where these words lay them.
enum : int {
  kCopyPass = 14,
  kSlotPass = 12 + 8 + 3 + kCopyPass + 5 + 9 + 8 + 8,
  kNoReception = 15,
  kFieldCaseWords = 43,
  kDataPass = 13,
};

// Takes in the newest valid packet of the ring; false when an unwind passes.
bool intake(bool* took) {
  *took = false;
  g::pc(0x8000BF4Cu);
  u32 s = u32(g::rds16(kRxHead) - 1) & (kRingSlots - 1);
  g::charge(9);
  if (s32(s) == g::rds16(kRxDone)) {
    gx::skips(kSlotPass);  // the ring's slots
    return true;
  }
  for (;;) {
    g::pc(0x8000BF70u);
    const u32 slot = ring_slot(s);
    const u32 n = g::rd16(slot);
    const u32 w = g::rd16(slot + 2);
    g::charge(12);
    bool valid = n - kMinPacket < kMaxPacket - kMinPacket + 1;
    if (valid) {
      g::charge(8);
      valid = (g::rd16(rx_word(w)) & 0xFFu) == kMarker;
    } else {
      gx::skips(8);  // the marker's test
    }
    if (valid) {
      u32 sum = 0;
      g::charge(3);
      for (u32 i = 1; i <= n - 3; ++i) {
        g::pc(0x8000BFCCu);
        const u32 byte = g::rd16(rx_word(w + i)) & 0xFFu;
        g::wr8(kRxCopy + i - 1, u8(byte));
        sum += byte;
        gx::pass_end(i + 1 <= n - 3, kCopyPass, kCopyPass);
      }
      g::pc(0x8000C004u);
      g::charge(5);
      if ((sum & 0xFFu) == 0) {
        g::r(g::A0, u32(s32(s16(n - 3))));  // in the call's delay slot
        if (!g::call(kTakeIn, 0x8000C018u)) return false;
        g::pc(0x8000C020u);
        g::wr16(kLinkState, 0);
        g::charge(7);
        gx::skips(8 + 8 + kNoReception);  // the bad sum's, the next slot's, no reception
        *took = true;
        return true;
      }
      gx::skips(9);  // the take-in
      count_up(kLinkBadSumCount);
      g::wr16(kLinkState, 1);
      g::charge(5);
    } else {
      gx::skips(3 + kCopyPass + 5 + 9 + 8);  // the copy, the sum's test, the take-in, the bad sum's
    }
    s = (s - 1) & (kRingSlots - 1);
    g::pc(0x8000C05Cu);
    const bool again = s32(s) != g::rds16(kRxDone);
    gx::pass_end(again, 8, kSlotPass);
    if (!again) return true;
  }
}

// The field byte of sequence number `seq`, formed by the case that the
// program's table names; 0 when the table names no case (the core's jump
// has reported it).
bool field_byte(u32 seq, u32* byte) {
  // The cases' words, from their starts to the next one's (the last to the
  // put after them at 0x8000C238).
  static constexpr int kCaseWords[10] = {3, 4, 5, 4, 5, 5, 5, 4, 4, 4};
  g::pc(0x8000C15Cu);
  const u32 k = (seq >> 1) % 10;
  g::divu(seq >> 1, 10);
  const u32 target = g::rd32(kFieldTable + 4 * k);
  g::charge(11 + 36);  // with the divide's own word, 12
  for (u32 field = 0; field < 10; ++field) {
    if (target != kFieldCases[field]) continue;
    g::pc(target);
    u32 nibble;
    if (field <= 7)
      nibble = g::rd32(kOwnStamp) >> (28 - 4 * field);
    else if (field == 8)
      nibble = g::rd8(kSideSetting);
    else
      nibble = g::rd8(kLinkSetting);
    *byte = 16 * field + (nibble & 0xFu);
    g::charge(kCaseWords[field]);
    gx::skips(kFieldCaseWords - kCaseWords[field]);  // the other cases
    return true;
  }
  g::jump(target);
  return false;
}

// The outgoing link frame as the next packet, in the buffer after the one
// used last; sent three times unless the frame is empty.
bool build_and_send() {
  g::pc(0x8000C0D8u);
  const u32 b = u32(g::rds16(kTxBuf) + 0x400) & 0xC00u;
  u32 length = g::rd16(kLinkOutLength);
  g::charge(9);
  if (length > kMaxFrame) {
    // A frame longer than a transmit buffer holds is not carried: the
    // packet goes out as for an empty frame instead of running over the
    // next buffer.
    static int reported = 0;
    if (reported < 5) {
      ++reported;
      vdl_log("[LINK] outgoing link frame of %u bytes does not fit a link packet; not sent (frame %u)\n", length,
              kq_frame);
    }
    length = 0;
  }
  const u32 total = length + 8;
  g::wr16(link_word(b), u16((total >> 8) & 0xFFu));
  g::wr16(link_word(b + 1), u16(total & 0xFFu));
  const u32 seq = g::rd16(kLinkFrameCounter);
  u32 at = b + 2;
  u32 check = 0;
  auto put = [&](u32 byte, bool summed) {
    g::wr16(link_word(at++), u16(byte));
    if (summed) check -= byte;
  };
  put(kMarker, false);
  put(seq >> 8, true);
  put(seq & 0xFFu, true);
  put(g::rd8(kLinkOutType) & 0x7Fu, true);
  g::charge(24);
  u32 field = 0;
  if (!field_byte(seq, &field)) return false;
  g::pc(0x8000C238u);
  put(field, true);
  g::charge(3);
  if (length == 0) gx::skips(kDataPass);  // the frame's bytes
  for (u32 i = 0; i < length; ++i) {
    put(g::rd8(kLinkOutData + i), true);
    gx::pass_end(i + 1 < length, kDataPass, kDataPass);
  }
  g::pc(0x8000C278u);
  put(check & 0xFFu, false);
  put((total >> 8) & 0xFFu, false);
  put((total & 0xFFu) + kEndMark, false);
  g::wr16(kTxBuf, u16(b));
  g::wr16(kLinkFrameCounter, u16(seq + 1));
  g::wr16(kTxSends, length != 0 ? 3 : 0);
  g::charge(22);
  g::pc(0x8000C2D0u);
  g::charge(3);
  if (g::rds16(kTxSends) != 0) {
    if (!g::call(kTransmit, 0x8000C2DCu)) return false;
  } else {
    gx::skips(2);  // the transmit step's call
  }
  return true;
}

}  // namespace

// Take in the header and frame of an accepted packet; a0 = its bytes in the
// copy (the packet's count - 3).
// The split of the 142 words is an estimate (only the range is given): the
// length's store 4, the sequence number 5, its test 6 and the resync 2; the
// type's and the field's copies 6, the choice among the field's ten values
// 9, each stamp nibble's store written out on its own (9 words each), 4
// each for the side and the setting; the copy's set-up 5 and its pass of 6;
// the lag 4 and the return's pair. The 13 words the steps leave of the range
// are shared out over the steps outside the copy's pass by their words, so
// that a path charges only the shares of the steps it runs; the places stand
// where that layout puts the steps.
constexpr gx::step kIntakeSteps[] = {
    {.name = "length", .words = 4},  {.name = "sequence", .words = 5},   {.name = "sequence_test", .words = 6},
    {.name = "resync", .words = 2},  {.name = "type", .words = 6},       {.name = "choice", .words = 9},
    {.name = "nibble0", .words = 9}, {.name = "nibble1", .words = 9},    {.name = "nibble2", .words = 9},
    {.name = "nibble3", .words = 9}, {.name = "nibble4", .words = 9},    {.name = "nibble5", .words = 9},
    {.name = "nibble6", .words = 9}, {.name = "nibble7", .words = 9},    {.name = "side", .words = 4},
    {.name = "setting", .words = 4}, {.name = "copy_setup", .words = 5}, {.name = "copy_pass", .fixed = 6},
    {.name = "lag", .words = 4},     {.name = "return", .fixed = 2},
};
constexpr gx::layout kIntake = gx::lay_out({.first = 0x8000B8F0u, .last = 0x8000BB24u}, kIntakeSteps);
using laid_intake = gx::laid<kIntake>;
constexpr laid_intake::id kNibbleStores[] = {"nibble0", "nibble1", "nibble2", "nibble3",
                                             "nibble4", "nibble5", "nibble6", "nibble7"};

GUEST_ROUTINE(8000B8F0, 8000BB24) {
  constexpr laid_intake lay;
  g::pc(lay.at("length"));
  const s32 m = g::rs(g::A0);
  g::wr16(kLinkInLength, u16(m - 4));
  lay.run("length");
  const u32 t = (u32(g::rd8(kRxCopy)) << 8) + g::rd8(kRxCopy + 1);
  lay.run("sequence");
  lay.run("sequence_test");
  if (((g::rd16(kLinkFrameCounter) - t) & 0xFFFFu) >= 3) {
    g::wr16(kLinkFrameCounter, u16(t + 1));
    lay.run("resync");
  } else {
    lay.skip("resync");
  }
  g::pc(lay.at("type"));
  g::wr8(kPeerFrameType, g::rd8(kRxCopy + 2));
  const u32 f = g::rd8(kRxCopy + 3);
  g::wr8(kPeerField, u8(f));
  const u32 h = f >> 4, d = f & 0xFu;
  lay.run("type");
  lay.run("choice");
  constexpr int kValues = lay.steps("nibble0", "setting");
  if (h <= 7) {
    const u32 shift = 28 - 4 * h;
    g::wr32(kPeerStamp, (g::rd32(kPeerStamp) & ~(0xFu << shift)) + (d << shift));
    lay.run(kNibbleStores[h]);
    gx::skips(kValues - lay.with(kNibbleStores[h]));  // the other values' stores
  } else if (h == 8) {
    g::wr32(kPeerSide, d);
    lay.run("side");
    gx::skips(kValues - lay.with("side"));  // the other values' stores
  } else if (h == 9) {
    g::wr32(kPeerSetting, d);
    lay.run("setting");
    gx::skips(kValues - lay.with("setting"));  // the other values' stores
  } else {
    lay.skip("nibble0", "setting");  // every value's store
  }
  g::pc(lay.at("copy_setup"));
  lay.run("copy_setup");
  const s32 last = s16(m - 5);
  if (last < 0) lay.skip("copy_pass");  // the copy's pass
  for (s32 c = last; c >= 0; --c) {
    g::wr8(kLinkInData + u32(c), g::rd8(kRxCopy + 4 + u32(c)));
    gx::pass_end(c > 0, lay.with("copy_pass"), lay.with("copy_pass"));
  }
  g::pc(lay.at("lag"));
  g::wr16(kLinkFrameAt, u16(g::rd16(kLinkFrameCounter) - t));
  lay.run("lag");
  g::ret();
}

// A frame without reception, as a routine of its own.
GUEST_ROUTINE(8000BB28, 8000BB68) {
  g::pc(0x8000BB28u);
  no_reception();
  g::ret();
}

// The per-frame link packet service: intake, then build and send.
GUEST_ROUTINE(8000BF38, 8000C308) {
  gx::frame fr(24, 20);
  g::wr32(fr.sp() + 16, g::r(g::S0));
  g::charge(5);
  bool took = false;
  if (!intake(&took)) return;
  if (!took) {
    g::pc(0x8000C07Cu);
    no_reception();
  }
  g::pc(0x8000C0B8u);
  g::wr16(kRxDone, u16((g::rd16(kRxHead) - 1u) & (kRingSlots - 1)));
  g::charge(8);
  if (!build_and_send()) return;
  g::pc(0x8000C2E4u);
  g::r(g::S0, g::rd32(fr.sp() + 16));
  g::charge(8);
  fr.pop();
  g::ret();
}
