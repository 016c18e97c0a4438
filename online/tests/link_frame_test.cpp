// The link frame: which packets a frame carries, how the partner's frames are
// read (repeats, gaps, malformed packet areas), the side block and trailer,
// and two chips joined through their frames over a lossy channel.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <random>

#include "core/memory.h"
#include "core/runtime.h"
#include "online/link_frame.h"
#include "online/online_clock.h"
#include "online/tests/link_fixture.h"
#include "online/voice_chat.h"
#include "vr/front_end.h"

namespace {

using Frame = std::array<u8, LINK_FRAME>;

// Stores `count` packets of `bytes` bytes each straight into the history.
void store_packets(link_chip* c, int count, int bytes) {
  for (int i = 0; i < count; ++i) {
    std::vector<u8> b(static_cast<size_t>(bytes), static_cast<u8>(i));
    b[0] = u8(c->next_id >> 8);
    b[1] = u8(c->next_id);
    guest_send(c, c->ram, packet_words(b));
  }
}

// The ids and byte counts of a frame's packet entries.
std::vector<std::pair<u16, u16>> entries(const Frame& f) {
  std::vector<std::pair<u16, u16>> e;
  int pos = 1;
  for (int i = 0; i < f[0]; ++i) {
    e.push_back({be16_load(&f[size_t(pos)]), be16_load(&f[size_t(pos + 2)])});
    pos += 4 + be16_load(&f[size_t(pos + 2)]);
  }
  return e;
}

Frame frame_with(const std::vector<std::pair<u16, std::vector<u8>>>& packets) {
  Frame f{};
  f[0] = u8(packets.size());
  size_t pos = 1;
  for (const auto& [id, bytes] : packets) {
    be16_store(&f[pos], id);
    be16_store(&f[pos + 2], u16(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), f.begin() + long(pos + 4));
    pos += 4 + bytes.size();
  }
  return f;
}

class LinkPack : public ::testing::Test {
 protected:
  void SetUp() override { lc_set_enabled(t.get(), true); }
  test_chip t;
};

TEST_F(LinkPack, CarriesTheNewestPacketsThatFit) {
  struct Case {
    int stored, bytes, room, carried, end;
  };
  const Case cases[] = {
      {70, 10, 1012, 64, 897},   // the whole window of 64
      {10, 250, 1012, 3, 763},   // a fourth would make 1,017
      {1, 1007, 1012, 1, 1012},  // exactly fits
      {1, 1008, 1012, 0, 1},     // the newest alone does not fit: nothing at all
      {5, 10, 1100, 5, 71},      // room above 1,016 counts as 1,016
      {1, 1011, 1100, 1, 1016},  // ... and up to 1,016 is used
      {1, 1012, 1100, 0, 1},     // one more does not fit
      {1, 1011, 1015, 0, 1},     // room under 1,016 is the limit
  };
  for (const Case& k : cases) {
    test_chip x;
    lc_set_enabled(x.get(), true);
    store_packets(x.get(), k.stored, k.bytes);
    Frame f{};
    std::vector<u8> big(1200, 0xEE);
    const int end = lc_pack(x.get(), big.data(), k.room);
    std::copy(big.begin(), big.begin() + LINK_FRAME, f.begin());
    EXPECT_EQ(end, k.end) << k.stored << "x" << k.bytes;
    const auto e = entries(f);
    ASSERT_EQ(int(e.size()), k.carried);
    for (int i = 0; i < k.carried; ++i) {
      EXPECT_EQ(e[size_t(i)].first, u16(k.stored - k.carried + i));  // oldest first
      EXPECT_EQ(e[size_t(i)].second, k.bytes);
    }
    EXPECT_EQ(big[size_t(end)], 0xEE);  // nothing written past the end
  }
}

TEST_F(LinkPack, NewestFitsRuleLeavesRoomForVoice) {
  EXPECT_TRUE(lc_pack_fits_newest(t.get(), 5));  // nothing stored yet
  store_packets(t.get(), 1, 1000);
  EXPECT_FALSE(lc_pack_fits_newest(t.get(), 1012 - 40));
  test_chip y;
  lc_set_enabled(y.get(), true);
  store_packets(y.get(), 1, 967);
  EXPECT_TRUE(lc_pack_fits_newest(y.get(), 1012 - 40));
  EXPECT_FALSE(lc_pack_fits_newest(y.get(), 1012 - 41));
}

TEST_F(LinkPack, OffOrStandInCarriesNoPackets) {
  store_packets(t.get(), 3, 20);
  u8 buf[LINK_FRAME];
  std::memset(buf, 0xEE, sizeof buf);
  lc_set_ghost(t.get(), true);
  EXPECT_EQ(lc_pack(t.get(), buf, 1012), 1);
  EXPECT_EQ(buf[0], 0);
  lc_set_ghost(t.get(), false);  // also switches the link off
  buf[0] = 0xEE;
  EXPECT_EQ(lc_pack(t.get(), buf, 1012), 0);
  EXPECT_EQ(buf[0], 0xEE);
}

class LinkUnpack : public ::testing::Test {
 protected:
  void SetUp() override { lc_set_enabled(t.get(), true); }
  int queued() const { return (t.chip->rxw - t.chip->rxr + LINK_RXQ) % LINK_RXQ; }
  test_chip t;
};

TEST_F(LinkUnpack, RepeatsAreDroppedAndGapsCounted) {
  Frame f = frame_with({{10, {1, 2, 3}}, {11, {4}}});
  EXPECT_EQ(lc_unpack(t.get(), f.data()), 1 + 7 + 5);
  EXPECT_EQ(queued(), 2);
  EXPECT_EQ(t->rxq[t->rxr].words[2], 0x103u);  // end mark on the last word
  EXPECT_EQ(lc_unpack(t.get(), f.data()), 13);
  EXPECT_EQ(queued(), 2);
  f = frame_with({{16, {9}}, {17, {9}}});
  lc_unpack(t.get(), f.data());
  EXPECT_EQ(t->st.skipped, 4u);
  EXPECT_EQ(queued(), 4);
  f = frame_with({{0xFFF0, {9}}});  // far behind: taken as old
  lc_unpack(t.get(), f.data());
  EXPECT_EQ(queued(), 4);
  EXPECT_EQ(lc_unpack(t.get(), Frame{}.data()), 1);
}

TEST_F(LinkUnpack, TrailerSetsStateAndMark) {
  Frame f{};
  f[1016] = 'Q';
  f[1017] = '7';
  f[1018] = 4;
  f[1019] = 'J';
  lc_unpack(t.get(), f.data());
  EXPECT_EQ(t->self_state, 4);
  EXPECT_EQ(t->partner_mark, u32('J'));
  for (const u8 mark : {u8('L'), u8('V')}) {
    f[1019] = mark;
    lc_unpack(t.get(), f.data());
    EXPECT_EQ(t->partner_mark, u32(mark));
  }
  for (const u8 mark : {u8('X'), u8('j'), u8(0)}) {
    f[1019] = 'J';
    lc_unpack(t.get(), f.data());
    f[1019] = mark;
    lc_unpack(t.get(), f.data());
    EXPECT_EQ(t->partner_mark, 0u) << int(mark);
  }
  lc_set_enabled(t.get(), false);
  EXPECT_EQ(lc_unpack(t.get(), f.data()), -1);
}

TEST_F(LinkUnpack, MalformedPacketAreasEndTheFrame) {
  struct Case {
    const char* what;
    Frame f;
    int queued;
    bool logged = true;  // an entry starting past 1012 ends the frame without a line
  };
  std::vector<Case> cases;
  cases.push_back({"count zero", frame_with({{1, {1}}}), 1});
  be16_store(&cases.back().f[1 + 5 + 2], 0);  // second entry: count 0
  cases.back().f[0] = 2;
  cases.push_back({"count above 2048", frame_with({{1, {1}}}), 1});
  cases.back().f[0] = 2;
  be16_store(&cases.back().f[8], 2049);
  cases.push_back({"entry past 1016", frame_with({{1, std::vector<u8>(1012, 7)}}), 0});
  cases.push_back({"more entries than bytes", frame_with({{1, std::vector<u8>(1007, 7)}}), 1});
  cases.back().f[0] = 255;
  cases.push_back({"entry starting past 1012", frame_with({{1, std::vector<u8>(1008, 7)}}), 1, false});
  cases.back().f[0] = 2;
  cases.push_back({"entry starting at 1012", frame_with({{1, std::vector<u8>(1007, 7)}}), 1});
  cases.back().f[0] = 2;
  be16_store(&cases.back().f[1014], 1);  // one byte: it would end at 1017
  cases.push_back({"count 0xFFFF", Frame{}, 0});
  cases.back().f[0] = 1;
  be16_store(&cases.back().f[3], 0xFFFF);
  for (Case& k : cases) {
    test_chip x;
    lc_set_enabled(x.get(), true);
    const u32 bad = x->st.bad;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(lc_unpack(x.get(), k.f.data()), -1) << k.what;
    EXPECT_EQ(::testing::internal::GetCapturedStderr().find("[LINK] bad payload entry") != std::string::npos, k.logged)
        << k.what;
    EXPECT_EQ(x->st.bad, bad + 1) << k.what;
    EXPECT_EQ((x->rxw - x->rxr + LINK_RXQ) % LINK_RXQ, k.queued) << k.what;
    EXPECT_LE(x->rx_words, u32(LINK_WORDS));
  }
}

TEST_F(LinkUnpack, AnEntryEndingAt1016IsTaken) {
  // 1 + 4 + 1011 = 1016: the last entry may end where the trailer begins.
  Frame f = frame_with({{1, std::vector<u8>(1011, 7)}});
  EXPECT_EQ(lc_unpack(t.get(), f.data()), 1016);
  EXPECT_EQ(queued(), 1);
  EXPECT_EQ(t->st.bad, 0u);
}

TEST_F(LinkUnpack, OnlyTheFirstFiveErrorsAreLogged) {
  Frame f = frame_with({{1, {1}}});
  be16_store(&f[3], 0);
  ::testing::internal::CaptureStderr();
  for (int i = 0; i < 7; ++i) lc_unpack(t.get(), f.data());
  const std::string log = ::testing::internal::GetCapturedStderr();
  std::string five;
  for (int i = 0; i < 5; ++i) five += "[LINK] bad payload entry 0 of 1 (n 0)\n";
  EXPECT_EQ(log, five);
  EXPECT_EQ(t->st.bad, 7u);
}

TEST_F(LinkUnpack, StandInChecksButDoesNotQueue) {
  lc_set_ghost(t.get(), true);
  Frame f = frame_with({{3, {1, 2}}, {4, {3}}});
  EXPECT_EQ(lc_unpack(t.get(), f.data()), 1 + 6 + 5);
  EXPECT_EQ(queued(), 0);
  EXPECT_FALSE(t->rx_have);
}

// ---- frame_out / frame_in on the program's chip -------------------------

class LinkFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    lc_init(vdl_link_chip(), vdl_vram_ptr(0x06200000u), true);
    link_side_reset();
    qvdl_cabinet_side = 2;
    vdl_ram[0x2F3502] = 4;
    kq_frame = 0x01020304;
  }
  void TearDown() override {
    vdl_link_set_enabled(false);
    qvdl_cabinet_side = 1;
    vdl_ram[0x2F3502] = 0;
  }
};

