// Voice chat without the DSP front end: the voice gate (level, push-to-talk,
// mute), the voice block written and read (lone-chunk hold, consecutive
// sequences, malformed blocks from the partner), the jitter buffer with
// forward error correction and concealment, and the mix into the output.
// The microphone is fed through the capture entry; no audio device opens.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/memory.h"
#include "online/link.h"
#include "online/link_chip.h"
#include "online/link_frame.h"
#include "online/online_clock.h"
#include "online/tests/link_fixture.h"
#include "online/voice_chat.h"

namespace {

u32 now_ms = 100000;
s64 now_t48 = 0;

struct Block {
  int size = 0;
  int count = 0;
  u16 first = 0;
  u8 talking = 0;
  std::vector<std::vector<u8>> chunks;
};

Block parse(const u8* b, int size) {
  Block k;
  k.size = size;
  if (size < 8) return k;
  k.talking = b[4];
  k.first = u16(b[5] | (b[6] << 8));
  k.count = b[7];
  int p = 8;
  for (int i = 0; i < k.count; ++i) {
    k.chunks.emplace_back(b + p + 1, b + p + 1 + b[p]);
    p += 1 + b[p];
  }
  EXPECT_EQ(p, size);
  EXPECT_EQ(b[2] | (b[3] << 8), size - 4);
  return k;
}

std::vector<u8> block_bytes(u16 first, const std::vector<std::vector<u8>>& chunks, int count = -1) {
  std::vector<u8> b = {'V', 'C', 0, 0, 1, u8(first), u8(first >> 8), u8(count < 0 ? chunks.size() : count)};
  for (const auto& c : chunks) {
    b.push_back(u8(c.size()));
    b.insert(b.end(), c.begin(), c.end());
  }
  const size_t r = b.size() - 4;
  b[2] = u8(r);
  b[3] = u8(r >> 8);
  return b;
}

std::vector<s16> tone(double rms, double hz = 220.0, int n = VOICE_CHUNK) {
  static double phase = 0;
  std::vector<s16> s(static_cast<size_t>(n));
  for (auto& v : s) {
    v = s16(std::lround(rms * std::sqrt(2.0) * std::sin(phase)));
    phase += 2 * M_PI * hz / 48000.0;
  }
  return s;
}

class VoiceChat : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("VDL_VOICE_DSP", "0", 1);
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);  // no capture thread in these tests
    online_clock_override(&now_ms, &now_t48);
    ::testing::internal::CaptureStderr();
    vdl_voice_init();
    init_log = ::testing::internal::GetCapturedStderr();
  }
  void SetUp() override {
    now_ms += 10000;  // whatever the partner sent before is long past
    vdl_voice_set_active(false);
    vdl_voice_set_enabled(true);
    vdl_voice_set_muted(false);
    vdl_voice_set_push_to_talk(false);
    vdl_voice_set_volume(100);
    vdl_voice_tick();  // inactive: the capture ring is emptied
    ::testing::internal::CaptureStderr();
    vdl_voice_set_active(true);
    active_log = ::testing::internal::GetCapturedStderr();
  }
  // One 20 ms chunk through the microphone, encoded by a tick.
  void chunk(const std::vector<s16>& s) {
    vdl_voice_capture(s.data(), int(s.size()));
    vdl_voice_tick();
    now_ms += 20;
  }
  Block pack(int room = 1012) {
    u8 buf[1100];
    const int n = vdl_voice_pack(buf, room);
    return parse(buf, n);
  }
  // Every chunk sent from now on, packed once per chunk.
  int chunks_sent(const std::vector<std::vector<s16>>& input) {
    int total = 0;
    for (const auto& s : input) {
      chunk(s);
      total += pack().count;
    }
    now_ms += 30;
    total += pack().count;
    return total;
  }
  static std::string init_log;
  std::string active_log;
};
std::string VoiceChat::init_log;

