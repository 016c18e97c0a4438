// The monitor's service requests to the host (file open, close, read, write,
// seek and others, types 1 to 15): each builder checks its arguments, builds
// a request frame of flags 1 in the transmit buffer, makes it the pending
// request and posts event 2, returning 0 (pending) or -1 (refused); the
// reply routine of each type, reached through the ROM's reply table, turns
// the host's reply into the call's result. A request built before the last
// one was sent replaces it.
#include "guest/boot/boot_support.h"
#include "guest/gx.h"

using namespace boot;

namespace {

// The largest frame the link carries, header included.
u32 link_limit() { return g::rd16(port() + PR_MAX); }

// Header of a builder: the frame, the saved ra and the way out. Only the
// builders' ranges are given: the words of each step are an estimate, the
// same for every builder: the frame (6), the transmit buffer's load (1),
// each argument test (2, a branch and its delay slot), a link limit's test
// (9), the frame's end (`queue`, 12) and the way out (5, the return's pair
// besides); what a builder stores and the arguments it moves take the rest
// of its range. The call sites are placed by these words.
struct builder {
  u32 ra;
  g::frame fr;
  explicit builder(u32 base) : ra(g::r(g::RA)), fr(32) {
    g::pc(base);
    g::charge(6);
  }
  void leave(u32 v0) {
    g::r(g::V0, v0);
    fr.pop();
    g::charge(5);
    ret_from(ra);
  }
  // One argument test: a failed one refuses the request and leaves out the
  // `rest` words of the steps after it.
  [[nodiscard]] bool refuses(bool failed, int rest) {
    g::charge(2);
    if (!failed) return false;
    gx::skips(rest);
    leave(0xFFFFFFFFu);
    return true;
  }
};
constexpr int kQueue = 12;  // `queue` with its conversion's call pair
constexpr int kLimit = 9;   // a link limit's load, sum and test

// The common end of a builder: flags 1, the type and the payload length;
// the request pending and event 2 posted.
[[nodiscard]] bool queue(u32 buf, u32 type, u32 length, u32 site) {
  g::wr8(buf + MF_TYPE, 1);
  g::wr8(buf + MF_CODE, u8(type));
  u32 v;
  if (!order16(length & 0xFFFFu, site, v)) return false;
  g::wr16(buf + MF_LENGTH, u16(v));
  const u32 posted = g::rd32(state(MS_POSTED));
  g::wr32(state(MS_REQUEST), buf);
  g::wr32(state(MS_POSTED), posted | 4u);
  g::charge(10);
  return true;
}

// A request carrying one zero-terminated text (types 8, 9, 12, 13, 14):
// 49 words, the text's length with its argument (3), the copy with its
// arguments (5, the call's pair besides).
void text_request(u32 type, u32 base) {
  constexpr int kCopy = 5 + 2;
  builder b(base);
  const u32 text = g::r(g::A0);
  const u32 buf = tx_buffer();
  g::charge(1);
  if (b.refuses(buf == 0, 2 + 3 + kLimit + kCopy + kQueue)) return;
  if (b.refuses(text == 0, 3 + kLimit + kCopy + kQueue)) return;
  u32 len;
  g::charge(1);
  if (!length_of(text, base + 0x30, len)) return;
  g::charge(kLimit - 2);
  if (b.refuses(link_limit() < len + 8, kCopy + kQueue)) return;
  g::charge(5);
  if (!copy(buf + MF_PAYLOAD, text, len, base + 0x70)) return;
  if (!queue(buf, type, len, base + 0x78)) return;
  b.leave(0);
}

// The reply's payload copied to the destination a request kept, when it is
// no longer than the kept count: v0 = its length, else -1.
// 27 words: the split between the steps is an estimate (only the range is
// given): the frame (6), the length's argument (1), the count's load and
// test (4), the copy's arguments and v0 (4, the call's pair besides) or the
// -1 (2), the way out (4, the return's pair besides).
void copy_reply(u32 dest_word, u32 count_word, u32 base) {
  const u32 ra = g::r(g::RA);
  g::frame fr(32);
  const u32 p = g::r(g::A1), q = g::r(g::A2);
  g::charge(6 + 1);
  u32 n;
  if (!frame_length(q, base + 0x1C, n)) return;
  u32 v0 = 0xFFFFFFFFu;
  g::charge(4);
  if (!(g::rds32(p + count_word) < s32(n))) {
    gx::skips(2);  // the -1
    g::charge(4);
    if (!copy(g::rd32(p + dest_word), q + MF_PAYLOAD, n, base + 0x44)) return;
    v0 = n;
  } else {
    gx::skips(4 + 2);  // the copy with its call's pair
    g::charge(2);
  }
  g::r(g::V0, v0);
  fr.pop();
  g::charge(4);
  ret_from(ra);
}

// A reply routine that returns a constant: its return and the move of the
// constant in the return's delay slot, the whole of its two words.
void constant_reply(u32 base, u32 v0) {
  g::pc(base);
  gx::exit_stretch(base, base + 4);
  g::r(g::V0, v0);
  g::ret();
}

}  // namespace

