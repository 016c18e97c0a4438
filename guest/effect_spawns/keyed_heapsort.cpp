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

// a0 = number of entries, a1 = the first entry. The split of the 80 words
// between the steps is an estimate: four of the frame and the count's test,
// six of the bounds; in a pass of the outer loop two of the phase's test,
// nine of the heap's building step with its jump, fourteen of the extraction
// step with the test of its end, six of the last store with its jump to the
// return, two of the sift's start, two of the jump to its loop's test; in a
// pass of the sift three of the loop's test, three of the right child's
// test, five of its compare and one of its choice, five of the sifted key's
// compare, six of the move down, two of the stop with its jump out; eight
// of the sifted entry's store and the jump back.
GUEST_ROUTINE(8007D210, 8007D34C) {
  constexpr int kChild = 5 + 1, kMove = 6, kStop = 2, kBody = 3 + kChild + 5 + kMove + kStop, kSiftPass = 3 + kBody;
  constexpr int kBuild = 9, kExtract = 14, kLast = 6, kStore = 8,
                kPass = 2 + kBuild + kExtract + kLast + 2 + 2 + kSiftPass + kStore;
  const s32 n = g::rs(g::A0);
  const u32 list = g::r(g::A1);
  g::frame fr(8);  // the entry being sifted
  const u32 tmp = g::r(g::SP);
  g::charge(4);
  if (n < 2) {
    gx::skips(6 + kPass);  // the sort
    fr.pop();
    g::ret();
    return;
  }
  s32 l = n / 2 + 1, r = n;
  g::charge(6);
  for (;;) {
    g::charge(2);
    if (l >= 2) {
      --l;
      move(tmp, entry(list, l));
      g::charge(kBuild);
      gx::skips(kExtract + kLast);  // the extraction step
    } else {
      gx::skips(kBuild);  // the heap's building step
      move(tmp, entry(list, r));
      move(entry(list, r), entry(list, 1));
      --r;
      g::charge(kExtract);
      if (r == 1) {
        move(entry(list, 1), tmp);
        g::charge(kLast);
        gx::skips(2 + 2 + kSiftPass + kStore);  // the sift
        gx::pass_end(false, 0, kPass);
        fr.pop();
        g::ret();
        return;
      }
      gx::skips(kLast);  // the last store
    }
    s32 i = l, j = 2 * l;
    g::charge(2 + 2);
    for (;;) {
      g::charge(3);
      if (j > r) {
        gx::skips(kBody);  // the sift's step
        gx::pass_end(false, 0, kSiftPass);
        break;
      }
      g::charge(3);
      if (j < r) {
        g::charge(5);
        if (key_less(entry(list, j), entry(list, j + 1))) {
          ++j;
          g::charge(1);
        } else {
          gx::skips(1);  // the right child's choice
        }
      } else {
        gx::skips(kChild);  // the right child's compare and choice
      }
      g::charge(5);
      if (key_less(tmp, entry(list, j))) {
        move(entry(list, i), entry(list, j));
        i = j;
        j = 2 * i;
        g::charge(kMove);
        gx::skips(kStop);  // the stop
        gx::loop_pass(0, kSiftPass);
      } else {
        j = r + 1;
        gx::skips(kMove);  // the move down
        g::charge(kStop);
        gx::pass_end(false, 0, kSiftPass);
        break;
      }
    }
    move(entry(list, i), tmp);
    g::charge(kStore - 2);
    gx::loop_pass(2, kPass);
  }
}
