// The envelope object: the request word exchanged between the cabinets'
// copies with its sequence number, the rise, hold and fall countdowns with
// their eased level, the carrier's flags, and the releases.
#include <gtest/gtest.h>

#include "guest/carried_objects/tests/carried_test.h"
#include "guest/testing/pool_bounds.h"

using namespace carried_test;

namespace {

class EnvelopeObjectTest : public CarriedTest {
 protected:
  void SetUp() override {
    CarriedTest::SetUp();
    stub_core();
    // Rise: K0 0.75, K1 1, K2 0.5, K3 2, K4 0.5; fall: K5 0.5, K6 2, K7 1, K8 0.25.
    const float k[] = {0.75f, 1, 0.5f, 2, 0.5f, 0.5f, 2, 1, 0.25f};
    for (u32 i = 0; i < 9; ++i) poke32(kEnvelopeK + 4 * i, f32(k[i]));
    poke16(rec + OBJ_PARENT_INDEX, 3);
    poke16(rec + OBJ_PARENT_PART, 0xFFFF);
    poke16(parent + OBJ_FRAME_STATE, 2);
    poke16(parent + OBJ_TRACK_STATE, 0xFFFF);
    poke16(rec + OBJ_TRACK_STATE, 0xFFFF);
    poke16(rec + OBJ_FRAME_COUNT, 100);
    poke16(rec + OBJ_TRACK_FRAME, 5);
    poke32(rec + ENV_MSG, 0);  // the word overlays the anchor id
  }
  void request(s32 in, s32 out) {
    poke32(rec + ENV_IN_REQ, u32(in));
    poke32(rec + ENV_OUT_REQ, u32(out));
  }
  void step() { ASSERT_TRUE(run_handler(kEnvelopeObject)); }
  s16 hw(u32 off) { return s16(peek16(rec + off)); }
  float level() { return peekf(rec + ENV_LEVEL); }
};

}  // namespace

TEST_F(EnvelopeObjectTest, OwnRecordNumbersItsRequests) {
  struct Case {
    s16 seq;
    s32 in, out;
    u32 msg;  // afterwards
    s16 seq_after;
  } cases[] = {
      {0, 0, 0, 0x00000000u, 0},                               // never published: field 0
      {5, 0, 0, 0x14000000u, 5},                               // stamped only
      {5, 3, -2, (6u << 26) | (3u << 13) | 0x1FFEu, 6},        // a new request
      {62, 1, 1, (1u << 26) | (1u << 13) | 1u, 1},             // 63 wraps to 1
      {-1, 1, 0, (1u << 26) | (1u << 13), 1},                  // 0 is skipped too
      {2, 5000, 0, (3u << 26) | ((5000u & 0x1FFF) << 13), 3},  // 13 bits travel
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(rec + ENV_SEQ, u16(c.seq));
    request(c.in, c.out);
    step();
    EXPECT_EQ(peek32(rec + ENV_MSG), c.msg) << c.seq << " " << c.in;
    EXPECT_EQ(hw(ENV_SEQ), c.seq_after);
    EXPECT_EQ(peek32(rec + OBJ_STATE_FLAGS) & OBJF_LINK_WORD, OBJF_LINK_WORD);
    EXPECT_EQ(peek32(rec + ENV_IN_REQ), 0u);
    EXPECT_EQ(peek32(rec + ENV_OUT_REQ), 0u);
    TearDown();
  }
}

TEST_F(EnvelopeObjectTest, PeerCopyTakesEachRequestOnce) {
  struct Case {
    s16 seq;
    u32 msg;
    s16 seq_after, in_left, out_left;
  } cases[] = {
      {4, (5u << 26) | (3u << 13) | 2u, 5, 3, 2},
      {5, (5u << 26) | (3u << 13) | 2u, 5, 0, 0},       // the same number again
      {5, (0u << 26) | (3u << 13) | 2u, -32767, 0, 0},  // none published
      {5, (63u << 26) | (3u << 13) | 2u, -32767, 0, 0},
      {-32767, (5u << 26) | (0x1FFDu << 13) | 4u, 5, 3, 4},  // negative rise: magnitudes, stored negative
  };
  for (const auto& c : cases) {
    SetUp();
    poke32(rec + OBJ_STATE_FLAGS, OBJF_LINK_FED);
    poke16(rec + ENV_SEQ, u16(c.seq));
    poke32(rec + ENV_MSG, c.msg);
    request(7, 7);  // a stale request is dropped by 0/63, kept otherwise
    step();
    EXPECT_EQ(hw(ENV_SEQ), c.seq_after) << c.msg;
    EXPECT_EQ(peek32(rec + ENV_MSG), c.msg);  // a peer-driven copy never writes the word
    if (c.in_left || c.out_left) {
      EXPECT_EQ(std::abs(hw(ENV_IN_LEFT)), c.in_left - 1);  // the rise counted once
      EXPECT_EQ(hw(ENV_IN_LEN), c.in_left);
      EXPECT_EQ(hw(ENV_OUT_LEN), c.out_left);
    } else if (c.seq_after == -32767) {
      EXPECT_EQ(hw(ENV_ACTIVE), 0);
    } else {
      EXPECT_EQ(hw(ENV_IN_LEN), 7);  // the stale request was taken
    }
    TearDown();
  }
}