// ---- types 1-7 --------------------------------------------------------------------

// Type 1: no arguments; its reply yields the link's payload limit.
GUEST_ROUTINE(BFC05C3C, BFC05CA8) {
  builder b(0xBFC05C3Cu);
  const u32 buf = tx_buffer();
  g::charge(1);
  if (b.refuses(buf == 0, kQueue)) return;
  if (!queue(buf, 1, 0, 0xBFC05C60u)) return;
  b.leave(0);
}

GUEST_ROUTINE(BFC05CAC, BFC05CB8) {
  g::pc(0xBFC05CACu);
  gx::exit_stretch(0xBFC05CACu, 0xBFC05CB8u);
  g::r(g::V0, u32(g::rd16(g::rd32(g::r(g::A0) + MD_PORT) + PR_MAX)) - 8);
  g::ret();
}

// Type 2: open, a0 = name, a1 = mode letters ("c" or "t" first, then "r",
// then "w"): the mode byte and the name.
// 76 words: the name's length with its argument (3); the mode letters (26):
// the first letter's load and 'c' test (6), the 'c' arm (4), the 't' test
// (3) and arm (2), the 'r' letter's load and test (4) and arm (2), the 'w'
// letter's (4) and arm (1); the copy's arguments and the mode's store (4,
// the call's pair besides).
GUEST_ROUTINE(BFC05CBC, BFC05DE8) {
  constexpr int kMode = 26, kCopy = 4 + 2;
  builder b(0xBFC05CBCu);
  const u32 name = g::r(g::A0);
  u32 m = g::r(g::A1);
  const u32 buf = tx_buffer();
  g::charge(1);
  const int after = 3 + kLimit + kMode + kCopy + kQueue;
  if (b.refuses(buf == 0, 4 + after)) return;
  if (b.refuses(name == 0, 2 + after)) return;
  if (b.refuses(m == 0, after)) return;
  u32 len;
  g::charge(1);
  if (!length_of(name, 0xBFC05CF4u, len)) return;
  g::charge(kLimit - 2);
  if (b.refuses(link_limit() < len + 9, kMode + kCopy + kQueue)) return;
  u32 mode = 0;
  const u32 first = g::rd8(m);
  g::charge(6);
  if (first == 'c') {
    mode = 8;
    ++m;
    g::charge(4);
    gx::skips(3 + 2);  // the 't' test and arm
  } else {
    gx::skips(4);  // the 'c' arm
    g::charge(3);
    if (first == 't') {
      mode = 4;
      ++m;
      g::charge(2);
    } else {
      gx::skips(2);  // the 't' arm
    }
  }
  g::charge(4);
  if (g::rd8(m) == 'r') {
    mode |= 2;
    ++m;
    g::charge(2);
  } else {
    gx::skips(2);  // the 'r' arm
  }
  g::charge(4);
  if (g::rd8(m) == 'w') {
    mode |= 1;
    g::charge(1);
  } else {
    gx::skips(1);  // the 'w' arm
  }
  g::charge(4);
  if (!copy(buf + MF_PAYLOAD + 1, name, len, 0xBFC05D80u)) return;
  g::wr8(buf + MF_PAYLOAD, u8(mode));
  if (!queue(buf, 2, len + 1, 0xBFC05D88u)) return;
  b.leave(0);
}

GUEST_ROUTINE(BFC05DEC, BFC05DF0) {
  g::pc(0xBFC05DECu);
  gx::exit_stretch(0xBFC05DECu, 0xBFC05DF0u);
  g::r(g::V0, g::rd8(g::r(g::A2) + MF_PAYLOAD));
  g::ret();
}

// Type 3: close, a0 = handle. 32 words: the handle's store (2).
GUEST_ROUTINE(BFC05DF4, BFC05E70) {
  builder b(0xBFC05DF4u);
  const s32 handle = g::rs(g::A0);
  const u32 buf = tx_buffer();
  g::charge(1);
  if (b.refuses(buf == 0, 2 + 2 + kQueue)) return;
  if (b.refuses(handle < 0, 2 + kQueue)) return;
  g::wr8(buf + MF_PAYLOAD, u8(handle));
  g::charge(2);
  if (!queue(buf, 3, 1, 0xBFC05E28u)) return;
  b.leave(0);
}

