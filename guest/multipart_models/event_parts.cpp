// Multi-part model parts that serve requests after their draw: the part's own
// event routine, and a debris piece thrown from the part's position (with a
// velocity from the root's heading, a spin, a life and a ground level) that
// is bound at once to an object or part the root names, when it qualifies.
#include "guest/multipart_models/multipart_models.h"
#include "guest/object_pool/part_routine.h"

using namespace multipart_models;

namespace {

struct event_layout {
  layout base;
  u32 events, spawn, bind;                         // guest pcs of the three added steps
  u32 event_call, alloc_call, cos_call, sin_call;  // call sites
  u32 angle_mul, angle_div;                        // singles of the throw angle
};

// ra, s3, s2, s1, s0, then f24, f22, f20; s2 = part, s3 = root, s0 = parent,
// s1 = the new debris record.
constexpr event_layout kEvents = {{120,
                                   96,
                                   {{g::S3, 92, false},
                                    {g::S2, 88, false},
                                    {g::S1, 84, false},
                                    {g::S0, 80, false},
                                    {24, 112, true},
                                    {22, 108, true},
                                    {20, 104, true}},
                                   7,
                                   16,
                                   g::S2,
                                   g::S3,
                                   g::S0,
                                   0x802C029Cu,
                                   0x80048D48u,
                                   0x80048D70u,
                                   0x80048DC0u,
                                   0x80048DF0u,
                                   0x80048E0Cu,
                                   0x80048E70u,
                                   0x80048E98u,
                                   0x80048EACu,
                                   0x80048EE0u,
                                   0x80048EF8u,
                                   0x80049070u,
                                   0x80049100u,
                                   0x800492F0u,
                                   0x80049324u,
                                   0x8004967Cu,
                                   0x800496A4u,
                                   0x80048E90u,
                                   0x80048EA4u,
                                   0x80049334u,
                                   0,
                                   0x80049344u},
                                  0x8004934Cu,
                                  0x80049378u,
                                  0x80049504u,
                                  0x8004936Cu,
                                  0x80049384u,
                                  0x8004947Cu,
                                  0x800494B4u,
                                  0x802C02A0u,
                                  0x802C02A4u};

constexpr event_layout kEventsThird = {{128,
                                        104,
                                        {{g::S3, 100, false},
                                         {g::S2, 96, false},
                                         {g::S1, 92, false},
                                         {g::S0, 88, false},
                                         {24, 120, true},
                                         {22, 116, true},
                                         {20, 112, true}},
                                        7,
                                        24,
                                        g::S2,
                                        g::S3,
                                        g::S0,
                                        0x802C02ACu,
                                        0x80049DB8u,
                                        0x80049DE0u,
                                        0x80049E30u,
                                        0x80049E60u,
                                        0x80049E7Cu,
                                        0x80049EE0u,
                                        0x80049F08u,
                                        0x80049F1Cu,
                                        0x80049F50u,
                                        0x80049F68u,
                                        0x8004A0E0u,
                                        0x8004A170u,
                                        0x8004A360u,
                                        0x8004A394u,
                                        0x8004A71Cu,
                                        0x8004A744u,
                                        0x80049F00u,
                                        0x80049F14u,
                                        0x8004A3A4u,
                                        0x8004A3D0u,
                                        0x8004A3E4u},
                                       0x8004A3ECu,
                                       0x8004A418u,
                                       0x8004A5A4u,
                                       0x8004A40Cu,
                                       0x8004A424u,
                                       0x8004A51Cu,
                                       0x8004A554u,
                                       0x802C02B0u,
                                       0x802C02B4u};

constexpr s16 kDebrisLife = 90;
constexpr u16 kDebrisPitch = 0xC000;  // -16384: a quarter turn about x

FS_SEQUENCED(throw_angle);
// The throw angle from the root's heading: (heading * A) / B.
fr throw_angle(u32 root, fs a, fs b) { return (fs::cvt(g::rds16(root + OBJ_WORLD_ANGLE_Y)) * a) / b; }

// The event call: bit 0x0001 of the requests is cleared, then the part's
// event routine runs (when it has one). Returns the requests as they stand
// afterwards.
bool event_call(const event_layout& E, u32 part, u32& e) {
  // The step's words are the part routine's and the read again after it;
  // the part routine declares what each of its ways leaves out, and the way
  // without a request leaves out the read again too.
  const object_pool::part_routine_flow rf = object_pool::part_routine(part, {.read_pc = E.events,
                                                                             .test_charge = 4,
                                                                             .idle_charge = 0,
                                                                             .taken_charge = 3,
                                                                             .call_charge = 1,
                                                                             .call_pc = E.event_call,
                                                                             .address_mask = ~0u,
                                                                             .v0_copies = false});
  if (rf == object_pool::ROUTINE_UNWIND) return false;
  if (rf == object_pool::ROUTINE_SERVED)
    g::charge(1);
  else
    gx::skips(1);  // the read again
  e = g::rd16(part + PART_REQUESTS);
  return true;
}

// The debris spawn: a new pool record thrown from the part. Its address in
// `debris`, 0 when nothing was spawned.
flow spawn(const event_layout& E, const records& rec, u32 e, u32& debris) {
  const u32 part = rec.part, root = rec.root;
  debris = 0;
  g::pc(E.spawn);
  // The request's test runs on both paths.
  g::charge(2);
  if (!(e & PARTREQ_SPAWN)) {
    gx::skips(gx::words(E.spawn, E.base.ret - 4) - 2);  // the spawn and the binding
    return FINISH;
  }
  g::wr16(part + PART_REQUESTS, u16(e & ~PARTREQ_SPAWN));
  g::charge(1);
  if (!g::call(kAlloc, E.alloc_call)) return UNWIND;  // pool allocation
  const s32 n = g::rs(g::V0);
  g::charge(2);
  if (!object_pool::in_pool(n)) {  // no record: the pool is full (or the answer lies outside it)
    gx::skips(gx::words(E.alloc_call + 16, E.base.ret - 4));  // the new record's steps and the binding
    return FINISH;
  }

  const u32 d = object_pool::record(n);
  g::r(g::S1, d);
  g::wr16(d + REC_INDEX, u16(n));
  g::wr16(d + REC_FLAGS, 0x4000);
  g::wr16(d + REC_KIND, 4);
  for (u32 k = 0; k < 4; ++k) g::wr16(d + 14 + 2 * k, 0);
  g::wr32(d + REC_HANDLER, kFreePiece);
  g::wr16(d + PIECE_MODEL, u16(g::rd32(part + PART_SPAWN_MODEL)));
  g::wr16(d + PIECE_LIFE, u16(kDebrisLife));
  const bool high = (g::rd16(root + OBJ_DRAW_FLAGS) & DRAWF_ALT_HEIGHT) != 0;
  g::wr32(d + PIECE_FLOOR, g::rd32(root + (high ? OBJ_ALT_HEIGHT : OBJ_WORLD_POS + 4)));
  for (u32 k = 0; k < 3; ++k) g::wr32(d + PIECE_POS + 4 * k, g::rd32(part + PART_POS + 4 * k));
  g::wr16(d + PIECE_ANGLES, kDebrisPitch);
  g::wr16(d + PIECE_ANGLES + 2, 0);
  g::wr16(d + PIECE_ANGLES + 4, u16((g::rd32(rec.parent + PART_POS) & 0xFFFu) + 2432u));
  // The fields' words are an estimate: what the step's range leaves after
  // its tests, its calls and the throw.
  g::charge(46);

  // The throw: radius 128..159 from the part's y, direction from the heading.
  g::pc(E.cos_call - 0x30);
  const fs r = fs::cvt(s32((g::rd32(part + PART_POS + 4) & 0x1Fu) + 128u));
  const fs a = g::rdf(E.angle_mul), b = g::rdf(E.angle_div);
  g::f(20, r);
  g::f(22, a);
  g::f(24, b);
  g::f(12, throw_angle(root, a, b));
  g::charge(gx::words(E.cos_call - 0x30, E.cos_call - 4));
  if (!g::call(kCos, E.cos_call)) return UNWIND;  // cosine
  g::pc(E.cos_call + 8);
  g::wr32(d + PIECE_VEL, u32(fs::trunc((-g::f(0)) * g::f(20))));
  g::f(12, throw_angle(root, g::f(22), g::f(24)));
  g::charge(gx::words(E.cos_call + 8, E.sin_call - 4));
  if (!g::call(kFloatSine, E.sin_call)) return UNWIND;  // sine
  g::pc(E.sin_call + 8);
  g::wr32(d + PIECE_VEL + 8, u32(fs::trunc(g::f(0) * g::f(20))));
  g::wr32(d + PIECE_VEL + 4, (g::rd32(part + PART_POS + 8) & 0x1FFu) + 256u);
  g::wr16(d + PIECE_SPIN, u16(g::rd8(part + PART_POS + 3) + 512u));
  g::wr16(d + PIECE_SPIN + 2, u16(256u - (g::rd32(part + PART_POS) & 0x1Fu)));
  g::wr16(d + PIECE_SPIN + 4, 0);
  g::wr16(d + PIECE_ANCHOR, 0xFFFF);
  g::charge(gx::words(E.sin_call + 8, E.bind - 4));
  debris = d;
  return GO_ON;
}

// The debris binding: to the object the root names, or to its part. The
// step's range is given and the words inside it are estimates: the object
// index's test 3, the choice of side 3, then the object's side (its status
// test 4, its routine's test 4, its kind's test 3, the binding's stores
// 22) and the part's side (record i's status test 4, the part record and
// its kind's test 6, the binding's stores 22). The words these leave of
// the range are shared out over them.
constexpr gx::step kBindSteps[] = {{.name = "index", .words = 3},         {.name = "choice", .words = 3},
                                   {.name = "object_status", .words = 4}, {.name = "object_routine", .words = 4},
                                   {.name = "object_kind", .words = 3},   {.name = "object_binding", .words = 22},
                                   {.name = "part_status", .words = 4},   {.name = "part_kind", .words = 6},
                                   {.name = "part_binding", .words = 22}};
constexpr gx::layout kBind = gx::lay_out({.first = kEvents.bind, .last = kEvents.base.ret - 4}, kBindSteps);
constexpr gx::layout kBindThird =
    gx::lay_out({.first = kEventsThird.bind, .last = kEventsThird.base.ret - 4}, kBindSteps);
using bind_layout = gx::laid_member<kBind>;

void bind(const event_layout& E, const records& rec, u32 d) {
  const bind_layout lay{&E == &kEventsThird ? kBindThird : kBind};
  g::pc(E.bind);
  // An index outside the pool is none: no binding, or the object itself.
  const s32 i = object_pool::pool_index(g::rds16(rec.root + OBJ_PARENT_INDEX));
  lay.run("index");
  if (i < 0) return lay.skip("choice", "part_binding");
  const s32 j = object_pool::pool_index(g::rds16(rec.root + OBJ_PARENT_PART));
  lay.run("choice");
  const u32 obj = object_pool::record(i);
  const bool on_object = j == i || j < 0;
  u32 owner_pos;
  if (on_object) {
    lay.skip("part_status", "part_binding");  // the part's side
    lay.run("object_status");
    if (g::rd32(obj + OBJ_STATE_FLAGS) & OBJF_REMOVE) return lay.skip("object_routine", "object_binding");
    lay.run("object_routine");
    if (g::rd32(obj + REC_HANDLER) == kDefaultHandler) return lay.skip("object_kind", "object_binding");
    lay.run("object_kind");
    if (g::rds16(obj + REC_KIND) != object_pool::KIND_OBJECT) return lay.skip("object_binding");
    owner_pos = obj + OBJ_WORLD_POS;
  } else {
    lay.skip("object_status", "object_binding");  // the object's side
    g::pc(lay.at("part_status"));
    lay.run("part_status");
    if (g::rd32(obj + OBJ_STATE_FLAGS) & OBJF_REMOVE) return lay.skip("part_kind", "part_binding");
    const u32 q = object_pool::record(j);
    lay.run("part_kind");
    if (g::rds16(q + REC_KIND) != object_pool::KIND_PART) return lay.skip("part_binding");
    owner_pos = q + PART_POS;
  }
  g::wr16(d + PIECE_ANCHOR, u16(on_object ? i : j));
  g::wr32(d + REC_HANDLER, kAttachedPiece);
  for (u32 k = 0; k < 3; ++k)
    g::wr32(d + PIECE_OFFSET + 4 * k, g::rd32(rec.part + PART_POS + 4 * k) - g::rd32(owner_pos + 4 * k));
  if (on_object)
    lay.run("object_binding");
  else
    lay.run("part_binding");
}

void run(const event_layout& E) {
  const layout& L = E.base;
  records rec{g::r(g::A0), 0, 0};
  const gx::frame fr = enter(L);
  const flow f = begin(L, rec, fr.sp());
  if (f == UNWIND) return;
  if (f == GO_ON) {
    if (evaluate(L, rec) == UNWIND) return;
    place(L, rec);
    // A part that draws nothing still serves its requests.
    const s32 m = choose_model(L, rec, true);
    if (m < 0) gx::skips(gx::words(L.draw, E.events - 4));  // the draw
    if (m >= 0 && !draw(L, rec, m, fr.sp())) return;
    u32 e;
    if (!event_call(E, rec.part, e)) return;
    u32 debris;
    const flow s = spawn(E, rec, e, debris);
    if (s == UNWIND) return;
    if (s == GO_ON) bind(E, rec, debris);
  }
  leave(L, fr);
}

}  // namespace

// a0 = part record.
GUEST_ROUTINE(80048D48, 800496A4) { run(kEvents); }

// a0 = part record; the draw may take the third packet builder.
GUEST_ROUTINE(80049DB8, 8004A744) { run(kEventsThird); }