TEST_F(EnvelopeObjectTest, RiseHoldAndFall) {
  struct Step {
    s16 frame;
    s16 in_left, out_left, active;
    float level;
  } steps[] = {
      {5, 2, 2, 1, 0.5f},   // taken: rise 3 -> 2
      {5, 1, 2, 1, 1.0f},   // rise ends
      {5, 1, 2, 1, 1.0f},   // hold: 4 frames left after this one
      {97, 0, 1, 1, 0.5f},  // 2 left: fall
      {97, 0, 0, 1, 0.0f},  // fall ends
      {97, 0, 0, 0, 0.0f},  // off
  };
  request(3, 2);
  poke16(rec + OBJ_FRAME_COUNT, 100);
  for (const auto& s : steps) {
    poke16(rec + OBJ_TRACK_FRAME, u16(s.frame));
    step();
    EXPECT_EQ(hw(ENV_IN_LEFT), s.in_left) << s.frame;
    EXPECT_EQ(hw(ENV_OUT_LEFT), s.out_left);
    EXPECT_EQ(hw(ENV_ACTIVE), s.active);
    EXPECT_EQ(level(), s.level);
  }
  EXPECT_EQ(hw(ENV_IN_LEN), 0);
  EXPECT_EQ(hw(ENV_OUT_LEN), 0);
}

TEST_F(EnvelopeObjectTest, RiseLevelsAndShortRise) {
  // Length 5, unpaused: left 4, r = 3/4, t = 1/4, level (2t)^2 * K4.
  request(5, 0);
  step();
  EXPECT_EQ(hw(ENV_IN_LEFT), 4);
  EXPECT_EQ(level(), 0.125f);
  // Paused: the counter stands, the level is computed again from it.
  poke16(kPause, 1);
  poke32(rec + ENV_LEVEL, 0);
  step();
  EXPECT_EQ(hw(ENV_IN_LEFT), 4);
  EXPECT_EQ(level(), 0.125f);
  // A new request replaces the counters; length 2 gives K0 on its count.
  poke16(kPause, 0);
  request(2, 0);
  step();
  EXPECT_EQ(hw(ENV_IN_LEFT), 1);
  EXPECT_EQ(level(), 1.0f);  // r = 0, t = 1
  // Length 1: hold at once, level untouched.
  poke32(rec + ENV_LEVEL, f32(0.3f));
  request(1, 0);
  step();
  EXPECT_EQ(hw(ENV_IN_LEFT), 1);
  EXPECT_EQ(level(), 0.3f);
}

TEST_F(EnvelopeObjectTest, CarrierIsToldWhileTheEnvelopeRuns) {
  poke16(parent + OBJ_PART_CONTROL, 0x0005);
  poke8(parent + ENV_CARRIER_BYTE, 0x11);
  poke16(rec + OBJ_FRAME_STATE, 2);
  on_core = [this] { poke16(rec + OBJ_FRAME_STATE, 2); };
  // Off and staying off: own class -1, status 2 dropped.
  step();
  EXPECT_EQ(hw(OBJ_DRAW_SELECT), -1);
  EXPECT_EQ(hw(OBJ_FRAME_STATE), 0);
  EXPECT_EQ(peek16(parent + OBJ_PART_CONTROL), 0x0005);
  // Starts: carrier hidden and held, own class -2, bit 7 of its byte.
  request(3, 1);
  step();
  EXPECT_EQ(peek16(parent + OBJ_HIDE_REQUEST), 1);
  EXPECT_EQ(hw(OBJ_DRAW_SELECT), -2);
  EXPECT_EQ(hw(OBJ_FRAME_STATE), 2);
  EXPECT_EQ(peek16(parent + OBJ_PART_CONTROL), 0x0045);
  EXPECT_EQ(peek8(parent + ENV_CARRIER_BYTE), 0x91);
  // Runs on: nothing new for the class.
  poke16(rec + OBJ_DRAW_SELECT, 0);
  step();
  EXPECT_EQ(hw(OBJ_DRAW_SELECT), 0);
  // Ends: the carrier shows again and is let go.
  poke16(rec + ENV_IN_LEFT, 0);
  poke16(rec + ENV_OUT_LEFT, 0);
  step();
  EXPECT_EQ(peek16(parent + OBJ_HIDE_REQUEST), 0);
  EXPECT_EQ(peek16(parent + OBJ_PART_CONTROL), 0x0005);
  EXPECT_EQ(peek8(parent + ENV_CARRIER_BYTE), 0x11);
}

