// What the link codec tests share: operands laid into the incoming stream,
// decoders run on them, encoders run into a payload area, and object
// records laid out on the active list with the id lookups stubbed.
#pragma once
#include <vector>

#include "guest/link_codecs/link_codecs.h"
#include "guest/testing/routine_test.h"

class LinkCodecTest : public GuestRoutineTest {
 protected:
  static constexpr u32 kOps = link_codecs::kInData + 0x40;  // operands of the record under test
  static constexpr u32 kPayload = 0x80600000u;              // where encoders write
  static constexpr u32 kArgs = 0x80610000u;                 // encoders' argument blocks

  void SetUp() override {
    GuestRoutineTest::SetUp();
    fill(link_codecs::kInData - 16, 1024 + 32, 0xEE);
    fill(kPayload, 64, 0xEE);
  }

  // Runs decoder `addr` on the operands `ops` (the opcode byte before them);
  // v0 as an offset from the operands.
  s32 decode(u32 addr, u8 opcode, const std::vector<u8>& ops, u32 at = kOps) {
    poke8(at - 1, opcode);
    poke_bytes(at, ops);
    g::r(g::A0, at);
    EXPECT_TRUE(run(addr));
    return s32(g::r(g::V0) - at);
  }
  // Runs encoder `addr` into the payload area with argument a1; the bytes
  // it wrote (up to v0).
  std::vector<u8> encode(u32 addr, u32 a1 = kArgs) {
    g::r(g::A0, kPayload);
    g::r(g::A1, a1);
    EXPECT_TRUE(run(addr));
    return bytes(kPayload, g::r(g::V0));
  }
  // Runs a per-frame encoder at the stream pointer; the bytes it wrote.
  std::vector<u8> encode_at_stream(u32 addr, u32 a0 = 0) {
    poke32(link_codecs::kStreamPtr, kPayload);
    g::r(g::A0, a0);
    EXPECT_TRUE(run(addr));
    return bytes(kPayload, peek32(link_codecs::kStreamPtr));
  }
  std::vector<u8> bytes(u32 from, u32 to) {
    std::vector<u8> v;
    for (u32 a = from; a < to && v.size() < 256; ++a) v.push_back(peek8(a));
    return v;
  }

  // Object records: record i with id and object word; its block.
  static u32 rec(s32 i) { return link_codecs::record(i); }
  static u32 block(s32 i) { return rec(i) + 24; }
  void object(s32 i, u16 id, u32 word) {
    fill(rec(i), object_pool::kRecordSize, 0x5C);
    poke16(rec(i) + link_codecs::REC_ID, id);
    poke32(rec(i) + link_codecs::OBJ_STATE_FLAGS, word);
  }
  // The id lookups find the ids given; any other id gives -1.
  void lookups(std::vector<std::pair<u16, s32>> known) {
    auto find = [known](u32) -> s32 {
      const u32 id = g::r(g::A0);
      for (const auto& [k, i] : known)
        if (u32(s32(s16(k))) == id) return i;
      return -1;
    };
    stub(link_codecs::kFindObject, [find](u32 pc) { g::r(g::V0, u32(find(pc))); });
    stub(link_codecs::kFindBody, [find](u32 pc) {
      const s32 i = find(pc);
      g::r(g::V0, i < 0 ? 0xFFFFFFFFu : block(i));
    });
  }
};
