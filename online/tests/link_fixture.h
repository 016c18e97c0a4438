// Helpers for tests of the link chip: a chip with its own link RAM, writing
// packets as the guest's link driver does, and reading delivered ones back.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "online/link_chip.h"

// A chip record with its own 16 KB link RAM (no board interrupt).
struct test_chip {
  std::unique_ptr<link_chip> chip = std::make_unique<link_chip>();
  std::vector<u8> ram = std::vector<u8>(2 * LINK_RAM_WORDS);
  u16 rx_seen = 0;  // receive pointer of the last packet read back

  test_chip() { lc_init(chip.get(), ram.data(), false); }
  link_chip* operator->() { return chip.get(); }
  link_chip* get() { return chip.get(); }
};

inline void ram_put(u8* ram, u32 index, u16 word) { be16_store(ram + 2 * (index & 0x1FFF), word); }
inline u16 ram_get(const u8* ram, u32 index) { return be16_load(ram + 2 * (index & 0x1FFF)); }

// Link words of a packet: the bytes, the last with the end mark.
inline std::vector<u16> packet_words(const std::vector<u8>& bytes) {
  std::vector<u16> w(bytes.begin(), bytes.end());
  if (!w.empty()) w.back() |= LINK_END;
  return w;
}

// The guest's transmission: words at link RAM index `at`, register 7 pointed
// there, register 5 written with at most 255 words at a time, each part
// completed by a link step.
inline void guest_send(link_chip* c, u8* ram, const std::vector<u16>& words, u32 at = 0) {
  for (size_t i = 0; i < words.size(); ++i) ram_put(ram, at + u32(i), words[i]);
  lc_write(c, 7, at);
  for (size_t done = 0; done < words.size();) {
    const size_t n = words.size() - done < 255 ? words.size() - done : 255;
    lc_write(c, 5, u32(n));
    lc_step(c, LINK_STEP);
    done += n;
  }
}

// The guest's receive side: when a packet was delivered, read its words
// (from after the previous receive pointer to the current one) and acknowledge.
inline bool guest_take(link_chip* c, const u8* ram, u16* last_pointer, std::vector<u8>* bytes) {
  u32 r0 = 0;
  lc_read(c, 0, &r0);
  if (!(r0 & 2)) return false;
  const u16 end = c->reg[6] & 0x0FFF;
  bytes->clear();
  for (u16 p = *last_pointer; p != end;) {
    p = (p + 1) & 0x0FFF;
    bytes->push_back(u8(ram_get(ram, LINK_RX_HALF + p)));
  }
  *last_pointer = end;
  lc_write(c, 0, 0);
  return true;
}
