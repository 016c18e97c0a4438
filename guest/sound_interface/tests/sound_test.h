// Fixture of the sound interface's tests: a cleared shared RAM, readers and
// writers of its big-endian halfwords, sound-code records and request
// entries written into guest memory.
#pragma once
#include <gtest/gtest.h>

#include "guest/sound_interface/sound_interface.h"
#include "guest/testing/routine_test.h"

class SoundTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    std::memset(shared_ram, 0, sizeof shared_ram);
  }
  static u16 sh(u32 off) { return u16(shared_ram[off] << 8 | shared_ram[off + 1]); }
  static void set_sh(u32 off, u16 v) {
    shared_ram[off] = u8(v >> 8);
    shared_ram[off + 1] = u8(v);
  }
  static u16 param(u32 n) { return sh(sound_interface::SH_PARAMETER + 2 * n); }
  static u16 channel(u32 n) { return sh(sound_interface::SH_CHANNEL + 2 * n); }
  void record(s16 code, s16 ch, s16 sound, s16 base, s16 kind, s16 value) {
    const u32 r = sound_interface::code_record(code);
    poke16(r + 0, u16(ch));
    poke16(r + 2, u16(sound));
    poke16(r + 4, u16(base));
    poke16(r + 6, u16(kind));
    poke16(r + 8, u16(value));
  }
  void entry(int i, s16 state, s16 code, s16 ch = 0) {
    const u32 e = sound_interface::request(i);
    poke16(e + sound_interface::RQ_STATE, u16(state));
    poke16(e + sound_interface::RQ_CODE, u16(code));
    poke16(e + sound_interface::RQ_CHANNEL, u16(ch));
  }
  // The arguments of every call of one routine.
  std::vector<std::vector<u32>> args_of(u32 addr, int n = 2) const {
    std::vector<std::vector<u32>> v;
    for (const auto& c : calls_of(addr)) v.push_back(std::vector<u32>(c.a, c.a + n));
    return v;
  }
};