TEST_F(EnvelopeObjectTest, NegativeRequestKeepsItsCountersNegative) {
  poke32(parent + OBJ_STATE_FLAGS, OBJF_LINK_FED);  // its byte is left alone
  poke8(parent + ENV_CARRIER_BYTE, 0x11);
  request(-3, 4);
  step();
  EXPECT_EQ(hw(ENV_IN_LEFT), -2);
  EXPECT_EQ(hw(ENV_OUT_LEFT), -4);
  EXPECT_EQ(hw(ENV_IN_LEN), 3);
  EXPECT_EQ(hw(ENV_OUT_LEN), 4);
  EXPECT_EQ(peek16(parent + OBJ_PART_CONTROL) & PARTC_HOLD, 0);
  EXPECT_EQ(peek16(parent + OBJ_HIDE_REQUEST), 1);
  EXPECT_EQ(peek8(parent + ENV_CARRIER_BYTE), 0x11);
  step();
  EXPECT_EQ(hw(ENV_IN_LEFT), -1);
}

TEST_F(EnvelopeObjectTest, ReleaseWithTheCarrierOrOnDetach) {
  struct Case {
    s16 p, q;
    u32 parent_mode;
    u16 parent_flags;
    bool detach;
    bool released;
    s16 p_after;
  } cases[] = {
      {3, -1, OBJF_REMOVE, 0, false, true, 3}, {3, -1, 0, 0x8000, false, true, 3},
      {3, -1, 0, 0, true, true, -1},      // the track object detached it
      {-1, -1, 0, 0, false, false, -99},  // never carried
      {3, 7, 0, 0, false, false, 3},      // on a part record
      {3, -1, 0, 0, false, false, 3},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(rec + OBJ_PARENT_INDEX, u16(c.p));
    poke16(rec + OBJ_PARENT_PART, u16(c.q));
    poke32(parent + OBJ_STATE_FLAGS, c.parent_mode);
    poke16(parent + REC_FLAGS, c.parent_flags);
    if (c.detach) {
      on_core = [this] {
        poke16(rec + OBJ_PARENT_INDEX, 0xFFFF);
        poke16(rec + OBJ_PARENT_PART, 0xFFFF);
      };
    }
    poke16(rec + OBJ_FRAME_STATE, 2);
    request(-2, 0);
    step();
    EXPECT_EQ(peek16(rec + REC_FLAGS), c.released ? 0x8000 : 0) << c.p << " " << c.q;
    EXPECT_EQ(hw(OBJ_PARENT_INDEX), c.p_after);
    // A release returns before the counters are made negative again.
    EXPECT_EQ(hw(ENV_IN_LEFT), c.released ? 1 : -1);
    if (c.q == 7) {
      EXPECT_EQ(hw(OBJ_FRAME_STATE), 0);
      EXPECT_EQ(peek16(parent + OBJ_HIDE_REQUEST), 0);
    }
    TearDown();
  }
}

// The parent and part indices on both sides of the pool's end, the carrier
// flagged for removal: the pool's last record carries the envelope (which is
// released with it); a parent index past the pool carries nothing, like the
// marker -99 that a negative one becomes before the track object runs, and
// the bytes past it are left alone; a part index past the pool, or below 0,
// leaves the envelope on its parent, the pool's last one on that part.
TEST_F(EnvelopeObjectTest, CarrierIndicesAtThePoolsEnd) {
  for (const auto& edge : pool_bounds::kIndexEdges) {
    for (bool as_part : {false, true}) {
      SetUp();
      poke32(parent + OBJ_STATE_FLAGS, OBJF_REMOVE);
      pool_bounds::copy_record(3, 399);
      pool_bounds::fill_past_pool();
      poke16(rec + OBJ_PARENT_INDEX, as_part ? 3 : u16(edge.index));
      poke16(rec + OBJ_PARENT_PART, as_part ? u16(edge.index) : 0xFFFFu);
      poke16(rec + OBJ_FRAME_STATE, 2);
      request(-2, 0);
      step();
      const bool carried = as_part ? !edge.in_pool : edge.in_pool;
      EXPECT_EQ(peek16(rec + REC_FLAGS), carried ? 0x8000 : 0) << edge.index << " " << as_part;
      if (!carried) {
        EXPECT_EQ(hw(OBJ_FRAME_STATE), 0) << edge.index << " " << as_part;
      }
      EXPECT_EQ(hw(as_part ? OBJ_PARENT_PART : OBJ_PARENT_INDEX), edge.index < 0 ? -99 : edge.index);
      EXPECT_EQ(peek32(pool_record(400) + OBJ_PART_CONTROL), 0x01010101u);
      TearDown();
    }
  }
}

