// Monitor frames on the serial line: 7-bit line bytes (bit 7 set) between
// two SYN bytes, 7 frame bytes to 8 line bytes. The receiver collects the
// line bytes of one frame across calls without blocking and, at the closing
// SYN, decodes the frame and checks its length and checksum; the sender
// encodes a frame and sends it byte by byte.
#include "core/log.h"
#include "guest/boot/boot_support.h"
#include "guest/gx.h"

using namespace boot;

namespace {

// The largest frame the receiver takes: the port's limit, but never more
// than the frame buffers the port's open routine sets up hold.
u32 receive_limit(u32 port_rec) {
  const u32 n = g::rd16(port_rec + PR_MAX);
  if (n <= FRAME_BUFFER_SIZE) return n;
  static bool told;
  if (!told) {
    told = true;
    vdl_log(
        "[VDL] boot ROM: the monitor port's largest frame of %u bytes does not fit its %u-byte buffers; "
        "frames are received up to %u bytes\n",
        n, FRAME_BUFFER_SIZE, FRAME_BUFFER_SIZE);
  }
  return FRAME_BUFFER_SIZE;
}

}  // namespace

// Receive, a0 = receive frame_record, a1 = a byte already taken (0 for none,
// negative for nothing): v0 = the frame buffer holding a checked frame, or 0.
//
// Only the range is given: the split of its 134 words between the steps is
// an estimate, laid out in program order from the entry, and the step
// addresses and call sites are where the estimates before them put them.
// The largest steps outside the loops hold, in proportion to their words,
// the 5 words of the range no step names.
namespace receive_layout {
constexpr u32 kEntry = 0xBFC03188u;
enum : int {
  kSetUp = 17,  // the frame, the port's limits
  kCountTest = 2,
  kHuntSynTest = 2,
  kHuntPass = 6,  // the poll, its sign test, the SYN test and branch back
  kQuietReturn = 2,
  kOpeningSyn = 2,
  kWritePosition = 4,  // with the SYN test
  kResumedSyn = 3,
  kCollectTests = 2 + 2 + 2 + 2 + 2,  // quiet line, SYN, the limit, bit 7, 0x03
  kStore = 3,
  kCollectPass = kCollectTests + kStore + 2 + 2,  // the poll's pair, the branch back
  kQuietCount = 3,                                // the count kept, the return
  kClosingSyn = 1,
  kEmptyFrame = 4,  // the test and its return
  kDecodeSetUp = 4,
  kDecodePass = 25,
  kDecodeTail = 8,
  kLengthCheck = 8,  // the argument, the call, the compare
  kLengthReturn = 2,
  kChecksumCheck = 8,  // the two arguments, the call, the compare
  kChecksumReturn = 2,
  kResult = 1,
  kExit = 13,

  // Where the steps stand, in words from the entry.
  kHunt = kSetUp + kCountTest + kHuntSynTest,
  kCollect = kHunt + kHuntPass + kQuietReturn + kOpeningSyn + kWritePosition + kResumedSyn,
  kCollectPoll = kCollect + kCollectTests + kStore,
  kLength =
      kCollect + kCollectPass + kQuietCount + kClosingSyn + kEmptyFrame + kDecodeSetUp + kDecodePass + kDecodeTail,
  kChecksum = kLength + kLengthCheck + kLengthReturn,
  kFrameResult = kChecksum + kChecksumCheck + kChecksumReturn,
  kWords = kFrameResult + kResult + kExit,

  // The words from the opening SYN's to the end, less the exit.
  kAfterHunt = kFrameResult + kResult - (kHunt + kHuntPass + kQuietReturn),
  // The words from the empty frame's test to the end, less the exit.
  kAfterCollect = kFrameResult + kResult - (kCollect + kCollectPass + kQuietCount + kClosingSyn),
};
static_assert(kWords == 134, "the steps' words fill the range");
constexpr u32 at(int words) { return kEntry + 4u * u32(words); }
constexpr u32 kHuntPollSite = at(kHunt);
constexpr u32 kCollectStart = at(kCollect);
constexpr u32 kCollectPollSite = at(kCollectPoll);
constexpr u32 kLengthSite = at(kLength + 1);      // after the argument
constexpr u32 kChecksumSite = at(kChecksum + 2);  // after the two arguments
}  // namespace receive_layout

