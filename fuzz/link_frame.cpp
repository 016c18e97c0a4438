// Fuzz target for what the partner machine sends: link frames (packet area,
// side block, trailer) and voice blocks. Any bytes are read without touching
// memory outside the frame or the block, the receive queue keeps its limits,
// and the received voice chunks decode without a fault.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "online/link.h"
#include "online/link_chip.h"
#include "online/link_frame.h"
#include "online/online_clock.h"
#include "online/voice_chat.h"

namespace {

u32 now_ms = 1000;
s64 now_t48 = 0;
std::vector<u8> ram(2 * LINK_RAM_WORDS);
link_chip chip;

void check_queue(const link_chip& c) {
  u32 words = 0;
  for (int i = c.rxr; i != c.rxw; i = (i + 1) % LINK_RXQ) {
    if (c.rxq[i].count < 1 || c.rxq[i].count > LINK_WORDS) std::abort();
    words += c.rxq[i].count;
  }
  if (words != c.rx_words || words > u32(LINK_WORDS)) std::abort();
}

void setup() {
  setenv("VDL_VOICE_DSP", "0", 1);
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  online_clock_override(&now_ms, &now_t48);
  lc_init(&chip, ram.data(), false);
  lc_set_enabled(&chip, true);
  lc_set_enabled(vdl_link_chip(), true);
  vdl_voice_init();
  vdl_voice_set_active(true);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  static const bool ready = (setup(), true);
  (void)ready;
  if (size < 1) return 0;
  const u8 mode = data[0];
  ++data;
  --size;

  // The frame exactly as large as the client hands it over.
  u8* frame = static_cast<u8*>(std::malloc(LINK_FRAME));
  std::memset(frame, 0, LINK_FRAME);
  std::memcpy(frame, data, size < size_t(LINK_FRAME) ? size : size_t(LINK_FRAME));

  chip.ghost = (mode & 1) != 0;  // the stand-in partner reads without queueing
  const int end = lc_unpack(&chip, frame);
  if (end != -1 && (end < 1 || end > 1016)) std::abort();
  check_queue(chip);
  lc_step(&chip, 4 * LINK_STEP);
  lc_write(&chip, 0, 0);

  vdl_side.side_pending = (mode & 2) != 0;
  frame_in(mode >> 4, frame, 0);
  check_queue(*vdl_link_chip());
  lc_step(vdl_link_chip(), 4 * LINK_STEP);
  lc_write(vdl_link_chip(), 0, 0);
  std::free(frame);

  // A voice block on its own, in a buffer exactly `room` bytes long.
  const size_t room = size < 1100 ? size : 1100;
  u8* block = static_cast<u8*>(std::malloc(room ? room : 1));
  if (room) std::memcpy(block, data, room);
  vdl_voice_unpack(block, int(room));
  std::free(block);

  now_ms += 17;
  vdl_voice_tick();
  for (int i = 0; i < 1500; ++i) vdl_voice_mix();
  return 0;
}