GUEST_ROUTINE(BFC05E74, BFC05E78) { constant_reply(0xBFC05E74u, 0); }

// Type 4: read, a0 = handle, a1 = destination, a2 = count; the destination
// is kept after the payload for the reply.
// 44 words: the payload's stores with the count's conversion and its
// argument (6, the call's pair besides).
GUEST_ROUTINE(BFC05E7C, BFC05F28) {
  constexpr int kPayload = 6 + 2;
  builder b(0xBFC05E7Cu);
  const s32 handle = g::rs(g::A0);
  const u32 dest = g::r(g::A1);
  const s32 count = g::rs(g::A2);
  const u32 buf = tx_buffer();
  g::charge(3);  // the descriptor, its transmit object and that one's buffer
  // The four tests, each a branch with its delay slot, in this order.
  const bool refused[] = {buf == 0, dest == 0, handle < 0, count < 0};
  for (int i = 0; i < 4; ++i)
    if (b.refuses(refused[i], 2 * (3 - i) + kPayload + kQueue)) return;
  g::wr8(buf + MF_PAYLOAD, u8(handle));
  g::charge(3);
  u32 word;
  if (!order32(u32(count), 0xBFC05ECCu, word)) return;
  g::wr32(buf + MF_PAYLOAD + 4, word);
  g::wr32(buf + MF_PAYLOAD + 8, dest);
  g::charge(3);
  if (!queue(buf, 4, 8, 0xBFC05EE0u)) return;
  b.leave(0);
}

// 29 words: the split between the steps is an estimate (only the range is
// given): the frame (6), each conversion's argument (1), the test (3), the
// copy's arguments and v0 (4, the call's pair besides) or the -1 (2), the
// way out (4, the return's pair besides).
GUEST_ROUTINE(BFC05F2C, BFC05F9C) {
  g::pc(0xBFC05F2Cu);
  const u32 ra = g::r(g::RA);
  g::frame fr(32);
  const u32 p = g::r(g::A1), q = g::r(g::A2);
  g::charge(6 + 1);
  u32 wanted, n;
  if (!order32(g::rd32(p + MF_PAYLOAD + 4), 0xBFC05F48u, wanted)) return;
  g::charge(1);
  if (!frame_length(q, 0xBFC05F54u, n)) return;
  u32 v0 = 0xFFFFFFFFu;
  g::charge(3);
  if (!(s32(wanted) < s32(n))) {
    gx::skips(2);  // the -1
    g::charge(4);
    if (!copy(g::rd32(p + MF_PAYLOAD + 8), q + MF_PAYLOAD, n, 0xBFC05F78u)) return;
    v0 = n;
  } else {
    gx::skips(4 + 2);  // the copy with its call's pair
    g::charge(2);
  }
  g::r(g::V0, v0);
  fr.pop();
  g::charge(4);
  ret_from(ra);
}

// Type 5: write, a0 = handle, a1 = data, a2 = count.
// 50 words: the handle's store and the copy's arguments (9, the call's pair
// besides); the limit's test here 5.
GUEST_ROUTINE(BFC05FA0, BFC06064) {
  constexpr int kPayload = 9 + 2;
  builder b(0xBFC05FA0u);
  const s32 handle = g::rs(g::A0);
  const u32 data = g::r(g::A1);
  const s32 count = g::rs(g::A2);
  const u32 buf = tx_buffer();
  g::charge(1);
  const bool refused[] = {buf == 0, data == 0, handle < 0, count < 0};
  for (int i = 0; i < 4; ++i)
    if (b.refuses(refused[i], 2 * (3 - i) + 5 + kPayload + kQueue)) return;
  g::charge(5 - 2);
  if (b.refuses(link_limit() < u32(count) + 12, kPayload + kQueue)) return;
  g::charge(9);
  g::wr8(buf + MF_PAYLOAD, u8(handle));
  if (!copy(buf + MF_PAYLOAD + 4, data, u32(count), 0xBFC06014u)) return;
  if (!queue(buf, 5, u32(count) + 4, 0xBFC0601Cu)) return;
  b.leave(0);
}

// Replies 5 and 6: the first payload word.
GUEST_ROUTINE(BFC06068, BFC06080) {
  g::pc(0xBFC06068u);
  g::frame fr(24);
  // The frame's words that no charge held (the count is the range's).
  g::charge(3);
  const u32 ra = g::r(g::RA);
  u32 v;
  if (!order32(g::rd32(g::r(g::A2) + MF_PAYLOAD), 0xBFC06074u, v)) return;
  g::r(g::V0, v);
  fr.pop();
  ret_from(ra);
}