GUEST_ROUTINE(BFC03188, BFC0339C) {
  using namespace receive_layout;
  g::pc(kEntry);
  const u32 ra = g::r(g::RA);
  g::frame fr(48);
  const u32 rec = g::r(g::A0);
  s32 b = g::rs(g::A1);
  const u32 port_rec = port();
  const u32 poll = g::rd32(port_rec + PR_POLL);
  const u32 most = (8 * receive_limit(port_rec) + 6) / 7;  // line bytes kept of one frame
  g::charge(kSetUp);
  gx::host_divides(1);  // by 7
  g::charge(35 * 1);
  auto leave = [&](u32 v0) {
    g::r(g::V0, v0);
    fr.pop();
    g::charge(kExit - 2);  // the return's pair charged by our caller's call
    ret_from(ra);
  };
  // The next byte from the line, or negative when it is quiet (a0 = 0 in
  // the call's delay slot).
  auto next = [&](u32 site) -> bool {
    g::r(g::A0, 0);
    g::pc(site);
    if (!g::call_ptr(poll)) return false;
    b = g::rs(g::V0);
    return true;
  };

  u32 c = g::rd16(rec + FR_COUNT);
  g::charge(kCountTest);
  if (c == 0) {
    // Hunting for the opening SYN.
    g::charge(kHuntSynTest);
    if (b == s32(SYN)) gx::skips(kHuntPass);  // the hunt's pass
    while (b != s32(SYN)) {
      if (!next(kHuntPollSite)) return;
      g::charge(2);
      if (b < 0) {
        gx::skips(2 + kAfterHunt);  // the SYN test, all after the hunt
        g::charge(kQuietReturn);
        return leave(0);
      }
      g::charge(2);
      gx::pass_end(b != s32(SYN), 0, kHuntPass);
    }
    gx::skips(kQuietReturn);
    c = 1;
    b = 0;
    g::charge(kOpeningSyn);
  } else {
    gx::skips(kHuntSynTest + kHuntPass + kQuietReturn + kOpeningSyn);  // the hunt
  }
  const u32 raw = g::rd32(rec + FR_RAW);
  u32 w = raw + c - 1;
  g::charge(kWritePosition);
  if (b == s32(SYN)) {
    --c;
    g::charge(kResumedSyn);
    gx::skips(kCollectPass + kQuietCount + kClosingSyn);  // the collect loop, its two ends
  } else {
    gx::skips(kResumedSyn);
    for (;;) {
      g::pc(kCollectStart);
      g::charge(2);
      if (b < 0) {
        g::wr16(rec + FR_COUNT, u16(c));  // the frame goes on at the next call
        g::charge(kQuietCount);
        gx::skips(kCollectPass - 2 + kClosingSyn + kAfterCollect);  // the pass's rest, all after the loop
        return leave(0);
      }
      g::charge(2);
      if (b == s32(SYN)) {
        --c;
        g::charge(kClosingSyn);
        gx::skips(kCollectPass - 4 + kQuietCount);  // the pass's rest, the quiet line's count
        break;
      }
      g::charge(2);
      if (c <= most) {
        g::charge(2);
        if (b < 0x80)
          g::charge(2);
        else
          gx::skips(2);  // the 0x03 test
        if (b >= 0x80 || b == 0x03) {
          ++c;
          g::wr8(w++, u8(b));
          g::charge(kStore);
        } else {
          gx::skips(kStore);
        }
      } else {
        gx::skips(4 + kStore);  // the byte's tests, the store
      }
      if (!next(kCollectPollSite)) return;
      gx::pass_end(true, 2, kCollectPass);
    }
  }
  g::charge(2);
  if (c == 0) {
    g::charge(2);
    gx::skips(kAfterCollect - kEmptyFrame);  // the decode and the checks
    return leave(0);                         // an empty frame
  }
  gx::skips(2);  // the empty frame's return

  // Decode the stored line bytes into the frame buffer.
  const u32 frame = g::rd32(rec + FR_FRAME);
  u32 out = frame, k = 0, carry = 0;
  g::charge(4);
  for (u32 i = 0; i < c; ++i) {
    const u32 v = g::rd8(raw + i) & 0x7Fu;
    g::charge(4);
    if (k == 0) {
      carry = v;
      g::charge(3);
      gx::skips(11);  // the byte's merge
    } else {
      g::wr8(out++, u8((carry << k) | (v >> (7 - k))));
      carry = v & ((1u << (7 - k)) - 1);
      g::charge(11);
      gx::skips(3);  // the first byte's carry
    }
    if (++k == 8) k = 0;
    gx::pass_end(i + 1 < c, 4 + 3, kDecodePass);
  }
  g::charge(2);
  if (k == 1) {
    g::wr8(out++, u8(carry << 1));
    g::charge(3);
  } else {
    gx::skips(3);  // the last carry's byte
  }
  const u32 m = out - frame;
  g::wr16(rec + FR_COUNT, 0);
  g::charge(3);

  g::r(g::A0, g::rd16(frame + MF_LENGTH));
  g::charge(1);
  if (!g::call(ORDER16, kLengthSite)) return;
  const u32 length = g::r(g::V0) & 0xFFFFu;
  g::charge(5);
  if (m != length + 8) {
    g::charge(2);
    gx::skips(kChecksumCheck + kChecksumReturn + kResult);
    return leave(0);
  }
  gx::skips(kLengthReturn);
  g::r(g::A0, frame);
  g::r(g::A1, m);
  g::charge(2);
  if (!g::call(CHECKSUM, kChecksumSite)) return;
  g::charge(4);
  if (g::r(g::V0) != g::rd8(frame + MF_CHECKSUM)) {
    g::charge(2);
    gx::skips(kResult);
    return leave(0);
  }
  gx::skips(kChecksumReturn);
  g::charge(kResult);
  leave(frame);
}

