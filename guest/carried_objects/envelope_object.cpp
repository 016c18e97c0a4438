// A carried object with a rise-and-fall envelope: requests are numbered and
// passed to the other cabinet's copy in one packed word, a taken request
// becomes a rise countdown and a fall countdown with an eased level, the
// carrier is told (hidden, held) while the envelope runs, and the object
// goes when its carrier goes or when the track object detaches it.
#include "guest/carried_objects/carried_objects.h"

using namespace carried_objects;

namespace {

fs k(u32 i) { return g::rdf(kEnvelopeK + 4 * i); }
s32 sext13(u32 v) { return s32(v << 19) >> 19; }
u32 stamp(u32 msg, u32 seq) { return (msg & 0x03FFFFFFu) | ((seq & 63u) << 26); }
void wr_s16(u32 a, s32 v) { g::wr16(a, u16(v)); }
s32 rd_s16(u32 a) { return g::rds16(a); }

FS_SEQUENCED(ease);
// upper: half * (one - (off - 2t)^2) + half, when half <= t; else (2t)^2 * low.
fr ease(fs t, fs half, fs one, fs off, fs low) {
  const fs u = t + t;
  if (g::le(half, t)) {
    fs d = off - u;
    d = d * d;
    d = one - d;
    d = half * d;
    return d + half;
  }
  return (u * u) * low;
}

}  // namespace