TEST_F(LinkFrame, NothingToSendWhileOffAndNotAgreeing) {
  Frame f;
  f.fill(0xEE);
  EXPECT_EQ(frame_out(f.data()), 0);
  EXPECT_EQ(f[0], 0xEE);
}

TEST_F(LinkFrame, AgreeingWhileOffSendsTheSideBlockOnly) {
  vdl_side.side_pending = true;
  vdl_side.my_pref = 2;
  vdl_side.my_staying = true;
  Frame f;
  f.fill(0xEE);
  ASSERT_EQ(frame_out(f.data()), 1);
  for (int i = 0; i < 1012; ++i) ASSERT_EQ(f[size_t(i)], 0) << i;
  EXPECT_EQ(f[1012], 'S');
  EXPECT_EQ(f[1013], 'D');
  EXPECT_EQ(f[1014], 2 | 4);  // no side bits while agreeing
  EXPECT_EQ(f[1015], (2 | 4) ^ 0x5A);
  EXPECT_EQ(f[1016], 'Q');
  EXPECT_EQ(f[1017], '7');
  EXPECT_EQ(f[1018], 4);
  EXPECT_EQ(f[1019], 'V');
  EXPECT_EQ(be32_load(&f[1020]), 0x01020304u);
}

TEST_F(LinkFrame, LinkedFrameCarriesPacketsAndTheSide) {
  vdl_link_set_enabled(true);
  vdl_link_set_mark('L');
  link_chip* c = vdl_link_chip();
  guest_send(c, c->ram, packet_words({0x5A, 1, 2}));
  Frame f{};
  ASSERT_EQ(frame_out(f.data()), 1);
  EXPECT_EQ(f[0], 1);
  EXPECT_EQ(f[1014], 2 << 3);
  EXPECT_EQ(f[1019], 'L');
  vdl_link_set_mark('Q');
  frame_out(f.data());
  EXPECT_EQ(f[1019], 'V');
  // Only the preference's low two bits go out: 5 sends 1, beside the side
  // in bits 3-4 and no staying bit.
  vdl_side.my_pref = 5;
  frame_out(f.data());
  EXPECT_EQ(f[1014], 1 | (2 << 3));
  EXPECT_EQ(f[1015], (1 | (2 << 3)) ^ 0x5A);
  // Of the cabinet side only what lands in bits 3-4 goes out: 6 sends 2.
  qvdl_cabinet_side = 6;
  frame_out(f.data());
  EXPECT_EQ(f[1014], 1 | (2 << 3));
}

