// The per-frame handlers of the moving drawn shots: each frame a shot
// counts its life down, moves by its velocity plus its drift, spins and is
// drawn once its hide count has run out; at the end of its life the test
// routine it names decides whether it lives on, ends with the impact effect,
// with a sound, or silently. While the game is paused shots are only drawn.
#include "guest/shots/shots.h"

using namespace shots;

namespace {

enum ending { END_SOUND, END_SILENT };

struct member {
  ending no_test;     // no test routine named
  u16 new_life;       // after answer 0
  bool answer44;      // answer 44 ends silently
  bool answers;       // other answers: impact effect or end sound (else silent)
  bool spin, frames;  // +148 turns; the model steps through its frames
  // Step addresses: pause, hide, life, end, test, answer, zero, other, sound,
  // motion, frame, draw test, matrix, draw, return.
  u32 pc[15];
  u32 test_site, impact_site, pick_site, request_site, draw_site;
};

constexpr member kSpinning = {
    END_SOUND,
    30,
    true,
    true,
    true,
    false,
    {0x80076CB8u, 0x80076CC4u, 0x80076CD0u, 0x80076CE8u, 0x80076D08u, 0x80076D40u, 0x80076D8Cu, 0x80076D54u,
     0x80076DA8u, 0x80076DE0u, 0, 0x80076EACu, 0x80076EBCu, 0x80076FE8u, 0x80076FFCu},
    0x80076D38u,
    0x80076D7Cu,
    0x80076DB8u,
    0x80076DD0u,
    0x80076FF4u};
constexpr member kAnimated = {
    END_SILENT,
    30,
    false,
    true,
    true,
    true,
    {0x80077594u, 0x800775A0u, 0x800775ACu, 0x800775C4u, 0x800775E4u, 0x8007761Cu, 0x80077690u, 0x80077628u,
     0x80077648u, 0x800776ACu, 0x80077778u, 0x8007779Cu, 0x800777ACu, 0x800778E0u, 0x800778F4u},
    0x80077614u,
    0x80077680u,
    0x80077658u,
    0x80077670u,
    0x800778ECu};
constexpr member kPlain = {END_SILENT,
                           240,
                           false,
                           false,
                           false,
                           false,
                           {0x8007824Cu, 0x80078258u, 0x80078264u, 0x8007827Cu, 0x8007829Cu, 0x800782D4u, 0x800782DCu,
                            0, 0, 0x800782F8u, 0, 0x800783B8u, 0x800783C8u, 0x800784F4u, 0x80078508u},
                           0x800782CCu,
                           0,
                           0,
                           0,
                           0x80078500u};

enum {
  P_PAUSE,
  P_HIDE,
  P_LIFE,
  P_END,
  P_TEST,
  P_ANSWER,
  P_ZERO,
  P_OTHER,
  P_SOUND,
  P_MOTION,
  P_FRAME,
  P_DRAWTEST,
  P_MATRIX,
  P_DRAW,
  P_RETURN
};

// The rotation matrix of the shot's three angles (Rz.Rx.Ry, the two
// products of an element added before their one shift), at `dest`: 75
// instructions, among them the 15 products, each a MULT of 4 cycles.
void angle_matrix(u32 rec, u32 dest) {
  const s32 x = g::rds16(rec + FLIGHT_ANGLES), y = g::rds16(rec + FLIGHT_HEADING), z = g::rds16(rec + FLIGHT_SPIN);
  const s32 sx = sine(x), cx = cosine(x), sy = sine(y), cy = cosine(y), sz = sine(z), cz = cosine(z);
  const s32 p = sra14(mul(sx, sz)), q = sra14(mul(sx, cz));
  auto sum = [](s32 a, s32 b) { return sra14(s32(u32(a) + u32(b))); };
  auto dif = [](s32 a, s32 b) { return sra14(s32(u32(a) - u32(b))); };
  const s32 m[9] = {sum(mul(cy, cz), mul(p, sy)), sra14(mul(cx, sz)),    dif(mul(p, cy), mul(sy, cz)),
                    dif(mul(q, sy), mul(cy, sz)), sra14(mul(cx, cz)),    sum(mul(sy, sz), mul(q, cy)),
                    sra14(mul(cx, sy)),           s32(u32(0) - u32(sx)), sra14(mul(cx, cy))};
  for (u32 k = 0; k < 9; ++k) g::wr16(dest + 2 * k, u16(m[k]));
  gx::host_multiplies(15);
  g::charge(75 + 3 * 15);
}

// The words from step a to step b (their addresses in the member's table).
int words_between(const member& m, int a, int b) { return gx::words(m.pc[a], (m.pc[b]) - 4); }

// The words of the steps a path leaves out follow from the addresses where
// they begin: the pause test branches to the draw test, a living shot
// branches from its life counter to the motion, and every end returns
// through the shared return.
void run(const member& m) {
  const u32 rec = g::r(g::A0);
  gx::frame fr(88, 84);
  fr.keep(g::S0, 80);
  g::charge(3);  // the frame and the record's move
  auto done = [&] {
    g::pc(m.pc[P_RETURN]);
    fr.restore(g::S0, 80);
    g::charge(3);
    fr.pop();
    g::ret();
  };
  g::pc(m.pc[P_PAUSE]);
  g::charge(3);
  if (g::rds16(kPause) != 0) gx::skips(words_between(m, P_HIDE, P_DRAWTEST));  // the frame's steps
  if (g::rds16(kPause) == 0) {
    g::pc(m.pc[P_HIDE]);
    g::wr16(rec + FLIGHT_DRAW_DELAY, u16(g::rd16(rec + FLIGHT_DRAW_DELAY) - 1));
    g::charge(words_between(m, P_HIDE, P_LIFE));
    g::pc(m.pc[P_LIFE]);
    const s16 life = s16(g::rd16(rec + FLIGHT_FRAMES) - 1);
    g::wr16(rec + FLIGHT_FRAMES, u16(life));
    g::charge(words_between(m, P_LIFE, P_END));
    if (life >= 0) gx::skips(words_between(m, P_END, P_MOTION));  // the end of life
    if (life < 0) {
      g::pc(m.pc[P_END]);
      g::wr16(rec + object_pool::REC_FLAGS, u16(g::rd16(rec + object_pool::REC_FLAGS) | kFlagRelease));
      const u32 test = g::rd32(rec + FLIGHT_ARRIVAL);
      g::charge(8);
      if (test + 1u < 2u) {
        if (m.no_test == END_SILENT) {
          gx::skips(words_between(m, P_TEST, P_RETURN));  // the test and the answers
          return done();
        }
        gx::skips(words_between(m, P_TEST, P_SOUND));  // the test and the answers
      } else {
        g::pc(m.pc[P_TEST]);
        for (u32 k = 0; k < 3; ++k)
          g::wr32(rec + FLIGHT_ARRIVAL_VEL + 4 * k, u32(fs::trunc(g::rdf(rec + FLIGHT_VEL + 4 * k))));
        g::wr32(rec + FLIGHT_ARRIVAL_KIND, u32(s32(g::rds16(rec + object_pool::REC_KIND))));
        g::r(g::A0, rec + FLIGHT_ARRIVAL_BLOCK);
        g::charge(12);
        g::pc(m.test_site);
        if (!g::call_ptr(test)) return;
        const u32 answer = g::r(g::V0);
        g::pc(m.pc[P_ANSWER]);
        g::charge(2);
        if (answer == 0) {
          // Its test is the answer step's first two words: the rest of the
          // step and the other answers' blocks up to its stores are passed
          // over (none where the stores follow the test); then the stores
          // and the jump to the return, 7 words, and the steps after them.
          gx::skips(gx::words(m.pc[P_ANSWER] + 8, (m.pc[P_ZERO]) - 4));
          g::pc(m.pc[P_ZERO]);
          g::wr16(rec + object_pool::REC_FLAGS, u16(g::rd16(rec + object_pool::REC_FLAGS) & 0x7FFFu));
          g::wr16(rec + FLIGHT_FRAMES, m.new_life);
          g::wr32(rec + FLIGHT_ARRIVAL, 0);
          g::charge(7);
          gx::skips(gx::words(m.pc[P_ZERO] + 28, (m.pc[P_RETURN]) - 4));  // the steps after the stores
          return done();
        }
        // The rest of the answer step: answer 44's test where there is one.
        if (m.answers) g::charge(gx::words(m.pc[P_ANSWER] + 8, (m.pc[P_OTHER]) - 4));
        if (m.answer44 && answer == 44) {
          gx::skips(words_between(m, P_OTHER, P_RETURN));  // the other answers, the motion and the draw
          return done();
        }
        if (!m.answers) {
          gx::skips(words_between(m, P_ZERO, P_RETURN));  // answer 0's stores, the motion and the draw
          return done();
        }
        // The other answers: the test routine's word compared (5 words, the
        // impact's a0 in its branch's delay slot), answer 2's test (3); the
        // impact's call (its pair with a1 in the delay slot, the jump to the
        // return) at its call's site; where the end sound lies after answer
        // 0's stores, a jump to it after answer 2's test.
        g::pc(m.pc[P_OTHER]);
        g::charge(5);
        if (g::rd32(rec + FLIGHT_ARRIVAL) != kShotAtLocal) {
          gx::skips(
              gx::words(m.pc[P_OTHER] + 20, m.impact_site - 4));  // answer 2's test and what lies before the impact
          g::r(g::A0, rec);
          g::r(g::A1, 0xFFFFFFFFu);
          if (!g::call(kImpact, m.impact_site)) return;
          g::charge(2);
          gx::skips(gx::words(m.impact_site + 16, (m.pc[P_RETURN]) - 4));  // the steps after the impact
          return done();
        }
        g::charge(3);
        if (answer == 2) {
          gx::skips(gx::words(m.pc[P_OTHER] + 32, (m.pc[P_RETURN]) - 4));  // the impact, the end sound and the rest
          return done();
        }
        if (m.pc[P_SOUND] > m.impact_site) {
          g::charge(2);                                              // the jump to the end sound
          gx::skips(gx::words(m.impact_site, (m.pc[P_SOUND]) - 4));  // the impact and answer 0's stores
        }
      }
      // The end sound at the shot's position, 14 words: the sound set's test
      // 4, the pick's pair (its code in the delay slot), the code's sign and
      // the request's arguments 4, the request's pair, the jump to the return.
      g::pc(m.pc[P_SOUND]);
      g::charge(4);
      if (sound_on()) {
        g::r(g::A0, 0x52);
        if (!g::call(kSoundCodePick, m.pick_site)) return;
        g::r(g::A0, u32(s32(s16(g::r(g::V0)))));
        g::r(g::A1, rec + FLIGHT_POS);
        g::r(g::A2, 0);
        g::r(g::A3, 0);
        g::charge(4);
        if (!g::call(kSoundRequest, m.request_site)) return;
        g::charge(2);
      } else {
        gx::skips(10);  // the calls and the jump: the test branches to the return
      }
      gx::skips(gx::words(m.pc[P_SOUND] + 56, (m.pc[P_RETURN]) - 4));  // the steps after the end sound
      return done();
    }
    // Motion: the drift sums, then each axis position + (velocity + drift).
    g::pc(m.pc[P_MOTION]);
    for (u32 k = 0; k < 3; ++k) {
      const u32 at = rec + FLIGHT_ARRIVAL_BLOCK + 4 * k;
      g::wr32(at, g::rd32(at) + g::rd32(g::rd32(rec + FLIGHT_DRIFT) + 4 * k));
    }
    for (u32 k = 0; k < 3; ++k) {
      const fs v = g::rdf(rec + FLIGHT_VEL + 4 * k) + fs::cvt(g::rds32(g::rd32(rec + FLIGHT_DRIFT) + 4 * k));
      g::wrf(rec + FLIGHT_FPOS + 4 * k, g::rdf(rec + FLIGHT_FPOS + 4 * k) + v);
    }
    for (u32 k = 0; k < 3; ++k) g::wr32(rec + FLIGHT_POS + 4 * k, u32(fs::trunc(g::rdf(rec + FLIGHT_FPOS + 4 * k))));
    g::charge(48);
    if (m.spin) {
      g::wr16(rec + FLIGHT_SPIN, u16(g::rd16(rec + FLIGHT_SPIN) + 1024));
      g::charge(3);
    }
    if (m.frames) {
      g::pc(m.pc[P_FRAME]);
      const s16 f = s16(g::rd16(rec + FLIGHT_MODEL_FRAME) + 1);
      g::wr16(rec + FLIGHT_MODEL_FRAME, u16(f));
      if (f >= g::rds16(rec + FLIGHT_MODEL_FRAMES)) g::wr16(rec + FLIGHT_MODEL_FRAME, 0);
      g::charge(9);
    }
  }
  g::pc(m.pc[P_DRAWTEST]);
  g::charge(4);
  if (g::rds16(rec + FLIGHT_DRAW_DELAY) > 0) {
    gx::skips(words_between(m, P_MATRIX, P_RETURN));  // the matrix and the draw
    return done();
  }
  g::wr16(rec + FLIGHT_DRAW_DELAY, 0);
  g::pc(m.pc[P_MATRIX]);
  angle_matrix(rec, fr.sp() + 16);
  u16 model = g::rd16(rec + FLIGHT_MODEL);
  if (m.frames) model = u16(model + g::rd16(rec + FLIGHT_MODEL_FRAME));
  // The model's number is loaded in the matrix's step: its words beyond the
  // matrix's 75 (the frame's addition); the draw's 5 words its moves and pair.
  g::charge(words_between(m, P_MATRIX, P_DRAW) - 75);
  g::pc(m.pc[P_DRAW]);
  if (!gx::call3(kModelPacket, m.draw_site, u32(s32(s16(model))), rec + FLIGHT_POS, fr.sp() + 16)) return;
  done();
}

}  // namespace

GUEST_ROUTINE(80076CAC, 8007700C) { run(kSpinning); }
GUEST_ROUTINE(80077588, 80077904) { run(kAnimated); }
GUEST_ROUTINE(80078240, 80078518) { run(kPlain); }
