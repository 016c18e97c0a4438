// What the cabinet-link tests share: link packets built by the rules of the
// packet layer, and their placement in link RAM's receive area and ring.
#pragma once
#include <vector>

#include "guest/cabinet_link/cabinet_link.h"
#include "guest/testing/routine_test.h"

// The bytes of a link packet: marker, sequence, type, field byte, frame,
// checksum and the byte count.
inline std::vector<u8> link_packet(u16 seq, u8 type, u8 field, const std::vector<u8>& frame) {
  std::vector<u8> p;
  p.reserve(frame.size() + 8);
  for (u8 b : {u8(0x5A), u8(seq >> 8), u8(seq), type, field}) p.push_back(b);
  for (u8 b : frame) p.push_back(b);
  u32 sum = 0;
  for (size_t i = 1; i < p.size(); ++i) sum += p[i];
  p.push_back(u8(0u - sum));
  const u32 n = u32(p.size()) + 2;
  p.push_back(u8(n >> 8));
  p.push_back(u8(n));
  return p;
}

class LinkTest : public GuestRoutineTest {
 protected:
  // A packet's words in the receive area from word `start` (wrapping), the
  // last with the end mark. Returns the index of the last word.
  u32 place(u32 start, const std::vector<u8>& bytes, bool mark = true) {
    u32 j = start;
    for (size_t i = 0; i < bytes.size(); ++i, j = (j + 1) & 0x0FFFu) {
      const bool last = i + 1 == bytes.size();
      poke16(cabinet_link::rx_word(j), u16(bytes[i] | (last && mark ? cabinet_link::kEndMark : 0)));
    }
    return (j - 1) & 0x0FFFu;
  }
  // Ring slot k as the driver leaves it.
  void slot(u32 k, u16 count, u16 start, u16 back = 0) {
    poke16(cabinet_link::ring_slot(k), count);
    poke16(cabinet_link::ring_slot(k) + 2, start);
    poke16(cabinet_link::ring_slot(k) + 4, back);
  }
  // The words of transmit buffer b as bytes (count words first).
  std::vector<u16> tx_words(u32 b, u32 n) {
    std::vector<u16> v;
    for (u32 i = 0; i < n; ++i) v.push_back(peek16(cabinet_link::link_word(b + i)));
    return v;
  }
};
