// Heapsort of 8-byte entries (a single key, a value carried along) into
// ascending order of the key: the interaction pass orders the objects ahead
// of a ray by their distance along it with it.
#include "guest/effect_spawns/effect_spawns.h"

namespace {
u32 entry(u32 list, s32 k) { return list + 8u * u32(k - 1); }
void move(u32 to, u32 from) {
  g::wr32(to, g::rd32(from));
  g::wr32(to + 4, g::rd32(from + 4));
}
bool key_less(u32 a, u32 b) { return g::lt(g::rdf(a), g::rdf(b)); }
}  // namespace

// a0 = number of entries, a1 = the first entry.
GUEST_ROUTINE(8007D210, 8007D34C) {
  const s32 n = g::rs(g::A0);
  const u32 list = g::r(g::A1);
  g::frame fr(8);  // the entry being sifted
  const u32 tmp = g::r(g::SP);
  g::pc(0x8007D214u);
  g::charge(3);
  if (n < 2) {
    fr.pop();
    g::ret();
    return;
  }
  s32 l = n / 2 + 1, r = n;
  g::charge(6);
  for (;;) {
    if (l >= 2) {
      --l;
      move(tmp, entry(list, l));
      g::charge(8);
    } else {
      move(tmp, entry(list, r));
      move(entry(list, r), entry(list, 1));
      --r;
      g::charge(14);
      if (r == 1) {
        move(entry(list, 1), tmp);
        g::charge(5);
        fr.pop();
        g::ret();
        return;
      }
    }
    s32 i = l, j = 2 * l;
    g::charge(3);
    while (j <= r) {
      if (j < r && key_less(entry(list, j), entry(list, j + 1))) ++j;
      if (key_less(tmp, entry(list, j))) {
        move(entry(list, i), entry(list, j));
        i = j;
        j = 2 * i;
      } else {
        j = r + 1;
      }
      g::loop(18);
    }
    move(entry(list, i), tmp);
    g::loop(6);
  }
}
