// Voice chat with SDL's capture device: a machine without one goes on
// listen-only; with SDL's dummy driver (which records silence at 48 kHz) the
// samples reach the encoder through the capture callback and the DSP front
// end, and the device closes when voice stops.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "online/voice_chat.h"

namespace {

TEST(VoiceDevice, MissingMicrophoneThenTheDummyDevice) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  ::testing::internal::CaptureStderr();
  vdl_voice_init();
  vdl_voice_set_active(true);
  std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("[VOICE] no microphone: "), std::string::npos) << log;
  voice_status st;
  vdl_voice_get_status(&st);
  EXPECT_EQ(st.active, 1);
  EXPECT_EQ(st.microphone, 0);
  EXPECT_EQ(st.no_microphone, 1);
  vdl_voice_set_active(false);

  // A later activation tries again.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ::testing::internal::CaptureStderr();
  vdl_voice_set_active(true);
  log = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(log, "[VOICE] microphone on\n");
  vdl_voice_get_status(&st);
  EXPECT_EQ(st.microphone, 1);
  EXPECT_EQ(st.no_microphone, 0);

  // Push-to-talk held: every chunk the device delivers is queued, silence too.
  // The device's thread delivers them in its own time: the test waits for
  // three, a minute's bound only ending a run whose chunks never come.
  vdl_voice_set_push_to_talk(true);
  vdl_voice_talk_key(true);
  int chunks = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (chunks < 3 && std::chrono::steady_clock::now() < end) {
    SDL_Delay(10);
    vdl_voice_tick();
    u8 block[1012];
    const int n = vdl_voice_pack(block, sizeof block);
    if (n > 8) chunks += block[7];
  }
  EXPECT_GE(chunks, 3);
  vdl_voice_set_active(false);
  vdl_voice_get_status(&st);
  EXPECT_EQ(st.microphone, 0);
  EXPECT_EQ(st.active, 0);
}

}  // namespace
