// Object-pool fixtures of the aim-target search: the watched object's block
// with its link and wanted number, the linked record and the list after it,
// and the target each case must give.
#pragma once
#include <string>
#include <vector>

#include "guest/record_behaviours/record_behaviours.h"
#include "guest/record_control/tests/record_test.h"
#include "guest/testing/pool_bounds.h"

struct pool_rec {
  s32 index;
  s16 next;
  u16 flags;
  s16 kind;
  s16 linked;  // +96
  s16 number;  // +288
};

struct search_case {
  std::string name;
  u32 block;  // what the id lookup answers
  s16 link;   // the watched record's +132
  u8 wanted;  // its +134
  s32 index;  // what the linked-id lookup answers
  std::vector<pool_rec> pool;
  bool link_looked_up;
  s32 target;
};

class AimTest : public RecordTest {
 protected:
  static constexpr u32 R = kRec0;
  static constexpr s32 kWatched = 50;
  u32 stack_[3] = {};

  void SetUp() override {
    RecordTest::SetUp();
    poke16(R + record_behaviours::PR_AIM_ID, 0xFF80);
    stub(record_behaviours::kTrackPoseB, [this](u32) {
      for (int i = 0; i < 3; ++i) stack_[i] = stack_arg(4 + i);
    });
  }

  static u32 watched_block() { return record_behaviours::pool_record(kWatched) + 24; }

  void arrange(const search_case& c) {
    using namespace record_behaviours;
    const u32 w = pool_record(kWatched);
    poke16(w + WATCHED_ID, u16(c.link));
    poke8(w + WATCHED_PART, c.wanted);
    for (const pool_rec& p : c.pool) {
      const u32 a = pool_record(p.index);
      poke16(a + REC_NEXT, u16(p.next));
      poke16(a + REC_FLAGS, p.flags);
      poke16(a + REC_KIND, u16(p.kind));
      poke16(a + PART_OWNER, u16(p.linked));
      poke16(a + PART_NO, u16(p.number));
    }
    stub_ret(kFindBody, c.block);
    stub_ret(kFindObject, u32(c.index));
  }

  static std::vector<search_case> search_cases() {
    const u32 wb = watched_block();
    return {
        {"not found", 0xFFFFFFFFu, 10, 0, 10, {}, false, -1},
        {"no link", wb, -1, 0, 10, {}, false, -1},
        // Only -1 means no link: the links on either side of it are looked up.
        {"link -2 looked up", wb, -2, 0, 10, {{10, 11, 1, 1, 0, 0}}, true, 10},
        {"link 0 looked up", wb, 0, 0, 10, {{10, 11, 1, 1, 0, 0}}, true, 10},
        {"link not found", wb, 33, 0, -1, {}, true, -1},
        {"kind 1, wanted 0", wb, 33, 0, 10, {{10, 11, 1, 1, 0, 0}}, true, 10},
        {"kind 2, wanted 0", wb, 33, 0, 10, {{10, 11, 1, 2, 20, 0}}, true, 20},
        {"kind 1 passed over, number matches",
         wb,
         33,
         4,
         10,
         {{10, 11, 1, 1, 0, 4}, {11, 12, 0, 1, 0, 4}, {12, 13, 0, 2, 0, 3}, {13, -1, 0x4000, 2, 0, 4}},
         true,
         13},
        {"list ends", wb, 33, 4, 10, {{10, 11, 1, 1, 0, 0}, {11, 12, 0, 1, 0, 4}, {12, -1, 0, 2, 0, 3}}, true, -2},
        {"flagged record", wb, 33, 4, 10, {{10, 11, 1, 1, 0, 0}, {11, 12, 0x8001, 2, 0, 4}}, true, -2},
        {"other kind in the list", wb, 33, 4, 10, {{10, 11, 1, 1, 0, 0}, {11, 12, 0, 3, 0, 4}}, true, -3},
        {"other kind linked", wb, 33, 0, 10, {{10, 11, 1, 0, 0, 0}}, true, -3},
        {"kind 2 searches after its +96",
         wb,
         33,
         4,
         10,
         {{10, 11, 1, 2, 20, 4}, {11, -1, 1, 2, 0, 4}, {20, 13, 1, 2, 0, 0}, {13, -1, 0, 2, 0, 4}},
         true,
         13},
        {"kind 2 with +96 outside the pool", wb, 33, 4, 10, {{10, 11, 1, 2, 500, 4}, {11, -1, 0, 2, 0, 4}}, true, -2},
        {"wanted 255 against -1",
         wb,
         33,
         255,
         10,
         {{10, 11, 1, 1, 0, 0}, {11, 12, 0, 2, 0, -1}, {12, -1, 0, 2, 0, 255}},
         true,
         12},
    };
  }

  // The linked-id lookup's answer and a next index of the search on both
  // sides of the pool's end: the pool's last record is found like any other;
  // an answer past the pool, or below 0 other than -1, is no record (-1, as
  // "link not found"), and a next index there ends the search as the end
  // marker does (-2), though the record past the pool (400) would match.
  static std::vector<search_case> pool_end_cases() {
    const u32 wb = watched_block();
    std::vector<search_case> v;
    for (const auto& e : pool_bounds::kIndexEdges) {
      const std::string at = " at " + std::to_string(e.index);
      v.push_back({"linked index" + at,
                   wb,
                   33,
                   0,
                   e.index,
                   {{399, -1, 1, 1, 0, 0}, {400, -1, 1, 1, 0, 0}},
                   true,
                   e.in_pool ? 399 : -1});
      v.push_back({"next index" + at,
                   wb,
                   33,
                   4,
                   10,
                   {{10, e.index, 1, 1, 0, 0}, {399, -1, 0, 2, 0, 4}, {400, -1, 0, 2, 0, 4}},
                   true,
                   e.in_pool ? 399 : -2});
    }
    return v;
  }
};
