// What the link message tests share: a stub encoder (a1 payload bytes of a
// known pattern), a stub completion routine that records what it was told
// and whether its record was still queued, message records laid out by
// hand, and the two lists read back with their links checked.
#pragma once
#include <vector>

#include "guest/link_messages/link_messages.h"
#include "guest/testing/routine_test.h"

struct done_record {
  u32 payload, reasons;
  bool queued;  // the record was still on the send list
  bool operator==(const done_record& o) const {
    return payload == o.payload && reasons == o.reasons && queued == o.queued;
  }
};
inline std::ostream& operator<<(std::ostream& os, const done_record& d) {
  return os << std::hex << "{" << d.payload << ", " << d.reasons << ", " << d.queued << "}" << std::dec;
}

class LinkMessageTest : public GuestRoutineTest {
 protected:
  static constexpr u32 kEncoder = 0x80700000u;
  static constexpr u32 kDone = 0x80700100u;
  static constexpr u8 kPattern = 0xC0;

  void SetUp() override {
    GuestRoutineTest::SetUp();
    done.clear();
    stub(kEncoder, [](u32) {
      const u32 at = g::r(g::A0), n = g::r(g::A1);
      for (u32 k = 0; k < n && k < 256; ++k) g::wr8(at + k, u8(kPattern + k));
      g::r(g::V0, at + n);
    });
    stub(kDone, [this](u32) {
      const u32 payload = g::r(g::A0);
      const s32 i = s32((payload - link_messages::kRecords) / link_messages::kRecordSize);
      done.push_back({payload, g::r(g::A1), on_list(send_list(), i)});
    });
  }

  static u32 payload(s32 i) { return link_messages::record(i) + link_messages::MSG_PAYLOAD; }
  static u32 request(u32 limit, u32 priority, bool ack = false) {
    return (limit & 0xFFFF) | priority << 16 | (ack ? link_messages::REQUEST_ACK : 0u);
  }

  bool init() { return run(link_messages::kInitQueue); }
  // Queues a message of `length` payload bytes; v0 as a signed value.
  s32 queue(u32 length, u32 req, u32 completion = kDone) {
    g::r(g::A0, kEncoder);
    g::r(g::A1, length);
    g::r(g::A2, completion);
    g::r(g::A3, req);
    EXPECT_TRUE(run(link_messages::kLinkQueue));
    return g::rs(g::V0);
  }

  // A list from its head, its back links checked on the way.
  std::vector<s32> list(u32 head, u32 tail) {
    std::vector<s32> v;
    s32 prev = -1;
    for (s32 i = s32(peek32(head)); i >= 0 && v.size() <= 40; i = link_messages::next_of(i)) {
      EXPECT_EQ(link_messages::prev_of(i), prev) << "record " << i;
      v.push_back(i);
      prev = i;
    }
    EXPECT_EQ(s32(peek32(tail)), prev);
    return v;
  }
  std::vector<s32> send_list() { return list(link_messages::kSendHead, link_messages::kSendTail); }
  std::vector<s32> free_list() { return list(link_messages::kFreeHead, link_messages::kFreeTail); }
  static bool on_list(const std::vector<s32>& v, s32 i) {
    for (s32 x : v)
      if (x == i) return true;
    return false;
  }

  // Record fields.
  s16 field16(s32 i, u32 off) { return s16(peek16(link_messages::record(i) + off)); }
  u8 field8(s32 i, u32 off) { return peek8(link_messages::record(i) + off); }

  // A message laid out by hand on record i.
  struct message {
    s16 priority;
    u16 length;
    s16 limit, sent;
    u8 id, flags;
    u32 completion;
  };
  void put(s32 i, const message& m) {
    const u32 r = link_messages::record(i);
    poke16(r + link_messages::MSG_PRIORITY, u16(m.priority));
    poke16(r + link_messages::MSG_LENGTH, m.length);
    poke16(r + link_messages::MSG_LIMIT, u16(m.limit));
    poke16(r + link_messages::MSG_SENT, u16(m.sent));
    poke8(r + link_messages::MSG_ID, m.id);
    poke8(r + link_messages::MSG_FLAGS, m.flags);
    poke32(r + link_messages::MSG_ON_DONE, m.completion);
    for (u32 k = 0; k < m.length && k < 64; ++k) poke8(r + link_messages::MSG_PAYLOAD + k, u8(0x10 * (i & 15) + k));
  }
  // The bytes of record i's payload as put() writes them.
  static std::vector<u8> payload_bytes(s32 i, u32 n) {
    std::vector<u8> v;
    for (u32 k = 0; k < n; ++k) v.push_back(u8(0x10 * (i & 15) + k));
    return v;
  }
  // The send list in the given order; every other record on the free list.
  void chain(const std::vector<s32>& order) {
    auto link = [this](const std::vector<s32>& v, u32 head, u32 tail) {
      poke32(head, v.empty() ? 0xFFFFFFFFu : u32(v.front()));
      poke32(tail, v.empty() ? 0xFFFFFFFFu : u32(v.back()));
      for (size_t k = 0; k < v.size(); ++k) {
        link_messages::set_prev(v[k], k == 0 ? -1 : v[k - 1]);
        link_messages::set_next(v[k], k + 1 == v.size() ? -1 : v[k + 1]);
      }
    };
    std::vector<s32> rest;
    for (s32 i = 0; i < link_messages::kRecordCount; ++i)
      if (!on_list(order, i)) rest.push_back(i);
    link(order, link_messages::kSendHead, link_messages::kSendTail);
    link(rest, link_messages::kFreeHead, link_messages::kFreeTail);
  }

  std::vector<u8> bytes(u32 a, u32 n) {
    std::vector<u8> v;
    for (u32 k = 0; k < n; ++k) v.push_back(peek8(a + k));
    return v;
  }

  std::vector<done_record> done;
};
