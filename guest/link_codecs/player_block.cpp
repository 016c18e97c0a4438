// The player block: once a frame each cabinet sends the state of both of its
// player records and its music state word, with the one further value each
// record asks to have sent and the repeated change notice; the other cabinet
// applies them to the records it lets this cabinet drive.
#include "guest/link_codecs/link_codecs.h"

using namespace link_codecs;

namespace {

// The optional item of one record: the lowest of its state word's bits 24-26
// wins. 40 words: the first test 4, its item 8, the second test 3, its item
// 12, the third test 3, its item 10.
void put_item(writer& out, u32 rec, u32 op_half, u32 op_word_a, u32 op_word_b) {
  const u32 req = g::rd32(rec + PR_STATE);
  g::charge(4);
  if (req & kStatePathBit) {
    out.b(op_half);
    out.h(g::rd16(rec + PR_WORK_HALF));
    g::charge(8);
    gx::skips(3 + 12 + 3 + 10);  // the other two tests and items
    return;
  }
  g::charge(3);
  if (req & kStateCounterBit) {
    out.b(op_word_a);
    out.w(g::rd32(rec + PR_COUNTER));
    g::charge(12);
    gx::skips(8 + 3 + 10);  // the first item, the third test and item
    return;
  }
  g::charge(3);
  if (req & kStateCommandBit) {
    out.b(op_word_b);
    out.w(g::rd32(rec + PR_CMD_COUNTER));
    g::charge(10);
    gx::skips(8 + 12);  // the first two items
  } else {
    gx::skips(8 + 12 + 10);  // the three items
  }
}

// One receiving record takes a sender's record: only a record driven by the
// other cabinet, and only for a non-zero value. 19 words: the flag's test 5,
// the value's 2, the stores 12.
void take_record(u32 rec, u32 flags24, u32 value) {
  const u32 w = g::rd32(rec + PR_FLAGS);
  g::charge(5);
  if (!(w & kLinkDrivenBit)) {
    gx::skips(2 + 12);  // the value's test and the stores
    return;
  }
  g::charge(2);
  if (value == 0) {
    gx::skips(12);  // the stores
    return;
  }
  g::wr16(rec + PR_LINK_NODE_ID, u16(value));
  g::wr32(rec + PR_FLAGS_PREV, g::rd32(rec + PR_FLAGS));
  g::wr32(rec + PR_FLAGS, (g::rd32(rec + PR_FLAGS) & 0xFF000000u) | flags24);
  g::charge(12);
}

// Item decoders 0x03-0x08: the record follows from the opcode (record base +
// 1140 x opcode); the operand is stored only into a record driven by the
// other cabinet while linked. v0 = a0 + `width`. The split between the
// steps is an estimate: 16 words (22 for a word, whose two further bytes take
// 6) to the record's address, the operand and the timeout's test, 4 for the
// flag's test, 4 for the store, 2 to return.
void take_item(u32 base, u32 width, u32 field) {
  const u32 a0 = g::r(g::A0);
  const int read = width == 2 ? 16 : 22;
  if (cut_off(a0, width, read + 4 + 4 + 2)) return give(kInEnd);
  const u32 rec = base + player_record::kRecordSize * g::rd8(a0 - 1);
  reader in{a0};
  const u32 v = width == 2 ? in.h() : in.w();
  g::charge(read);
  if (g::rd32(kLinkTimeout) == 0) {
    gx::skips(4 + 4);  // the flag's test and the store
    return give(a0 + width);
  }
  g::charge(4);
  if (g::rd32(rec + PR_FLAGS) & kLinkDrivenBit) {
    if (width == 2)
      g::wr16(rec + field, u16(v));
    else
      g::wr32(rec + field, v);
    g::charge(4);
  } else {
    gx::skips(4);  // the store
  }
  give(a0 + width);
}

}  // namespace