TEST_F(LinkFrame, PartnerSideBlockAndUpstreamTrailer) {
  vdl_link_set_enabled(true);
  Frame f{};
  f[1016] = 'Q';
  f[1017] = '7';
  f[1012] = 'S';
  f[1013] = 'D';
  f[1014] = 0x1F;
  f[1015] = 0x1F ^ 0x5B;  // check fails: the side block is ignored
  frame_in(1, f.data(), 0);
  EXPECT_TRUE(vdl_side.partner_upstream);
  EXPECT_TRUE(vdl_side.partner_known);
  EXPECT_EQ(vdl_side.partner_slot, 1);
  f[1015] = 0x1F ^ 0x5A;
  frame_in(0, f.data(), 0);
  EXPECT_FALSE(vdl_side.partner_upstream);
  EXPECT_EQ(vdl_side.partner_pref, 3);
  EXPECT_TRUE(vdl_side.partner_staying);
  EXPECT_EQ(vdl_side.partner_slot, 0);
  f[1015] = 0;  // a known partner is not marked upstream again
  frame_in(1, f.data(), 0);
  EXPECT_FALSE(vdl_side.partner_upstream);
  // 0x0A: preference 2 in bits 0-1, bit 2 clear (not staying), bit 3 set.
  f[1014] = 0x0A;
  f[1015] = 0x0A ^ 0x5A;
  frame_in(1, f.data(), 0);
  EXPECT_EQ(vdl_side.partner_pref, 2);
  EXPECT_FALSE(vdl_side.partner_staying);
  EXPECT_EQ(vdl_side.partner_slot, 1);
}