// Envelope object: a0 = record.
GUEST_ROUTINE(80042C48, 80043244) {
  const u32 rec = g::r(g::A0);
  gx::frame fr(64, 60);
  fr.keep(g::S0, 56);
  g::r(g::S0, rec);
  g::charge(4);
  auto leave = [&] {
    g::pc(0x80043234u);
    fr.restore(g::S0, 56);
    g::charge(3);
    fr.pop();
    g::ret();
  };
  auto release = [&] {
    release_record(rec);
    g::charge(4);
    leave();
  };

  // Prepare and run the track object.
  g::pc(0x80042C58u);
  g::wr32(rec + OBJ_STATE_FLAGS, g::rd32(rec + OBJ_STATE_FLAGS) | OBJF_LINK_WORD);
  g::wr16(rec + ENV_ACTIVE_PREV, g::rd16(rec + ENV_ACTIVE));
  if (rd_s16(rec + OBJ_PARENT_INDEX) < 0) wr_s16(rec + OBJ_PARENT_INDEX, kNoCarrier);
  if (rd_s16(rec + OBJ_PARENT_PART) < 0) wr_s16(rec + OBJ_PARENT_PART, kNoCarrier);
  g::charge(16);
  if (!gx::call_args(kObjectStep, 0x80042CA0u, 1, rec)) return;  // the track object

  // Request exchange.
  g::pc(0x80042CA8u);
  const bool peer = (g::rd32(rec + OBJ_STATE_FLAGS) & OBJF_LINK_FED) != 0;
  g::charge(4);
  if (!peer) {
    g::wr32(rec + ENV_MSG, stamp(g::rd32(rec + ENV_MSG), u32(rd_s16(rec + ENV_SEQ))));
    g::charge(8);
  } else {
    const u32 msg = g::rd32(rec + ENV_MSG);
    const u32 s = msg >> 26;
    g::charge(6);
    if (s == 0 || s == 63) {
      wr_s16(rec + ENV_SEQ, -32767);
      g::wr32(rec + ENV_OUT_REQ, 0);
      g::wr32(rec + ENV_IN_REQ, 0);
      g::charge(5);
    } else if (s32(s) != rd_s16(rec + ENV_SEQ)) {
      wr_s16(rec + ENV_SEQ, s32(s));
      g::wr32(rec + ENV_IN_REQ, u32(sext13(msg >> 13)));
      g::wr32(rec + ENV_OUT_REQ, u32(sext13(msg)));
      g::charge(12);
    }
  }

  // Take a request.
  bool negative = false;
  const s32 in_req = g::rds32(rec + ENV_IN_REQ), out_req = g::rds32(rec + ENV_OUT_REQ);
  g::charge(5);
  if (in_req != 0 || out_req != 0) {
    if (!peer) {
      s32 seq = s16(rd_s16(rec + ENV_SEQ) + 1);
      wr_s16(rec + ENV_SEQ, seq);
      u32 msg = stamp(g::rd32(rec + ENV_MSG), u32(seq));
      g::wr32(rec + ENV_MSG, msg);
      if ((msg >> 26) == 0 || (msg >> 26) == 63) {
        wr_s16(rec + ENV_SEQ, 1);
        msg = (msg & 0x03FFFFFFu) | 0x04000000u;
        g::wr32(rec + ENV_MSG, msg);
        g::charge(6);
      }
      msg = (msg & ~0x03FFE000u) | ((u32(g::rds32(rec + ENV_IN_REQ)) & 0x1FFFu) << 13);
      msg = (msg & ~0x1FFFu) | (u32(g::rds32(rec + ENV_OUT_REQ)) & 0x1FFFu);
      g::wr32(rec + ENV_MSG, msg);
      g::charge(20);
    }
    const u16 il = u16(g::rds32(rec + ENV_IN_REQ)), ol = u16(g::rds32(rec + ENV_OUT_REQ));
    g::wr16(rec + ENV_IN_LEFT, il);
    g::wr16(rec + ENV_OUT_LEFT, ol);
    g::wr16(rec + ENV_IN_LEN, s16(il) < 0 ? u16(-il) : il);
    g::wr16(rec + ENV_OUT_LEN, s16(ol) < 0 ? u16(-ol) : ol);
    g::wr32(rec + ENV_OUT_REQ, 0);
    g::wr32(rec + ENV_IN_REQ, 0);
    g::charge(20);
  }

  // Signs: the counters run on their magnitudes.
  g::pc(0x80042E40u);
  if (rd_s16(rec + ENV_IN_LEFT) < 0) {
    wr_s16(rec + ENV_IN_LEFT, -rd_s16(rec + ENV_IN_LEFT));
    negative = true;
  }
  if (rd_s16(rec + ENV_OUT_LEFT) < 0) {
    wr_s16(rec + ENV_OUT_LEFT, -rd_s16(rec + ENV_OUT_LEFT));
    negative = true;
  }
  g::charge(12);
  if (rd_s16(rec + ENV_IN_LEFT) == 0 && rd_s16(rec + ENV_OUT_LEFT) == 0) {
    g::wr16(rec + ENV_ACTIVE, 0);
    g::wr32(rec + ENV_LEVEL, 0);
    g::wr16(rec + ENV_IN_LEN, 0);
    g::wr16(rec + ENV_OUT_LEN, 0);
    g::charge(6);
  } else {
    g::wr16(rec + ENV_ACTIVE, 1);
    if (rd_s16(rec + ENV_ACTIVE_PREV) != 1 && rd_s16(rec + ENV_IN_LEFT) == 0) g::wr16(rec + ENV_IN_LEFT, 1);
    g::charge(8);
    // Rise.
    const s32 il = rd_s16(rec + ENV_IN_LEFT);
    if (il >= 2) {
      if (!paused()) wr_s16(rec + ENV_IN_LEFT, il - 1);
      const s32 left = rd_s16(rec + ENV_IN_LEFT), len = rd_s16(rec + ENV_IN_LEN);
      g::charge(8);
      if (len < 2) {
        g::wrf(rec + ENV_LEVEL, k(0));
      } else {
        const fs t0 = cvt(left - 1);
        const fs r = t0 / cvt(len - 1);
        g::wrf(rec + ENV_LEVEL, ease(k(1) - r, k(2), k(1), k(3), k(4)));
        g::charge(24);
      }
    } else if (il == 1) {
      const s32 ol = rd_s16(rec + ENV_OUT_LEFT);
      g::charge(8);
      if (g::rds16(rec + OBJ_TRACK_STATE) != 0 && ol != 0 &&
          ol >= s32(g::rds16(rec + OBJ_FRAME_COUNT)) - s32(g::rds16(rec + OBJ_TRACK_FRAME)) - 1)
        g::wr16(rec + ENV_IN_LEFT, 0);
    }
    // Fall.
    g::charge(2);
    if (rd_s16(rec + ENV_IN_LEFT) == 0) {
      if (!paused()) wr_s16(rec + ENV_OUT_LEFT, rd_s16(rec + ENV_OUT_LEFT) - 1);
      if (rd_s16(rec + ENV_OUT_LEFT) <= 0) {
        g::wr16(rec + ENV_IN_LEFT, 0);
        g::wr16(rec + ENV_OUT_LEFT, 0);
      }
      const s32 len = rd_s16(rec + ENV_OUT_LEN);
      g::charge(12);
      if (len <= 0) {
        g::wr32(rec + ENV_LEVEL, 0);
      } else {
        const fs t1 = cvt(rd_s16(rec + ENV_OUT_LEFT));
        const fs r = t1 / cvt(len);
        g::wrf(rec + ENV_LEVEL, ease(r, k(5), k(7), k(6), k(8)));
        g::charge(24);
      }
    }
  }

  // Release state.
  g::pc(0x80043080u);
  if ((g::rd32(rec + OBJ_STATE_FLAGS) & OBJF_REMOVE) || (g::rd16(rec + REC_FLAGS) & RECF_RELEASE))
    g::wr16(rec + ENV_ACTIVE, 0);
  g::charge(8);

  // Carrier.
  const s16 p = g::rds16(rec + OBJ_PARENT_INDEX), q = g::rds16(rec + OBJ_PARENT_PART);
  g::charge(4);
  // Carried only by a parent in the pool, while the part index names none
  // (outside the pool) or the parent itself; -1 is the track object's detach.
  if (!object_pool::in_pool(p) || (object_pool::in_pool(q) && q != p)) {
    g::wr16(rec + OBJ_FRAME_STATE, 0);
    g::charge(3);
    if (p == -1 || q == -1) return release();  // detached by the track object
  } else {
    const u32 c = pool_record(p);
    g::charge(6);
    if ((g::rd32(c + OBJ_STATE_FLAGS) & OBJF_REMOVE) || (g::rd16(c + REC_FLAGS) & RECF_RELEASE)) return release();
    if (g::rds16(c + OBJ_FRAME_STATE) == 0 || g::rds16(c + OBJ_TRACK_STATE) == 0) g::wr16(rec + OBJ_FRAME_STATE, 0);
    const s16 act = g::rds16(rec + ENV_ACTIVE), prev = g::rds16(rec + ENV_ACTIVE_PREV);
    g::charge(10);
    if (act != prev) {
      if (act == 1) {
        g::wr16(c + OBJ_HIDE_REQUEST, 1);
        wr_s16(rec + OBJ_DRAW_SELECT, -2);
      } else if (act == 0) {
        g::wr16(c + OBJ_HIDE_REQUEST, 0);
      }
    } else if (act == 0) {
      wr_s16(rec + OBJ_DRAW_SELECT, -1);
      if (g::rds16(rec + OBJ_FRAME_STATE) == 2) g::wr16(rec + OBJ_FRAME_STATE, 0);
    }
    const u16 mf = g::rd16(c + OBJ_PART_CONTROL);
    g::wr16(c + OBJ_PART_CONTROL, (act == 1 && !negative) ? u16(mf | PARTC_HOLD) : u16(mf & ~PARTC_HOLD));
    g::charge(10);
    if (!(g::rd32(c + OBJ_STATE_FLAGS) & OBJF_LINK_FED)) {
      const u8 b = g::rd8(c + ENV_CARRIER_BYTE);
      g::wr8(c + ENV_CARRIER_BYTE, act ? u8(b | 0x80) : u8(b & 0x7F));
      g::charge(6);
    }
  }
  // A negative envelope keeps both counters negative between calls.
  if (negative) {
    if (rd_s16(rec + ENV_IN_LEFT) > 0) wr_s16(rec + ENV_IN_LEFT, -rd_s16(rec + ENV_IN_LEFT));
    if (rd_s16(rec + ENV_OUT_LEFT) > 0) wr_s16(rec + ENV_OUT_LEFT, -rd_s16(rec + ENV_OUT_LEFT));
    g::charge(8);
  }
  leave();
}
