// The state words a gated part is run with for its own two-bit field of
// the module state word: each of the field's bits alone (the part is
// released), every other bit set and a clear word (it runs). The four
// fields of the groups' parts, group 0 first.
#pragma once
#include <array>

#include "core/types.h"

namespace state_gated_test {

struct field_word {
  u32 word;
  bool released;
};

inline std::array<field_word, 4> own_field_words(u32 mask) {
  const u32 low = mask & (mask >> 1), high = mask & ~low;
  return {{{low, true}, {high, true}, {~mask, false}, {0, false}}};
}

inline constexpr u32 kGroupFields[4] = {0x0C000000u, 0x03000000u, 0x00C00000u, 0x00300000u};

}  // namespace state_gated_test