// Type 6: seek, a0 = handle, a1 = offset, a2 = origin letter ('t' start,
// 'c' current, 'b' end).
// 54 words: the letter (15): the 'c' test (3) and arm (1), the split at 100
// (3), the 'b' test (3) and arm (1), the 't' test (3) and arm (1); the
// payload's stores with the offset's conversion and its argument (7, the
// call's pair besides).
GUEST_ROUTINE(BFC06084, BFC06158) {
  constexpr int kPayload = 7 + 2, kAfter = 1 + 2 + 2 + kPayload + kQueue;
  builder b(0xBFC06084u);
  const s32 handle = g::rs(g::A0);
  const u32 offset = g::r(g::A1);
  const u32 letter = g::r(g::A2);
  u32 origin = 0;
  g::charge(3);
  if (letter == 'c') {
    origin = 1;
    g::charge(1);
    gx::skips(3 + 3 + 1 + 3 + 1);  // the split and the other letters
  } else {
    gx::skips(1);  // the 'c' arm
    g::charge(3 + 3);
    const bool below = letter < 100;
    gx::skips(3 + 1);  // the other side's test and arm
    if (letter != (below ? 'b' : 't')) {
      gx::skips(1 + kAfter);  // this side's arm and the request
      return b.leave(0xFFFFFFFFu);
    }
    origin = below ? 2 : 0;
    g::charge(1);
  }
  const u32 buf = tx_buffer();
  g::charge(1);
  if (b.refuses(buf == 0, 2 + kPayload + kQueue)) return;
  if (b.refuses(handle < 0, kPayload + kQueue)) return;
  g::wr8(buf + MF_PAYLOAD, u8(handle));
  g::wr8(buf + MF_PAYLOAD + 1, u8(origin));
  g::charge(4);
  u32 word;
  if (!order32(offset, 0xBFC060E8u, word)) return;
  g::wr32(buf + MF_PAYLOAD + 4, word);
  g::charge(3);
  if (!queue(buf, 6, 8, 0xBFC060FCu)) return;
  b.leave(0);
}

GUEST_ROUTINE(BFC0615C, BFC06174) {
  g::pc(0xBFC0615Cu);
  g::frame fr(24);
  // The frame's words that no charge held (the count is the range's).
  g::charge(3);
  const u32 ra = g::r(g::RA);
  u32 v;
  if (!order32(g::rd32(g::r(g::A2) + MF_PAYLOAD), 0xBFC06168u, v)) return;
  g::r(g::V0, v);
  fr.pop();
  ret_from(ra);
}

// Type 7: two names, a0 and a1: the first name's length, then both names.
// 73 words: each name's length with its argument (3); the first length's
// conversion, its store and the two copies with their arguments (20, the
// three calls' pairs besides): the conversion's argument 1, its store 3,
// the first copy's arguments 7 and the second's 9.
GUEST_ROUTINE(BFC06178, BFC06298) {
  constexpr int kPayload = 20 + 6, kAfter = 3 + 3 + kLimit + kPayload + kQueue;
  builder b(0xBFC06178u);
  const u32 first = g::r(g::A0), second = g::r(g::A1);
  const u32 buf = tx_buffer();
  g::charge(1);
  if (b.refuses(buf == 0, 4 + kAfter)) return;
  if (b.refuses(first == 0, 2 + kAfter)) return;
  if (b.refuses(second == 0, kAfter)) return;
  u32 l1, l2;
  g::charge(1);
  if (!length_of(first, 0xBFC061B0u, l1)) return;
  g::charge(1);
  if (!length_of(second, 0xBFC061BCu, l2)) return;
  g::charge(kLimit - 2);
  if (b.refuses(link_limit() < l1 + l2 + 10, kPayload + kQueue)) return;
  g::charge(1);
  u32 v;
  if (!order16(l1 & 0xFFFFu, 0xBFC061ECu, v)) return;
  g::wr16(buf + MF_PAYLOAD, u16(v));
  g::charge(3 + 7);
  if (!copy(buf + MF_PAYLOAD + 2, first, l1, 0xBFC0621Cu)) return;
  g::charge(9);
  if (!copy(buf + MF_PAYLOAD + 2 + l1, second, l2, 0xBFC06248u)) return;
  if (!queue(buf, 7, l1 + l2 + 2, 0xBFC06250u)) return;
  b.leave(0);
}

