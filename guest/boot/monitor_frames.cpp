// The monitor's frame helpers: byte-order conversion of halfword and word
// frame fields (by the descriptor's flag, each its own inverse), the frame
// checksum (ones' complement of the byte sum after byte 0), and the senders
// that turn a frame into a reply, an error reply with a status code and a
// text, or an empty copy of itself.
#include "guest/boot/boot_support.h"
#include "guest/gx.h"

using namespace boot;

namespace {

bool swapped() { return g::rd32(descriptor() + MD_ORDER) != 0; }

// Sends `length` bytes of `frame` through the port's send routine.
[[nodiscard]] bool send_frame(u32 port_rec, u32 frame, u32 length, u32 site) {
  g::r(g::A0, frame);
  g::r(g::A1, length);
  g::charge(2);
  return call_slot(port_rec + PR_SEND, site);
}

// Reply: type OR 0x80, the payload length, the checksum, then the send.
void reply(u32 base) {
  const u32 ra = g::r(g::RA);
  g::frame fr(32);
  const u32 port_rec = g::r(g::A0), frame = g::r(g::A1), n = g::r(g::A2);
  g::wr8(frame + MF_TYPE, u8(g::rd8(frame + MF_TYPE) | 0x80u));
  g::r(g::A0, n & 0xFFFFu);
  g::charge(8);
  if (!g::call(ORDER16, base + 0x20)) return;
  g::pc(base + 0x28);
  g::wr16(frame + MF_LENGTH, u16(g::r(g::V0)));
  g::r(g::A0, frame);
  g::r(g::A1, n + 8);
  g::charge(3);
  if (!g::call(CHECKSUM, base + 0x34)) return;
  g::pc(base + 0x3C);
  g::wr8(frame + MF_CHECKSUM, u8(g::r(g::V0)));
  // The checksum's store, the send routine's load and the length: the words
  // before the send's jalr beside its two moves (an estimate of their place).
  g::charge(3);
  if (!send_frame(port_rec, frame, n + 8, base + 0x50)) return;
  fr.pop();
  g::charge(5);
  ret_from(ra);
}

}  // namespace

// a0 = halfword: v0 = its low 16 bits, the two bytes exchanged when the
// descriptor's flag is set.
// 14 words: the split between the steps is an estimate (only the range is
// given): the frame, the store, the flag's load and test with the plain
// value (6), the exchange (6), the return's pair.
GUEST_ROUTINE(BFC03D60, BFC03D94) {
  g::pc(0xBFC03D60u);
  g::frame fr(8);
  const u32 x = g::r(g::A0);
  g::wr16(g::r(g::SP), u16(x));
  g::charge(6);
  if (swapped()) {
    g::r(g::V0, ((x & 0xFFu) << 8) | ((x >> 8) & 0xFFu));
    g::charge(6);
  } else {
    g::r(g::V0, x & 0xFFFFu);
    gx::skips(6);  // the exchange
  }
  fr.pop();
  g::ret();
}

// a0 = word: v0 = the word, its four bytes reversed when the flag is set.
// Writes a0 into the caller's argument save area.
// 16 words: the split between the steps is an estimate (only the range is
// given): the store, the flag's load and test with the plain value (8), the
// reversal (6), the return's pair.
GUEST_ROUTINE(BFC03D98, BFC03DD4) {
  g::pc(0xBFC03D98u);
  const u32 x = g::r(g::A0);
  g::wr32(g::r(g::SP), x);
  g::charge(8);
  if (swapped()) {
    g::r(g::V0, __builtin_bswap32(x));
    g::charge(6);
  } else {
    g::r(g::V0, x);
    gx::skips(6);  // the reversal
  }
  g::ret();
}

// a0 = frame, a1 = total length (signed): v0 = the checksum of byte 0.
// 14 words: the split between the steps is an estimate (only the range is
// given): the sum, the count and the first byte's address with the count's
// test (5), the pass (5), the result (2), the return's pair.
GUEST_ROUTINE(BFC03DD8, BFC03E0C) {
  g::pc(0xBFC03DD8u);
  const u32 p = g::r(g::A0);
  u32 sum = 0;
  g::charge(5);
  const s32 n = g::rs(g::A1);
  if (n - 2 < 0) gx::skips(5);  // the pass
  for (s32 k = n - 2, i = 1; k >= 0; --k, ++i) {
    sum += g::rd8(p + u32(i));
    gx::pass_end(k > 0, 5, 5);
  }
  g::r(g::V0, (sum & 0xFFu) ^ 0xFFu);
  g::charge(2);
  g::ret();
}