// The voice block after the packet area may run up to the trailer at 1016:
// after a packet area of one byte, a block of 1,015 bytes (size field 1,011)
// is read, one of 1,016 is not. Each case starts with the partner's voice
// long unheard.
TEST_F(LinkFrame, PartnerVoiceBlockMayRunUpToTheTrailer) {
  static u32 ms = 500000;
  static s64 t48 = 0;
  online_clock_override(&ms, &t48);
  vdl_link_set_enabled(true);
  for (const int size : {1012, 1011}) {
    ms += 10000;
    Frame f{};
    f[1] = 'V';
    f[2] = 'C';
    f[3] = u8(size);
    f[4] = u8(size >> 8);
    frame_in(0, f.data(), 0);
    voice_status st;
    vdl_voice_get_status(&st);
    EXPECT_EQ(st.partner_has_voice, size == 1011 ? 1 : 0) << size;
  }
  online_clock_override(nullptr, nullptr);
}

TEST_F(LinkFrame, AgreeingPartnerPacketsAreNotRead) {
  vdl_link_set_enabled(true);
  vdl_side.side_pending = true;
  Frame f = frame_with({{1, {5, 6}}});
  frame_in(0, f.data(), 0);
  link_chip* c = vdl_link_chip();
  EXPECT_EQ(c->rxr, c->rxw);
  vdl_side.side_pending = false;
  frame_in(0, f.data(), 0);
  EXPECT_NE(c->rxr, c->rxw);
}

