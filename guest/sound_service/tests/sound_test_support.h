// Helpers shared by the sound service's tests: request entries laid out in
// guest memory, sound records and kinds in the program's data.
#pragma once
#include "guest/sound_service/sound_service.h"
#include "guest/testing/routine_test.h"

namespace sound_test {
using namespace sound_service;

inline void entry(u32 i, s16 state, s16 code, s16 channel = 0, u32 owner = 0) {
  const u32 e = request(i);
  g::wr16(e + RQ_STATE, u16(state));
  g::wr16(e + RQ_CODE, u16(code));
  g::wr16(e + RQ_CHANNEL, u16(channel));
  g::wr32(e + RQ_OWNER, owner);
}
inline s16 state_of(u32 i) { return g::rds16(request(i) + RQ_STATE); }
inline void record(s32 code, s16 channel, u16 sound, u16 value, s16 kind, s16 limit = 0) {
  const u32 r = sound_record(code);
  g::wr16(r + SR_CHANNEL, u16(channel));
  g::wr16(r + SR_SOUND, sound);
  g::wr16(r + SR_VALUE, value);
  g::wr16(r + SR_KIND, u16(kind));
  g::wr16(r + SR_LIMIT, u16(limit));
}
}  // namespace sound_test