TEST_F(VoiceChat, StartLineAndMissingMicrophone) {
  EXPECT_NE(init_log.find("[VOICE] ready (Opus "), std::string::npos) << init_log;
  EXPECT_NE(init_log.find("; echo cancellation and noise suppression off)\n"), std::string::npos) << init_log;
  EXPECT_EQ(active_log.rfind("[VOICE] no microphone: ", 0), 0u) << active_log;
  voice_status st;
  vdl_voice_get_status(&st);
  EXPECT_EQ(st.active, 1);
  EXPECT_EQ(st.no_microphone, 1);
  EXPECT_EQ(st.microphone, 0);
}

TEST_F(VoiceChat, GateOpensAboveTheThresholdAndHoldsNineteenChunks) {
  std::vector<std::vector<s16>> in;
  for (int i = 0; i < 5; ++i) in.push_back(tone(250));  // at most 260: closed
  in.push_back(tone(400));
  for (int i = 0; i < 30; ++i) in.push_back(tone(100));
  EXPECT_EQ(chunks_sent(in), 20);
}

TEST_F(VoiceChat, PartnerHeardRaisesTheThreshold) {
  // A chunk from the partner arrives; for 300 ms the threshold is 1,040.
  const std::vector<u8> b = block_bytes(40, {{0xF8, 0xFF, 0xFE}});
  vdl_voice_unpack(b.data(), int(b.size()));
  std::vector<std::vector<s16>> in = {tone(1000), tone(1000)};
  EXPECT_EQ(chunks_sent(in), 0);
  in = {tone(1100)};
  EXPECT_GE(chunks_sent(in), 1);
}

TEST_F(VoiceChat, PushToTalkSendsWhileMutedAndNineChunksAfterRelease) {
  vdl_voice_set_push_to_talk(true);
  vdl_voice_set_muted(true);
  vdl_voice_talk_key(true);
  std::vector<std::vector<s16>> in(3, tone(0));
  EXPECT_EQ(chunks_sent(in), 3);  // silence too while the key is held
  vdl_voice_talk_key(false);
  in.assign(15, tone(5000));
  EXPECT_EQ(chunks_sent(in), 9);
  vdl_voice_set_push_to_talk(false);  // muted again without push-to-talk
  in.assign(5, tone(5000));
  EXPECT_EQ(chunks_sent(in), 0);
}

TEST_F(VoiceChat, LoneChunkWaitsUpToThirtyMilliseconds) {
  chunk(tone(3000));
  EXPECT_EQ(vdl_voice_wanted_bytes(), 8);
  EXPECT_EQ(pack().count, 0);
  now_ms += 9;  // 29 ms since it was queued
  EXPECT_EQ(pack().count, 0);
  now_ms += 1;
  const int want = vdl_voice_wanted_bytes();
  const Block k = pack();
  EXPECT_EQ(k.count, 1);
  EXPECT_EQ(k.size, want);
  EXPECT_EQ(k.talking, 1);
}

TEST_F(VoiceChat, GapInTheSequenceSplitsTheBlocks) {
  chunk(tone(3000));
  vdl_voice_set_muted(true);
  chunk(tone(3000));  // encoded, numbered, not queued
  vdl_voice_set_muted(false);
  chunk(tone(3000));
  const Block a = pack();
  ASSERT_EQ(a.count, 1);
  EXPECT_EQ(pack().count, 0);  // now a lone chunk: held back
  now_ms += 30;
  const Block b = pack();
  ASSERT_EQ(b.count, 1);
  EXPECT_EQ(b.first, u16(a.first + 2));
}