TEST_F(EnvelopeObjectTest, CarrierWithoutRunningTrackClearsTheOwnStatus) {
  // The own status (1, so that the envelope's off state leaves it alone) is
  // cleared when the carrier's status or its track state reads 0.
  struct Case {
    u16 carrier_status, carrier_state;
    s16 own_after;
  } cases[] = {
      {2, 0xFFFF, 1},
      {2, 0x0000, 0},  // no track open on the carrier
      {1, 0x0100, 1},
      {0, 0xFFFF, 0},  // the carrier's core did nothing
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(parent + OBJ_FRAME_STATE, c.carrier_status);
    poke16(parent + OBJ_TRACK_STATE, c.carrier_state);
    on_core = [this] { poke16(rec + OBJ_FRAME_STATE, 1); };
    step();
    EXPECT_EQ(hw(OBJ_FRAME_STATE), c.own_after) << c.carrier_status << " " << c.carrier_state;
    EXPECT_EQ(hw(OBJ_DRAW_SELECT), -1);
    TearDown();
  }
}

TEST_F(EnvelopeObjectTest, HoldWaitsWhileNoTrackIsOpen) {
  // In hold with 2 fall frames asked and 2 track frames left: the fall starts
  // only while the own track state is not 0.
  struct Case {
    u16 state;
    s16 in_left, out_left;
  } cases[] = {{0xFFFF, 0, 1}, {0x0001, 0, 1}, {0x0000, 1, 2}};
  for (const auto& c : cases) {
    SetUp();
    poke16(rec + OBJ_TRACK_STATE, c.state);
    poke16(rec + ENV_ACTIVE, 1);
    poke16(rec + ENV_IN_LEFT, 1);
    poke16(rec + ENV_IN_LEN, 3);
    poke16(rec + ENV_OUT_LEFT, 2);
    poke16(rec + ENV_OUT_LEN, 2);
    poke16(rec + OBJ_TRACK_FRAME, 97);  // 100 - 97 - 1 = 2 frames left
    step();
    EXPECT_EQ(hw(ENV_IN_LEFT), c.in_left) << c.state;
    EXPECT_EQ(hw(ENV_OUT_LEFT), c.out_left) << c.state;
    EXPECT_EQ(hw(ENV_ACTIVE), 1);
    TearDown();
  }
}

// A whole envelope through nine constants of their own (none 0 or 1, the
// rise's and the fall's all different), each formula on both sides of its
// split: rise 9 frames, fall 6.
TEST_F(EnvelopeObjectTest, EveryConstantOfBothPhasesShows) {
  const float k[] = {0.8125f, 1.375f, 0.5625f, 1.8125f, 0.4375f, 0.3125f, 2.375f, 1.1875f, 0.6875f};
  for (u32 i = 0; i < 9; ++i) pokef(kEnvelopeK + 4 * i, k[i]);
  // The rise at `left` of 9: t = K1 - (left - 1) / 8.
  auto rise = [&k](s32 left) {
    const float r = float(left - 1) / float(9 - 1);
    const float t = k[1] - r;
    const float u = t + t;
    if (k[2] <= t) {
      float d = k[3] - u;
      d = d * d;
      d = k[1] - d;
      d = k[2] * d;
      return d + k[2];
    }
    return (u * u) * k[4];
  };
  // The fall at `left` of 6: r = left / 6.
  auto fall = [&k](s32 left) {
    const float r = float(left) / float(6);
    const float u = r + r;
    if (k[5] <= r) {
      float d = k[6] - u;
      d = d * d;
      d = k[7] - d;
      d = k[5] * d;
      return d + k[5];
    }
    return (u * u) * k[8];
  };
  struct Step {
    s16 frame;
    s16 in_left, out_left;
    float level;
  };
  std::vector<Step> steps;
  for (s16 left = 8; left >= 1; --left) steps.push_back({5, left, 6, rise(left)});
  steps.push_back({5, 1, 6, rise(1)});  // hold: 6 frames are not yet the track's last 94
  for (s16 left = 5; left >= 0; --left) steps.push_back({97, 0, left, fall(left)});
  request(9, 6);
  for (const auto& s : steps) {
    poke16(rec + OBJ_TRACK_FRAME, u16(s.frame));
    step();
    EXPECT_EQ(hw(ENV_IN_LEFT), s.in_left) << s.frame << " " << s.out_left;
    EXPECT_EQ(hw(ENV_OUT_LEFT), s.out_left) << s.in_left;
    EXPECT_EQ(level(), s.level) << s.in_left << " " << s.out_left;
  }
}