// ---- two chips joined through their frames --------------------------------

// Sends from A to B over a channel that loses frames; B's guest takes every
// delivered packet at once. Packets carry their sequence in their first bytes.
class JoinedChips : public ::testing::Test {
 protected:
  void SetUp() override {
    lc_set_enabled(a.get(), true);
    lc_set_enabled(b.get(), true);
  }

  // One emulated frame: A's guest sends `count` new packets, the frame
  // crosses unless `lost`, and B runs a frame's worth of link steps.
  void frame(int count, bool lost) {
    for (int i = 0; i < count; ++i) {
      std::vector<u8> p(size_t(20 + rng() % 100));
      p[0] = u8(seq >> 8);
      p[1] = u8(seq);
      for (size_t j = 2; j < p.size(); ++j) p[j] = u8(rng());
      sent[seq++] = p;
      guest_send(a.get(), a.ram.data(), packet_words(p));
    }
    Frame f{};
    lc_pack(a.get(), f.data(), LINK_FRAME_AREA);
    lc_trailer(a.get(), f.data());
    if (!lost) {
      ASSERT_GT(lc_unpack(b.get(), f.data()), 0);
    }
    std::vector<u8> got;
    for (int s = 0; s < 353; ++s) {
      lc_step(b.get(), LINK_STEP);
      if (guest_take(b.get(), b.ram.data(), &b.rx_seen, &got)) received.push_back(got);
    }
  }

  test_chip a, b;
  std::mt19937 rng{20240611};
  int seq = 0;
  std::map<int, std::vector<u8>> sent;
  std::vector<std::vector<u8>> received;
};

TEST_F(JoinedChips, EveryPacketArrivesOnceInOrderWhileTheWindowCoversTheLoss) {
  // Packets of at most 123 bytes: the window holds at least 8, four frames'
  // worth, so up to three frames in a row may be lost.
  int run = 0, lost_frames = 0;
  for (int n = 0; n < 600; ++n) {
    bool lost = rng() % 100 < 30 && run < 3;
    run = lost ? run + 1 : 0;
    lost_frames += lost;
    frame(2, lost);
  }
  frame(0, false);
  EXPECT_GT(lost_frames, 100);
  ASSERT_EQ(received.size(), sent.size());
  for (size_t i = 0; i < received.size(); ++i) ASSERT_EQ(received[i], sent[int(i)]) << i;
  EXPECT_EQ(b->st.skipped, 0u);
  EXPECT_EQ(b->st.dropped, 0u);
  EXPECT_EQ(b->st.bad, 0u);
}

TEST_F(JoinedChips, ALongerLossIsCountedAsSkipped) {
  for (int n = 0; n < 10; ++n) frame(2, false);
  for (int n = 0; n < 20; ++n) frame(2, true);  // 40 packets; the window holds about 13
  for (int n = 0; n < 10; ++n) frame(2, false);
  std::vector<int> ids;
  for (const auto& p : received) ids.push_back((p[0] << 8) | p[1]);
  for (size_t i = 0; i < ids.size(); ++i) {
    ASSERT_EQ(received[i], sent[ids[i]]);
    if (i) {
      ASSERT_GT(ids[i], ids[i - 1]);
    }
  }
  const u32 missing = u32(sent.size() - received.size());
  EXPECT_GT(missing, 0u);
  EXPECT_EQ(b->st.skipped, missing);
}

}  // namespace