// Send, a0 = frame, a1 = its length: SYN, the 7-bit coding of the bytes, SYN;
// a frame longer than the port's limit goes out as an empty pair of SYNs.
//
// Only the range is given: the split of its 63 words between the steps is
// an estimate, laid out in program order from the entry, and the call sites
// are where the estimates before them put them. The steps outside the loop
// hold, in proportion to their words, the 5 words of the range no step
// names, the release none, as the words after the closing SYN's call leave
// it none.
namespace send_layout {
constexpr u32 kEntry = 0xBFC033A0u;
enum : int {
  kSetUp = 14,  // the frame, the arguments and the limit
  kPair = 2,    // each send's jal and its delay slot
  kLimitTest = 3,
  kCodingSetUp = 3,
  kLineByte = 6,     // a byte's pass: the byte and its line byte
  kPhaseCarry = 6,   // the phase's and the carry's steps
  kSeventhTest = 2,  // k = 7
  kSeventhByte = 4,  // the seventh bit's line byte, the carry's reset
  kBranchBack = 2,
  kLastTest = 2,  // k > 0
  kLastByte = 4,
  kRelease = 5,

  kSeventh = kSeventhByte + kPair,
  kPass = kLineByte + kPair + kPhaseCarry + kSeventhTest + kSeventh + kBranchBack,
  kLast = kLastByte + kPair,

  // Where the steps stand, in words from the entry.
  kFirstSyn = kSetUp,
  kCoding = kFirstSyn + kPair + kLimitTest + kCodingSetUp,
  kPassSend = kCoding + kLineByte,
  kSeventhSend = kPassSend + kPair + kPhaseCarry + kSeventhTest + kSeventhByte,
  kLastSend = kCoding + kPass + kLastTest + kLastByte,
  kClosingSyn = kLastSend + kPair,
  kWords = kClosingSyn + kPair + kRelease + kPair,  // the return's pair last
};
static_assert(kWords == 63, "the steps' words fill the range");
constexpr u32 at(int words) { return kEntry + 4u * u32(words); }
}  // namespace send_layout

GUEST_ROUTINE(BFC033A0, BFC03498) {
  using namespace send_layout;
  g::pc(kEntry);
  const u32 ra = g::r(g::RA);
  g::frame fr(48);
  const u32 frame = g::r(g::A0);
  const s32 n = g::rs(g::A1);
  const s32 limit = s32(g::rd16(port() + PR_MAX));
  g::charge(kSetUp);
  auto send = [&](u32 byte, int words) -> bool {
    g::r(g::A0, byte);
    return g::call(SERIAL_SEND, at(words));
  };
  if (!send(SYN, kFirstSyn)) return;
  g::charge(kLimitTest);
  if (limit >= n) {
    u32 k = 0, carry = 0;
    g::charge(kCodingSetUp);
    if (n <= 0) gx::skips(kPass);  // no byte to code
    for (s32 i = 0; i < n; ++i) {
      const u32 byte = g::rd8(frame + u32(i));
      g::charge(kLineByte);
      if (!send(0x80u | (carry << (7 - k)) | (byte >> (k + 1)), kPassSend)) return;
      ++k;
      carry = byte & ((1u << k) - 1);
      g::charge(kPhaseCarry + kSeventhTest);
      if (k == 7) {
        g::charge(kSeventhByte);
        if (!send(0x80u | carry, kSeventhSend)) return;
        k = 0;
        carry = 0;
      } else {
        gx::skips(kSeventh);  // the seventh bit's line byte
      }
      gx::pass_end(i + 1 < n, kBranchBack, kPass);
    }
    g::charge(kLastTest);
    if (k > 0) {
      g::charge(kLastByte);
      if (!send(0x80u | (carry << (7 - k)), kLastSend)) return;
    } else {
      gx::skips(kLast);  // the last line byte
    }
  } else {
    gx::skips(kCodingSetUp + kPass + kLastTest + kLast);  // the coding
  }
  if (!send(SYN, kClosingSyn)) return;
  fr.pop();
  g::charge(kRelease);
  ret_from(ra);
}