// Writes the player block at the stream pointer: 0x02 with both records'
// flag bits and values and the music state word, then the optional items.
// The split between the steps is an estimate: 16 words for the opcode and
// the flag bytes, 18 for each record's value (its test 6, the zero bytes 5,
// the halfword 7), 6 for the music word, 40 for each optional item, 38 for
// the notices (each test 3, each notice 16), 4 to store the pointer and
// return.
GUEST_ROUTINE(800AB018, 800AB2E4) {
  g::pc(0x800AB018u);
  writer out{g::rd32(kStreamPtr)};
  out.b(0x02);
  for (u32 rec : {kRecords, kRecord1}) {
    out.b(g::rd8(rec + PR_FLAGS + 1));
    out.b(g::rd8(rec + PR_FLAGS + 2));
    out.b(g::rd8(rec + PR_FLAGS + 3));
  }
  g::charge(16);
  for (u32 rec : {kRecords, kRecord1}) {
    g::charge(6);
    if (g::rd32(rec + PR_FLAGS) & kLinkDrivenBit) {
      out.h(0);
      g::charge(5);
      gx::skips(7);  // the halfword's bytes
    } else {
      out.h(g::rd16(rec + PR_NODE_ID));
      g::charge(7);
      gx::skips(5);  // the zero bytes
    }
  }
  out.h(g::rd16(kMusicState));
  g::charge(6);
  g::pc(0x800AB100u);
  put_item(out, kRecords, 0x04, 0x06, 0x08);
  put_item(out, kRecord1, 0x03, 0x05, 0x07);
  g::pc(0x800AB240u);
  const s32 n0f = g::rds32(kCount0F);
  g::charge(3);
  if (n0f > 0) {
    g::wr32(kCount0F, u32(n0f - 1));
    out.b(0x0F);
    out.h(g::rd16(kNotice0F));
    g::wr32(kCount0D, 0);
    g::charge(16);
    gx::skips(3 + 16);  // the test of 0x0D and its notice
  } else {
    const s32 n0d = g::rds32(kCount0D);
    g::charge(3);
    if (n0d > 0) {
      g::wr32(kCount0D, u32(n0d - 1));
      out.b(0x0D);
      out.h(g::rd16(kNotice0D));
      g::charge(16);
      gx::skips(16);  // the notice of 0x0F
    } else {
      gx::skips(16 + 16);  // both notices
    }
  }
  g::pc(0x800AB2D8u);
  g::wr32(kStreamPtr, out.p);
  g::charge(2);
  g::ret();
}

// 0x02: the other cabinet's music state word always; while linked, its
// first record goes to our second and its second to our first. v0 = a0 + 12.
GUEST_ROUTINE(800AB2E8, 800AB440) {
  // The split between the steps is an estimate: 42 words to read the
  // operands, 5 to store S and test the timeout, 19 for each record.
  const u32 a0 = g::r(g::A0);
  if (cut_off(a0, 12, 87)) return give(kInEnd);
  reader in{a0};
  const u32 a = in.b() << 16 | in.h();
  const u32 b = in.b() << 16 | in.h();
  const u32 ha = in.h(), hb = in.h(), s = in.h();
  g::charge(42);
  g::wr16(kPeerMusicState, u16(s));
  g::charge(5);
  if (g::rd32(kLinkTimeout) == 0) {
    gx::skips(19 + 19);  // both records
    return give(a0 + 12);
  }
  take_record(kRecords, b, hb);
  take_record(kRecord1, a, ha);
  give(a0 + 12);
}

GUEST_ROUTINE(800AB444, 800AB4A8) { take_item(0x802F3304u, 2, PR_WORK_HALF); }
GUEST_ROUTINE(800AB4AC, 800AB528) { take_item(0x802F2A1Cu, 4, PR_COUNTER); }
GUEST_ROUTINE(800AB52C, 800AB5A8) { take_item(0x802F2134u, 4, PR_CMD_COUNTER); }