// Reply, a0 = port_record, a1 = frame, a2 = payload length.
GUEST_ROUTINE(BFC03E10, BFC03E80) {
  g::pc(0xBFC03E10u);
  reply(0xBFC03E10u);
}

// The same reply sender again, beside the console frames.
GUEST_ROUTINE(BFC05860, BFC058D0) {
  g::pc(0xBFC05860u);
  reply(0xBFC05860u);
}

// Error reply, a0 = port_record, a1 = frame, a2 = text, a3 = status code:
// the payload becomes code / 100, code % 100 and the text without its zero.
// 57 words, five calls: the split between the steps is an estimate (only
// the range is given; the call sites are the estimate's): 11 words to the
// length's call, 3 to the copy's, 14 (the division a multiply-high) to the
// halfword's, 3 to the checksum's, 6 to the send's, 8 after it with the
// return's pair besides.
GUEST_ROUTINE(BFC03E84, BFC03F64) {
  g::pc(0xBFC03E84u);
  const u32 ra = g::r(g::RA);
  g::frame fr(40);
  const u32 port_rec = g::r(g::A0), frame = g::r(g::A1), text = g::r(g::A2);
  const s32 code = g::rs(g::A3);
  g::wr8(frame + MF_TYPE, u8(g::rd8(frame + MF_TYPE) | 0xC0u));
  g::r(g::A0, text);
  g::charge(11);
  if (!g::call(STR_LEN, 0xBFC03EB0u)) return;
  const u32 m = g::r(g::V0);
  g::r(g::A0, frame + 10);
  g::r(g::A1, text);
  g::r(g::A2, m);
  g::charge(3);
  if (!g::call(MEM_COPY, 0xBFC03EC4u)) return;
  g::pc(0xBFC03ECCu);
  const s32 q = code / 100;
  gx::host_multiplies(1);  // by 100: a multiply-high by 0x51EB851F
  g::charge(3);
  g::wr8(frame + 8, u8(q));
  g::wr8(frame + 9, u8(code - 100 * q));
  g::r(g::A0, (m + 2) & 0xFFFFu);
  g::charge(14);
  if (!g::call(ORDER16, 0xBFC03F04u)) return;
  g::pc(0xBFC03F0Cu);
  g::wr16(frame + MF_LENGTH, u16(g::r(g::V0)));
  g::r(g::A0, frame);
  g::r(g::A1, m + 10);
  g::charge(3);
  if (!g::call(CHECKSUM, 0xBFC03F18u)) return;
  g::pc(0xBFC03F20u);
  g::wr8(frame + MF_CHECKSUM, u8(g::r(g::V0)));
  g::charge(4);
  if (!send_frame(port_rec, frame, m + 10, 0xBFC03F38u)) return;
  fr.pop();
  g::charge(8);
  ret_from(ra);
}

// Returns a host frame empty, a0 = port_record, a1 = frame: payload length
// 0, a new checksum, flags and code as they were.
GUEST_ROUTINE(BFC058D4, BFC05928) {
  g::pc(0xBFC058D4u);
  const u32 ra = g::r(g::RA);
  g::frame fr(32);
  const u32 port_rec = g::r(g::A0), frame = g::r(g::A1);
  g::r(g::A0, 0);
  gx::stretch(0xBFC058D4u, 0xBFC058E4u);
  if (!g::call(ORDER16, 0xBFC058E8u)) return;
  g::pc(0xBFC058F0u);
  g::wr16(frame + MF_LENGTH, u16(g::r(g::V0)));
  g::r(g::A0, frame);
  g::r(g::A1, 8);
  gx::stretch(0xBFC058F0u, 0xBFC058F8u);
  if (!g::call(CHECKSUM, 0xBFC058FCu)) return;
  g::pc(0xBFC05904u);
  g::wr8(frame + MF_CHECKSUM, u8(g::r(g::V0)));
  g::r(g::A0, frame);
  g::r(g::A1, 8);
  gx::stretch(0xBFC05904u, 0xBFC05910u);
  if (!call_slot(port_rec + PR_SEND, 0xBFC05914u)) return;
  fr.pop();
  gx::exit_stretch(0xBFC0591Cu, 0xBFC05928u);
  ret_from(ra);
}
