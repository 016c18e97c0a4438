// Fuzzes the replay of an input recording: the bytes are a replay file,
// played over frames from the first to the last frame number. The replay
// logs its end on every run: pass -close_fd_mask=2 to keep the output short.
#include "core/recording.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const u32 frames[] = {1, 2, 3, 10, 300, 65536, 4000000000u, 0xFFFFFFFEu, 0xFFFFFFFFu};
  rec_reset();
  rec_replay_mem(data, size);
  for (u32 f : frames) {
    if (!rec_replaying()) break;
    rec_frame(f, 0);
  }
  rec_reset();
  return 0;
}