TEST_F(VoiceChat, BlockTakesAtMostFourChunksThatFitTheRoom) {
  for (int i = 0; i < 6; ++i) {
    vdl_voice_capture(tone(3000).data(), VOICE_CHUNK);
  }
  vdl_voice_tick();
  u8 buf[1100];
  EXPECT_EQ(vdl_voice_pack(buf, 8), 0);  // below 9 bytes: nothing
  EXPECT_EQ(vdl_voice_pack(buf, 9), 8);  // 9: the block without a chunk
  EXPECT_EQ(buf[7], 0);
  const Block small = pack(20);  // no chunk fits in 20 bytes
  EXPECT_EQ(small.count, 0);
  const Block k = pack();
  EXPECT_EQ(k.count, 4);
  EXPECT_EQ(pack().count, 2);
  vdl_voice_set_enabled(false);
  EXPECT_EQ(vdl_voice_wanted_bytes(), 0);
  EXPECT_EQ(vdl_voice_pack(buf, 100), 0);
}

TEST_F(VoiceChat, MalformedBlocksFromThePartnerAreRefused) {
  voice_status before, after;
  vdl_voice_get_status(&before);
  struct Case {
    const char* what;
    std::vector<u8> b;
    int room;
    u32 stored;
  };
  const std::vector<u8> c3 = {0xF8, 1, 2};
  std::vector<Case> cases = {
      {"zero length ends the list", block_bytes(100, {c3, c3, {}, c3}), 0, 2},
      {"chunk longer than a slot", block_bytes(110, {c3, std::vector<u8>(200, 9)}), 0, 1},
      {"chunk of a whole slot", block_bytes(112, {c3, std::vector<u8>(160, 9)}), 0, 2},
      {"chunk one byte over a slot", block_bytes(114, {c3, std::vector<u8>(161, 9)}), 0, 1},
      {"count above the chunks", block_bytes(120, {c3}, 9), 0, 1},
      {"too short for its header", {'V', 'C', 3, 0, 0, 0, 0, 1}, 0, 0},
      {"size past the room", block_bytes(130, {c3}), -1, 0},
      {"not a voice block", {'V', 'X', 8, 0, 0, 0, 0, 1, 3, 1, 2, 3}, 0, 0},
  };
  // A length byte that runs past the block's own size (the bytes after it
  // are there, but belong to no block).
  std::vector<u8> past = block_bytes(140, {c3});
  past[8] = 255;
  cases.push_back({"length past the block", past, 0, 0});
  cases.push_back({"room below 8", block_bytes(150, {c3}), -100, 0});
  u32 total = 0;
  for (Case& k : cases) {
    vdl_voice_get_status(&before);
    std::vector<u8> buf = k.b;
    buf.resize(buf.size() + 300, 0xAB);
    const int room = k.room == -100 ? 7 : int(k.b.size()) + k.room;
    vdl_voice_unpack(buf.data(), room);
    vdl_voice_get_status(&after);
    EXPECT_EQ(after.received - before.received, k.stored) << k.what;
    total += k.stored;
  }
  EXPECT_EQ(total, 7u);
}

// The smallest block the partner can send: 8 bytes, no chunk, read in a room
// of exactly 8; a room of 7, or a length field that reaches one byte past
// the room, is not a block.
TEST_F(VoiceChat, ABlockOfEightBytesFillsTheRoomExactly) {
  const std::vector<u8> empty = block_bytes(160, {});
  ASSERT_EQ(empty.size(), 8u);
  struct Case {
    int room;
    int length;
    bool heard;
  };
  for (const Case& k : {Case{7, 4, false}, Case{8, 5, false}, Case{8, 4, true}}) {
    now_ms += 10000;  // whatever came before is long past
    voice_status st;
    vdl_voice_get_status(&st);
    ASSERT_EQ(st.partner_has_voice, 0);
    std::vector<u8> buf = empty;
    buf[2] = u8(k.length);
    buf.resize(64, 0);
    vdl_voice_unpack(buf.data(), k.room);
    vdl_voice_get_status(&st);
    EXPECT_EQ(st.partner_has_voice, k.heard ? 1 : 0) << k.room << " " << k.length;
  }
}