GUEST_ROUTINE(BFC0629C, BFC062A0) { constant_reply(0xBFC0629Cu, 0); }

// ---- types 8-15 -------------------------------------------------------------------

GUEST_ROUTINE(BFC062A4, BFC06364) { text_request(8, 0xBFC062A4u); }
GUEST_ROUTINE(BFC06368, BFC0636C) { constant_reply(0xBFC06368u, 0); }
GUEST_ROUTINE(BFC06370, BFC06430) { text_request(12, 0xBFC06370u); }
GUEST_ROUTINE(BFC06434, BFC06438) { constant_reply(0xBFC06434u, 0); }
GUEST_ROUTINE(BFC0643C, BFC064FC) { text_request(14, 0xBFC0643Cu); }
GUEST_ROUTINE(BFC06500, BFC06504) { constant_reply(0xBFC06500u, 0); }
GUEST_ROUTINE(BFC06508, BFC065C8) { text_request(13, 0xBFC06508u); }
GUEST_ROUTINE(BFC065CC, BFC065D0) { constant_reply(0xBFC065CCu, 0); }

// Type 15: a0 = destination, a1 = count (above 0), both kept for the reply.
// 35 words: the two stores (3).
GUEST_ROUTINE(BFC065D4, BFC0665C) {
  builder b(0xBFC065D4u);
  const u32 dest = g::r(g::A0);
  const s32 count = g::rs(g::A1);
  const u32 buf = tx_buffer();
  g::charge(1);
  const bool refused[] = {buf == 0, dest == 0, count <= 0};
  for (int i = 0; i < 3; ++i)
    if (b.refuses(refused[i], 2 * (2 - i) + 3 + kQueue)) return;
  g::wr32(buf + MF_PAYLOAD, dest);
  g::wr32(buf + MF_PAYLOAD + 4, u32(count));
  g::charge(3);
  if (!queue(buf, 15, 0, 0xBFC06614u)) return;
  b.leave(0);
}

GUEST_ROUTINE(BFC06660, BFC066C8) {
  g::pc(0xBFC06660u);
  copy_reply(MF_PAYLOAD, MF_PAYLOAD + 4, 0xBFC06660u);
}

GUEST_ROUTINE(BFC066CC, BFC0678C) { text_request(9, 0xBFC066CCu); }

GUEST_ROUTINE(BFC06790, BFC06794) {
  g::pc(0xBFC06790u);
  gx::exit_stretch(0xBFC06790u, 0xBFC06794u);
  g::r(g::V0, g::rd8(g::r(g::A2) + MF_PAYLOAD));
  g::ret();
}

// Type 10: a0 = value byte. 32 words: the value's store (2).
GUEST_ROUTINE(BFC06798, BFC06814) {
  builder b(0xBFC06798u);
  const s32 value = g::rs(g::A0);
  const u32 buf = tx_buffer();
  g::charge(1);
  if (b.refuses(buf == 0, 2 + 2 + kQueue)) return;
  if (b.refuses(value < 0, 2 + kQueue)) return;
  g::wr8(buf + MF_PAYLOAD, u8(value));
  g::charge(2);
  if (!queue(buf, 10, 1, 0xBFC067CCu)) return;
  b.leave(0);
}

GUEST_ROUTINE(BFC06818, BFC0681C) { constant_reply(0xBFC06818u, 0); }

// Type 11: a0 = value byte, a1 = destination, a2 = count, the last two kept.
// 38 words: the three stores (4).
GUEST_ROUTINE(BFC06820, BFC068B4) {
  builder b(0xBFC06820u);
  const s32 value = g::rs(g::A0);
  const u32 dest = g::r(g::A1);
  const s32 count = g::rs(g::A2);
  const u32 buf = tx_buffer();
  g::charge(1);
  const bool refused[] = {buf == 0, value < 0, dest == 0, count < 0};
  for (int i = 0; i < 4; ++i)
    if (b.refuses(refused[i], 2 * (3 - i) + 4 + kQueue)) return;
  g::wr8(buf + MF_PAYLOAD, u8(value));
  g::wr32(buf + MF_PAYLOAD + 4, dest);
  g::wr32(buf + MF_PAYLOAD + 8, u32(count));
  g::charge(4);
  if (!queue(buf, 11, 1, 0xBFC0686Cu)) return;
  b.leave(0);
}

GUEST_ROUTINE(BFC068B8, BFC06920) {
  g::pc(0xBFC068B8u);
  copy_reply(MF_PAYLOAD + 4, MF_PAYLOAD + 8, 0xBFC068B8u);
}
