// The twin aiming part handlers: a part of a multi-part model (a gun barrel,
// a head) follows a player or an object named by its owner, its aim
// direction kicked upward by its kick record's recoil, and swings from its
// animated pose onto the target by a weight that fades in and out. The
// second twin also runs the recoil sequence and fires its kick routine.
#include "guest/linked_part_aim/linked_part_aim.h"
#include "guest/object_pool/part_flags.h"
#include "guest/object_pool/part_routine.h"

using namespace linked_part_aim;

namespace {

// What differs between the twins, and their call sites.
struct twin {
  u32 lit;          // block of fourteen float literals
  s32 kick_offset;  // standing kick angle
  frame_sites frame;
  u32 find_site, look_site;
  draw_sites draw;
  u32 kick_pc, kick_call;  // the kick sequence and its call of the kick routine (0: none)
  int links;               // the record lookups (the grandparent's too)
  u32 aim_start, last_start;
  int range;  // the routine's words
};
// Literal roles, as offsets into a twin's block.
enum : u32 {
  L_SCALE = 0,
  L_SETUP_BLEND = 4,
  L_CHANGE_BLEND = 8,
  L_STEP = 12,
  L_LIMIT = 16,
  L_ONE = 20,
  L_DIR = 24,
  L_AXIS = 28,
  L_ROT_ONE = 32,
  L_MAT = 36,
  L_FACING = 40,
  L_RISE = 44,
  L_WLIMIT = 48,
  L_FALL = 52,
};
// Frame layout of both twins (216 bytes).
enum : u32 {
  FRAME_SIZE = 216,
  SLOT_COUNT = 24,
  SLOT_F = 32,
  SLOT_U = 48,
  SLOT_S0 = 176,
  SLOT_RA = 192,
  SLOT_F20 = 200,
};

// The twins' three phases (up to the aim, the aim, the last phase) lie at
// the addresses their description gives, and so does the turn's call; the
// split of a phase's words between its steps is an estimate, each step's
// words named beside it, and the estimates hold their share of the phase's
// words that no step names. What a path leaves out is declared. The calls
// whose sites are not given stand where the steps' words before them put
// them (`lay`, below the steps).

// The entry's ten words, the leave's 11.
constexpr int kEntry = 10, kLeave = 11;
void enter(gx::frame& fr) {
  for (int i = 0; i < 4; ++i) fr.keep(g::S0 + i, SLOT_S0 + 4u * u32(i));
  for (int i = 0; i < 4; ++i) keep_f(fr.sp(), 20 + 2 * i, SLOT_F20 + 4u * u32(i));
  g::charge(kEntry);
}
void leave(gx::frame& fr) {
  for (int i = 0; i < 4; ++i) fr.restore(g::S0 + i, SLOT_S0 + 4u * u32(i));
  for (int i = 0; i < 4; ++i) restore_f(fr.sp(), 20 + 2 * i, SLOT_F20 + 4u * u32(i));
  fr.pop();
  g::charge(kLeave);
  g::ret();
}

// The set-up: its flag's test two, its stores 30.
constexpr int kSetupTest = 2, kSetupStores = 30, kSetup = kSetupTest + kSetupStores;
void setup(u32 part, const twin& t) {
  g::charge(kSetupTest);
  if (g::rds16(part + PART_AIM_SETUP) != 0) {
    gx::skips(kSetupStores);  // the set-up's stores
    return;
  }
  g::wr16(part + PART_AIM_SETUP, 1);
  g::wr16(part + PART_TARGET_KEY, 0xFFFF);
  g::wr32(part + PART_AIM_BLEND, g::rd32(t.lit + L_SETUP_BLEND));
  for (u32 i = 0; i < 3; ++i) {
    g::wr32(part + PART_AIM_TARGET + 4 * i, 0);
    g::wr32(part + PART_AIM_FROM + 4 * i, 0);
  }
  g::wr32(part + PART_AIM_WEIGHT, 0);
  for (u32 i = 0; i < 3; ++i)
    g::wrf(part + PART_AIM_DIR + 4 * i, fs::cvt(sub(0, g::rds16(part + PART_MATRIX + 6 + 2 * i))));
  g::charge(kSetupStores);
}

// Finds the owner's target; false while an unwind passes. Its 100 words: the
// request's test four, the unrequested store two, the id's test two; the
// player's branch 44 (the selection 32, its none store two, the flips four,
// the copy six); the object's branch 24 (the call three, the lookup's test
// three, its store two, the record's test six, its store two, the copy six,
// the key two); the same-target test four, the new target's test two and
// its two sides eight each, the key's store two.
constexpr int kAcquire = 100;
bool acquire(u32 part, u32 owner, const twin& t) {
  constexpr int kPlayer = 44, kObject = 24, kTail = 4 + 2 + 2 * 8 + 2;
  static_assert(4 + 2 + 2 + kPlayer + kObject + kTail == kAcquire);
  const u32 w = g::rd16(owner + TURNING_SELECT);
  g::charge(4);
  if ((w & 1) == 0) {
    g::wr16(part + PART_TARGET_KEY, 0xFFFF);
    g::charge(2);
    gx::skips(kAcquire - 6);
    return true;
  }
  gx::skips(2);  // the unrequested store
  g::charge(2);
  const u32 id = w & 0x7FFF;
  s32 key;
  if (id == 0x7FFF) {
    gx::skips(kObject);
    s32 p = select_player(owner);
    if (p < 0) {
      g::wr16(part + PART_TARGET_KEY, 0xFFFF);
      g::charge(2);
      gx::skips(4 + 6 + kTail);  // the flips, the copy, the tail
      return true;
    }
    gx::skips(2);  // the none store
    p = 1 - p;
    if (w & TURNING_SELECT_OTHER) p = 1 - p;
    g::charge(4);
    copy3(part + PART_AIM_TARGET, player_record::record(u32(p)));
    key = p;
  } else {
    gx::skips(kPlayer);
    if (!gx::call1(prog::kFindObject, t.find_site, id)) return false;
    const s32 n = s16(g::r(g::V0));
    g::charge(3);
    if (n < 0) {
      g::wr16(part + PART_TARGET_KEY, u16(n));
      g::charge(2);
      gx::skips(6 + 2 + 6 + 2 + kTail);  // the record's test and store, the copy, the key, the tail
      return true;
    }
    gx::skips(2);  // the lookup's store
    const u32 r = rec(n);
    g::charge(6);
    if ((g::rd32(r + OBJ_STATE_FLAGS) & OBJF_TARGETABLE) == 0) {
      g::wr16(part + PART_TARGET_KEY, 0xFFFF);
      g::charge(2);
      gx::skips(6 + 2 + kTail);  // the copy, the key, the tail
      return true;
    }
    gx::skips(2);  // the record's store
    copy3(part + PART_AIM_TARGET, r + OBJ_WORLD_POS);
    key = s32(id) + 2;
    g::charge(2);
  }
  g::charge(4);
  if (g::rds16(part + PART_TARGET_KEY) != key) {
    g::charge(2);
    if (g::eq(g::rdf(part + PART_AIM_WEIGHT), fzero())) {
      copy3(part + PART_AIM_FROM, part + PART_AIM_TARGET);
      g::wr32(part + PART_AIM_BLEND, g::rd32(t.lit + L_CHANGE_BLEND));
    } else {
      copy3(part + PART_AIM_FROM, part + PART_AIM_POINT);
      g::wr32(part + PART_AIM_BLEND, 0);
    }
    g::charge(2);
    gx::skips(8);  // the other side
  } else {
    gx::skips(2 + 2 * 8);  // the new target's test and sides
  }
  g::wr16(part + PART_TARGET_KEY, u16(key));
  g::charge(2);
  return true;
}

// The aim phase: the blend 57, the kick angle 12, the distance 34, the kick
// turn 292 (the axis 158, its length 20, the identity 14, the rotation
// 100), the facing test 37, the store six.
constexpr int kBlend = 57, kKickAngle = 12, kDistance = 34, kAxis = 158, kFacing = 37, kAimStore = 6;
constexpr axis_words kAxisWords{.length = 20, .identity = 14, .rotation = 100};
constexpr int kTurnWords = kAxis + kAxisWords.length + kAxisWords.identity + kAxisWords.rotation;
constexpr int kAimWords = kBlend + kKickAngle + kDistance + kTurnWords + kFacing + kAimStore;

s32 kick_angle(u32 kick, const twin& t) {
  const s32 k = g::rds16(kick + LINKED_KICK);
  g::charge(kKickAngle);
  switch (k) {
    case 1:
      return t.kick_offset - 2730;
    case 2:
      return t.kick_offset - 4368;
    case 3:
      return t.kick_offset - 5460;
    default:
      return sub(t.kick_offset, k);
  }
}

// Aim point, kicked aim direction and the facing test; true when the
// direction was accepted.
bool aim(u32 part, u32 owner, u32 kick, const twin& t) {
  const u32 L = t.lit;
  blend_aim_point(part, L + L_STEP, L + L_LIMIT, L + L_ONE, {.advance = kBlend, .clamp = 0, .point = 0});
  s32 pos[3], ap[3];
  for (u32 i = 0; i < 3; ++i) pos[i] = g::rds32(part + PART_POS + 4 * i);
  const s32 theta = kick_angle(kick, t);
  for (u32 i = 0; i < 3; ++i) ap[i] = g::rds32(part + PART_AIM_POINT + 4 * i);
  fs d[3];
  for (u32 i = 0; i < 3; ++i) d[i] = fs::cvt(sub(ap[i], pos[i]));
  const fs t0 = d[0] * d[0];
  const fs t1 = t0 + d[1] * d[1];
  const fs dist = root(t1 + d[2] * d[2]);
  g::charge(kDistance);
  if (g::le(dist, fzero())) {
    gx::skips(kTurnWords + kFacing + kAimStore);
    return false;
  }
  const fs f = g::rdf(L + L_DIR) / dist;
  if ((theta & 0xFFFF) == 0) gx::skips(kTurnWords);
  if ((theta & 0xFFFF) != 0) {
    const fs n[3] = {d[0] * f, d[1] * f, d[2] * f};
    const fs a[3] = {cvt16(owner + OBJ_WORLD_MATRIX + 6), cvt16(owner + OBJ_WORLD_MATRIX + 8),
                     cvt16(owner + OBJ_WORLD_MATRIX + 10)};
    // The cross product's elements in order, each truncated before the next.
    const fs t2 = a[1] * n[2];
    const s32 ax0 = fs::trunc(t2 - n[1] * a[2]);
    const fs t3 = a[2] * n[0];
    const s32 ax1 = fs::trunc(t3 - n[2] * a[0]);
    const fs t4 = a[0] * n[1];
    const s32 ax[3] = {ax0, ax1, fs::trunc(t4 - n[0] * a[1])};
    s32 v[3];
    for (u32 i = 0; i < 3; ++i) v[i] = sub(ap[i], pos[i]);
    s16 m[9];
    axis_matrix(m, ax, s16(theta), L + L_AXIS, L + L_ROT_ONE, kAxisWords);
    for (u32 j = 0; j < 3; ++j) {
      const fs k = g::rdf(L + L_MAT);
      const fs c0 = fs::cvt(m[j]) * k, c1 = fs::cvt(m[3 + j]) * k, c2 = fs::cvt(m[6 + j]) * k;
      const fs t7 = fs::cvt(v[0]) * c0;
      const fs t8 = t7 + fs::cvt(v[1]) * c1;
      const s32 rj = fs::trunc(t8 + fs::cvt(v[2]) * c2);
      d[j] = fs::cvt(rj);
    }
    g::charge(kAxis);
  }
  const fs b[3] = {cvt16(owner + OBJ_WORLD_MATRIX + 12), cvt16(owner + OBJ_WORLD_MATRIX + 14),
                   cvt16(owner + OBJ_WORLD_MATRIX + 16)};
  const fs t9 = b[0] * d[0];
  const fs t10 = t9 + b[1] * d[1];
  const fs q = ((t10 + b[2] * d[2]) * f) * g::rdf(L + L_FACING);
  const fs dn[3] = {d[0] * f, d[1] * f, d[2] * f};
  g::charge(kFacing);
  if (!g::lt(fzero(), q)) {
    gx::skips(kAimStore);  // the direction's store
    return false;
  }
  for (u32 i = 0; i < 3; ++i) g::wrf(part + PART_AIM_DIR + 4 * i, dn[i]);
  g::charge(kAimStore);
  return true;
}

// The last phase: the weight's test ten and step 16, the weight's read three,
// the turn's vectors 26 and its call's five moves, before the turn's call;
// its result's test two and the matrix copy 19, the drawing 33, after it.
constexpr int kWeightTest = 10, kWeightRead = 3, kTurnVectors = 26, kTurnMoves = 5, kTurnTest = 2, kTurnCopy = 19;
constexpr weight_words kWeight{.both = 16, .rise = 0, .rise_clamp = 0, .fall = 0, .fall_clamp = 0};
constexpr int kBeforeTurnCall = kWeightTest + kWeight.both + kWeightRead + kTurnVectors + kTurnMoves;
constexpr int kDrawWords = 33;
// The drawing's builders: the alt one's moves three and pair, the lit one's
// test two, moves five and pair, the plain one's moves three and pair.
constexpr int kDrawChoice = kDrawWords - 6 - (5 + 2 + 7 + 5);

// Aim weight, the turn toward the aim and the drawing; false while an unwind passes.
bool turn_and_draw(u32 part, u32 owner, u32 kick, bool aimed, const twin& t, u32 sp) {
  const u32 L = t.lit;
  const bool up = g::rds16(kick + PART_AIM_HELD) != 0 && aimed && g::rds16(part + PART_TARGET_KEY) >= 0;
  g::charge(kWeightTest);
  step_weight(part, up, L + L_RISE, L + L_WLIMIT, L + L_FALL, kWeight);
  const fs w = g::rdf(part + PART_AIM_WEIGHT);
  g::charge(kWeightRead);
  if (g::lt(fzero(), w)) {
    for (u32 i = 0; i < 3; ++i) g::wrf(sp + SLOT_F + 4 * i, -g::rdf(part + PART_AIM_DIR + 4 * i));
    for (u32 i = 0; i < 3; ++i) g::wrf(sp + SLOT_U + 4 * i, cvt16(owner + OBJ_WORLD_MATRIX + 6 + 2 * i));
    g::charge(kTurnVectors);
    if (!gx::call5(kMatrixBlend, t.look_site, part + PART_MATRIX, sp + SLOT_F, sp + SLOT_U, w.bits,
                   part + PART_AIM_MATRIX))
      return false;
    g::charge(kTurnTest);
    if (g::r(g::V0) != 0) {
      for (u32 i = 0; i < 9; ++i) g::wr16(part + PART_MATRIX + 2 * i, g::rd16(part + PART_AIM_MATRIX + 2 * i));
      g::charge(kTurnCopy);
    } else {
      gx::skips(kTurnCopy);  // the copy of the turned matrix
    }
  } else {
    gx::skips(kTurnVectors + kTurnMoves + 2 + kTurnTest + kTurnCopy);  // the turn
  }
  return draw_part(part, owner, part, t.draw);
}

// The kick sequence: its pause test four, the step 12, the floor's test two
// and store one, the routine word's test four, its call's set-up five and
// jal pair two, the kick request's store three.
constexpr int kKickPause = 4, kKickStep = 12, kKickFloor = 2, kKickFloorStore = 1, kKickTest = 4, kKickTaken = 5,
              kKickStore = 3;
constexpr int kKick = kKickPause + kKickStep + kKickFloor + kKickFloorStore + kKickTest + kKickTaken + 2 + kKickStore;

// The recoil sequence of the kick record and the part's kick request.
bool kick_sequence(u32 part, u32 kick, const twin& t) {
  g::pc(t.kick_pc);
  g::charge(kKickPause);
  if (g::rds16(prog::kPause) == 0) {
    const u32 k = g::rd16(kick + LINKED_KICK);
    const u32 next = k == 1 ? 2u : k == 2 ? 3u : k == 3 ? 5460u : k - 680u;
    g::wr16(kick + LINKED_KICK, u16(next));
    g::charge(kKickStep);
  } else {
    gx::skips(kKickStep);  // the step of the sequence
  }
  g::charge(kKickFloor);
  if (g::rds16(kick + LINKED_KICK) <= 0) {
    g::wr16(kick + LINKED_KICK, 0);
    g::charge(kKickFloorStore);
  } else {
    gx::skips(kKickFloorStore);  // the floor's store
  }
  const object_pool::part_routine_flow rf = object_pool::part_routine(part, {.read_pc = 0,
                                                                             .test_charge = kKickTest,
                                                                             .idle_charge = 0,
                                                                             .taken_charge = kKickTaken,
                                                                             .call_charge = 0,
                                                                             .call_pc = t.kick_call,
                                                                             .address_mask = ~0u,
                                                                             .v0_copies = false});
  if (rf == object_pool::ROUTINE_UNWIND) return false;
  if (rf == object_pool::ROUTINE_IDLE) {
    gx::skips(kKickStore);  // the kick request's store
    return true;
  }
  g::wr16(kick + LINKED_KICK, 1);
  g::charge(kKickStore);
  return true;
}

// The twins' frame sequence: the world matrix's rotation 79 words, 16 for
// each element of the product.
constexpr int kMatrixLead = 79, kMatrixElement = 16;
constexpr int kFrameWords =
    frame_sequence_words({.open = 0, .eval = 0, .matrix_lead = kMatrixLead, .matrix_element = kMatrixElement});

// A twin laid out from its start: the sites the steps' words put the calls at.
constexpr twin lay(u32 start, u32 lit, s32 kick_offset, int links, u32 aim_start, u32 last_start, u32 look_site,
                   u32 range_last, bool kicks) {
  // Up to the open's jal: the entry, the lookups, the merge ten, the mode's
  // test three, the rest pose 26, the entry's choice five and moves four.
  const u32 open = start + 4u * u32(kEntry + links + 10 + 3 + 26 + 5 + 4);
  // The open's pair, its set-up flag's test three and store one, the
  // evaluation's moves five.
  const u32 eval = open + 4u * (2 + 3 + 1 + 5);
  // The evaluation's pair, the mirror 12, the parent's choice six, the
  // position 90, the matrix; the set-up; the acquisition's tests eight, the
  // player's branch 44 and the lookup's move.
  const u32 find = eval + 4u * u32(2 + 12 + 6 + 90 + kMatrixLead + 9 * kMatrixElement + kSetup + 8 + 44 + 1);
  // After the turn's pair: its result's test, the copy; then the drawing.
  const u32 draw = look_site + 4u * u32(2 + kTurnTest + kTurnCopy);
  const u32 alt = draw + 4u * u32(6 + kDrawChoice + 3), lit_site = alt + 4u * (2 + 2 + 5),
            plain = lit_site + 4u * (2 + 3);
  const u32 kick_pc = plain + 4u * 2;
  const u32 kick_call =
      kick_pc + 4u * u32(kKickPause + kKickStep + kKickFloor + kKickFloorStore + kKickTest + kKickTaken);
  return {lit,
          kick_offset,
          {.open = open, .eval = eval, .matrix_lead = kMatrixLead, .matrix_element = kMatrixElement},
          find,
          look_site,
          {.alt = alt, .lit = lit_site, .plain = plain, .words = kDrawWords},
          kicks ? kick_pc : 0,
          kicks ? kick_call : 0,
          links,
          aim_start,
          last_start,
          gx::words(start, range_last)};
}
// The grandparent's lookup is nine words more than the parent's.
constexpr twin kAim = lay(0x8005B590u, 0x802C0628u, -128, 8, 0x8005BE08u, 0x8005C4E0u, 0x8005C5D0u, 0x8005C6E0u, false);
constexpr twin kKickAim =
    lay(0x8005C6E4u, 0x802C0660u, 0, 8 + 9, 0x8005CF80u, 0x8005D658u, 0x8005D748u, 0x8005D8DCu, true);

// Each phase's steps hold its words.
constexpr int before_aim(const twin& t) { return kEntry + t.links + kFrameWords + kSetup + kAcquire; }
static_assert(before_aim(kAim) == gx::words(0x8005B590u, 0x8005BE04u));
static_assert(before_aim(kKickAim) == gx::words(0x8005C6E4u, 0x8005CF7Cu));
static_assert(kAimWords == gx::words(0x8005BE08u, 0x8005C4DCu) && kAimWords == gx::words(0x8005CF80u, 0x8005D654u));
// The last phase: up to the turn's call, its pair, the rest with the return.
static_assert(kBeforeTurnCall == gx::words(0x8005C4E0u, 0x8005C5CCu));
static_assert(gx::words(0x8005C4E0u, 0x8005C5CCu) + 2 + kTurnTest + kTurnCopy + kDrawWords + kLeave + 2 ==
              gx::words(0x8005C4E0u, 0x8005C6E0u));
static_assert(gx::words(0x8005D658u, 0x8005D744u) + 2 + kTurnTest + kTurnCopy + kDrawWords + kKick + kLeave + 2 ==
              gx::words(0x8005D658u, 0x8005D8DCu));
// The calls laid out from the steps stand where the description's phases
// put them: the lookup before the aim, the drawing's and the kick's before
// the return.
static_assert(kAim.find_site + 4u * (2 + 45) == kAim.aim_start &&
              kKickAim.find_site + 4u * (2 + 45) == kKickAim.aim_start);
static_assert(kAim.draw.plain + 4u * (2 + kLeave) == 0x8005C6DCu);
static_assert(kKickAim.kick_call + 4u * (2 + kKickStore + kLeave) == 0x8005D8D8u);

// The common body; `grand` = the kick record is the grandparent, with the
// recoil sequence after the drawing.
void aiming_part(const twin& t, bool grand) {
  const u32 part = g::r(g::A0);
  const int links = t.links;
  // What the frame sequence leaves for the rest of the routine (its
  // return's jr pair the caller's).
  const int after_frame = t.range - 2 - kEntry - links - kFrameWords - kLeave;
  gx::frame fr(FRAME_SIZE, SLOT_RA);
  enter(fr);
  // A part that hangs on nothing (or, kicking its grandparent, whose parent
  // hangs on nothing) is left alone, like a released one.
  u32 owner, parent;
  g::charge(links);
  if (!object_pool::part_links(part, &owner, &parent)) {
    gx::skips(kFrameWords + after_frame);
    return leave(fr);
  }
  const s32 grand_index = grand ? g::rds16(parent + PART_PARENT) : 0;
  if (!object_pool::in_pool(grand_index)) {
    gx::skips(kFrameWords + after_frame);
    return leave(fr);
  }
  const u32 kick = grand ? rec(grand_index) : parent;
  switch (frame_sequence(part, owner, parent, fr.sp() + SLOT_COUNT, t.lit + L_SCALE, t.frame)) {
    case FRAME_UNWIND:
      return;
    case FRAME_DONE:
      gx::skips(after_frame);
      leave(fr);
      return;
    case FRAME_POSED:
      break;
  }
  setup(part, t);
  if (!acquire(part, owner, t)) return;
  g::pc(t.aim_start);
  const bool aimed = aim(part, owner, kick, t);
  g::pc(t.last_start);
  if (!turn_and_draw(part, owner, kick, aimed, t, fr.sp())) return;
  if (grand && !kick_sequence(part, kick, t)) return;
  leave(fr);
}

}  // namespace

// Aiming part whose parent record holds the kick; a standing kick of -128.
GUEST_ROUTINE(8005B590, 8005C6E0) { aiming_part(kAim, false); }

// Aiming part whose grandparent record holds the kick, which this part runs.
GUEST_ROUTINE(8005C6E4, 8005D8DC) { aiming_part(kKickAim, true); }