// Loopback: this machine's own chunks are handed back as the partner's.
class VoiceLoop : public VoiceChat {
 protected:
  std::vector<std::vector<u8>> encode(int n) {
    std::vector<std::vector<u8>> out;
    for (int i = 0; i < n; ++i) {
      chunk(tone(3000, 300));
      now_ms += 30;
      const Block k = pack();
      if (k.count) first_seq = k.first - u16(out.size());
      for (auto& c : k.chunks) out.push_back(c);
    }
    return out;
  }
  u16 first_seq = 0;
};

TEST_F(VoiceLoop, MissingChunkIsRebuiltFromTheNextOnesCorrection) {
  const auto chunks = encode(12);
  ASSERT_EQ(chunks.size(), 12u);
  voice_status before, after;
  vdl_voice_get_status(&before);
  // Chunks 0-2, 4-6 and 9-11 arrive; 3 comes from 4's correction data, 7 is
  // concealed and 8 comes from 9's.
  for (int i : {0, 1, 2, 4, 5, 6, 9, 10, 11}) {
    const auto b = block_bytes(u16(first_seq + i), {chunks[size_t(i)]});
    vdl_voice_unpack(b.data(), int(b.size()));
  }
  for (int i = 0; i < 8; ++i) {
    vdl_voice_tick();
    for (int j = 0; j < 3000; ++j) vdl_voice_mix();  // drain the playback ring
  }
  vdl_voice_get_status(&after);
  EXPECT_EQ(after.received - before.received, 9u);
  EXPECT_EQ(after.concealed - before.concealed, 3u);
  EXPECT_GT(after.partner_level, 500);
  EXPECT_EQ(after.partner_talking, 1);
  EXPECT_EQ(after.partner_has_voice, 1);
  now_ms += 300;
  vdl_voice_get_status(&after);
  EXPECT_EQ(after.partner_talking, 0);
  EXPECT_EQ(after.partner_level, 0);
  EXPECT_EQ(after.partner_has_voice, 1);
  now_ms += 2700;
  vdl_voice_get_status(&after);
  EXPECT_EQ(after.partner_has_voice, 0);
}

TEST_F(VoiceLoop, MixConsumesTheRingAtTheOutputRateAndScalesByVolume) {
  const auto chunks = encode(8);
  ASSERT_EQ(chunks.size(), 8u);
  EXPECT_EQ(vdl_voice_mix(), 0);  // nothing decoded yet
  const auto b = block_bytes(first_seq, chunks);
  vdl_voice_unpack(b.data(), int(b.size()));
  vdl_voice_tick();  // decodes until more than 2,879 samples wait: 3 chunks
  // 5,000 output samples consume 5,000 x 35,665 / 65,536 = 2,721 ring samples;
  // the 2,880 decoded ones then still last, the next 1,000 calls do not all.
  // Volumes in turn 100, 200, 250 and -10: the last two are kept as 200
  // and 0; at 200 every result is twice a sample, so even.
  const int volumes[4] = {100, 200, 250, -10};
  double sum[4] = {};
  int odd = 0, below_zero_volume = 0;
  for (int i = 0; i < 5000; ++i) {
    vdl_voice_set_volume(volumes[i % 4]);
    const int v = vdl_voice_mix();
    sum[i % 4] += std::abs(v);
    if (i % 4 == 1 || i % 4 == 2) odd += v % 2 != 0;
    if (i % 4 == 3) below_zero_volume += v != 0;
  }
  EXPECT_NEAR(sum[1] / sum[0], 2.0, 0.1);
  EXPECT_NEAR(sum[2] / sum[0], 2.0, 0.1);
  EXPECT_EQ(odd, 0);
  EXPECT_EQ(below_zero_volume, 0);
  vdl_voice_set_volume(100);
  int zeros = 0;
  for (int i = 0; i < 1000; ++i) zeros += vdl_voice_mix() == 0;
  EXPECT_GT(zeros, 500);
  EXPECT_LT(zeros, 1000 - 250);  // about 290 calls still had samples
  vdl_voice_set_active(false);
  EXPECT_EQ(vdl_voice_mix(), 0);
}

TEST_F(VoiceLoop, PlaybackStopsAfterQuietAndRestartsAtTheNextChunk) {
  const auto chunks = encode(4);
  auto b = block_bytes(first_seq, {chunks[0]});
  vdl_voice_unpack(b.data(), int(b.size()));
  vdl_voice_tick();
  voice_status before, after;
  vdl_voice_get_status(&before);
  now_ms += 251;
  vdl_voice_tick();                                  // nothing ahead and 251 ms quiet: playback stops
  b = block_bytes(u16(first_seq + 3), {chunks[3]});  // the next start is this chunk
  vdl_voice_unpack(b.data(), int(b.size()));
  vdl_voice_tick();
  vdl_voice_get_status(&after);
  EXPECT_EQ(after.concealed, before.concealed);  // 1 and 2 are not concealed
}

TEST_F(VoiceLoop, PlaybackGoesOnAfterMoreThanSixChunksLost) {
  const auto chunks = encode(14);
  ASSERT_EQ(chunks.size(), 14u);
  voice_status before, after;
  vdl_voice_get_status(&before);
  // Chunk 0 arrives, 1-9 are lost, 10-13 arrive while the partner talks on.
  auto b = block_bytes(first_seq, {chunks[0]});
  vdl_voice_unpack(b.data(), int(b.size()));
  int heard = 0;
  for (int i = 0; i < 8; ++i) {
    if (i >= 1 && i <= 4) {
      b = block_bytes(u16(first_seq + 9 + i), {chunks[size_t(9 + i)]});
      vdl_voice_unpack(b.data(), int(b.size()));
    }
    vdl_voice_tick();
    for (int j = 0; j < 1764; ++j) heard += vdl_voice_mix() != 0;  // 20 ms of output
    now_ms += 20;
  }
  vdl_voice_get_status(&after);
  EXPECT_EQ(after.concealed, before.concealed);  // the gap is skipped, not concealed
  EXPECT_GT(heard, 4 * 1764);                    // chunks 10-13 were played too
}

TEST_F(VoiceLoop, LinkFrameGivesPacketsPriorityOverVoice) {
  link_chip* c = vdl_link_chip();
  lc_init(c, vdl_vram_ptr(0x06200000u), true);
  link_side_reset();
  ::testing::internal::CaptureStderr();
  vdl_link_set_enabled(true);
  ::testing::internal::GetCapturedStderr();
  for (int i = 0; i < 2; ++i) chunk(tone(3000));
  const int w = vdl_voice_wanted_bytes();
  ASSERT_GT(w, 8);
  // The newest packet takes the whole area: no voice block.
  guest_send(c, c->ram, packet_words(std::vector<u8>(size_t(1012 - 5 - w + 1), 1)));
  u8 f[LINK_FRAME];
  ASSERT_EQ(frame_out(f), 1);
  EXPECT_EQ(f[0], 1);
  EXPECT_EQ(f[1 + 4 + (1012 - 5 - w + 1)], 0);  // no "VC" after it
  EXPECT_EQ(vdl_voice_wanted_bytes(), w);       // the chunks still wait
  // One byte less and the voice block follows the packet.
  guest_send(c, c->ram, packet_words(std::vector<u8>(size_t(1012 - 5 - w), 2)));
  ASSERT_EQ(frame_out(f), 1);
  const int e = 1 + 4 + (1012 - 5 - w);
  EXPECT_EQ(f[e], 'V');
  EXPECT_EQ(f[e + 1], 'C');
  EXPECT_EQ(f[e + 7], 2);
  EXPECT_EQ(e + w, 1012);
  // The partner's side reads the same frame back: packet and voice.
  voice_status before, after;
  vdl_voice_get_status(&before);
  frame_in(0, f, 0);
  vdl_voice_get_status(&after);
  EXPECT_EQ(after.received - before.received, 2u);
  vdl_link_set_enabled(false);
}

}  // namespace
