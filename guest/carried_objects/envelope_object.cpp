// A carried object with a rise-and-fall envelope: requests are numbered and
// passed to the other cabinet's copy in one packed word, a taken request
// becomes a rise countdown and a fall countdown with an eased level, the
// carrier is told (hidden, held) while the envelope runs, and the object
// goes when its carrier goes or when the track object detaches it.
#include <initializer_list>

#include "guest/carried_objects/carried_objects.h"

using namespace carried_objects;

namespace {

fs k(u32 i) { return g::rdf(kEnvelopeK + 4 * i); }
s32 sext13(u32 v) { return s32(v << 19) >> 19; }
u32 stamp(u32 msg, u32 seq) { return (msg & 0x03FFFFFFu) | ((seq & 63u) << 26); }
void wr_s16(u32 a, s32 v) { g::wr16(a, u16(v)); }
s32 rd_s16(u32 a) { return g::rds16(a); }

// The ease's words: its test 3, its upper way 7, its lower way 3.
constexpr int kUpper = 7, kLower = 3;

FS_SEQUENCED(ease);
// upper: half * (one - (off - 2t)^2) + half, when half <= t; else (2t)^2 * low.
fr ease(fs t, fs half, fs one, fs off, fs low) {
  const fs u = t + t;
  g::charge(3);
  if (g::le(half, t)) {
    g::charge(kUpper);
    gx::skips(kLower);  // the lower way
    fs d = off - u;
    d = d * d;
    d = one - d;
    d = half * d;
    return d + half;
  }
  g::charge(kLower);
  gx::skips(kUpper);  // the upper way
  return (u * u) * low;
}

}  // namespace

// Envelope object: a0 = record. The split of its words between the steps is
// an estimate: the frame 4 and its end 3, the preparation 13 with each -99
// store 2, the core routine's move and pair 3, the exchange's test 4, the
// stamp 12, the peer's field test 10 with its none block 5 and its new
// number's test 3 and block 9, the request's test 5, the own test 3, the
// publication 20 with its wrap 6, the counters 25, each sign's test 3 and
// negation 3, the
// off test 4 and its block 6, the start's tests 4 and 3 and its store 2, the
// rise's test 4, the pause test 3 and its step 2 (3 in the fall), the length
// test 5, K0's store 4, a ramp's conversions 17 (16 in the fall) with the
// ease's test 3 and its upper way 7 or lower way 3, the hold's test 3, its
// track tests 11 and store 1, the fall's test 3, its end test 3 and block 2,
// its length test 4 and zero store 3, the release state's tests 8 and store
// 1, the carrier's reads 4, the carrier test 6, the part's store 3 and the
// detach test 4, the release 4 (one block for both releases), the carrier's
// release test 8, its frame test 6 and store 1, the switch's tests 7 and its
// three ways 5, 2 and 3 + 2, the hold flag 17, the byte's test 4 and store
// 13, the negative test 3 and each re-negation's test 2 and store 2.
GUEST_ROUTINE(80042C48, 80043244) {
  constexpr int kRelease = 4;
  constexpr int kStamp = 12, kPeerTest = 10, kPeerNone = 5, kPeerNew = 3 + 9, kPeer = kPeerTest + kPeerNone + kPeerNew;
  constexpr int kWrap = 6, kPublish = 3 + 20 + kWrap, kCounters = 25, kTake = kPublish + kCounters;
  constexpr int kSign = 3, kOff = 6, kStart = 3 + 2;
  constexpr int kRiseTimes = 17, kFallTimes = 16;
  constexpr int kRiseRamp = kRiseTimes + 3 + kUpper + kLower, kFallRamp = kFallTimes + 3 + kUpper + kLower;
  constexpr int kRiseBlock = 3 + 2 + 5 + 4 + kRiseRamp, kHold = 3 + 11 + 1;
  constexpr int kFallBlock = 3 + 3 + 3 + 2 + 4 + 3 + kFallRamp, kFall = 3 + kFallBlock;
  constexpr int kOn = 4 + kStart + 4 + kRiseBlock + kHold + kFall;
  constexpr int kPart = 3 + 4;
  constexpr int kHoldFlag = 17, kByteStore = 13;
  constexpr int kSwitch = 7 + 5 + 2 + 5, kByte = 4 + kByteStore, kCarrier = 8 + 6 + 1 + kSwitch + kHoldFlag + kByte;
  constexpr int kRenegate = 3 + 4 + 4;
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
  // A release leaves at once: what stands after its carrier step is skipped.
  auto release = [&](int rest) {
    release_record(rec);
    g::charge(kRelease);
    gx::skips(rest + kRenegate);  // the rest of the carrier step and the re-negations
    leave();
  };

  // Prepare and run the track object.
  g::pc(0x80042C58u);
  g::wr32(rec + OBJ_STATE_FLAGS, g::rd32(rec + OBJ_STATE_FLAGS) | OBJF_LINK_WORD);
  g::wr16(rec + ENV_ACTIVE_PREV, g::rd16(rec + ENV_ACTIVE));
  g::charge(13);
  for (u32 off : {OBJ_PARENT_INDEX, OBJ_PARENT_PART}) {
    if (rd_s16(rec + off) < 0) {
      wr_s16(rec + off, kNoCarrier);
      g::charge(2);
    } else {
      gx::skips(2);  // the -99 store
    }
  }
  if (!gx::call_args(kObjectStep, 0x80042CA0u, 1, rec)) return;  // the track object

  // Request exchange.
  g::pc(0x80042CA8u);
  const bool peer = (g::rd32(rec + OBJ_STATE_FLAGS) & OBJF_LINK_FED) != 0;
  g::charge(4);
  if (!peer) {
    g::wr32(rec + ENV_MSG, stamp(g::rd32(rec + ENV_MSG), u32(rd_s16(rec + ENV_SEQ))));
    g::charge(kStamp);
    gx::skips(kPeer);  // the peer's exchange
  } else {
    const u32 msg = g::rd32(rec + ENV_MSG);
    const u32 s = msg >> 26;
    g::charge(kPeerTest);
    gx::skips(kStamp);  // the stamp
    if (s == 0 || s == 63) {
      wr_s16(rec + ENV_SEQ, -32767);
      g::wr32(rec + ENV_OUT_REQ, 0);
      g::wr32(rec + ENV_IN_REQ, 0);
      g::charge(kPeerNone);
      gx::skips(kPeerNew);  // the new number's test and block
    } else {
      g::charge(3);
      gx::skips(kPeerNone);  // the none block
      if (s32(s) != rd_s16(rec + ENV_SEQ)) {
        wr_s16(rec + ENV_SEQ, s32(s));
        g::wr32(rec + ENV_IN_REQ, u32(sext13(msg >> 13)));
        g::wr32(rec + ENV_OUT_REQ, u32(sext13(msg)));
        g::charge(kPeerNew - 3);
      } else {
        gx::skips(kPeerNew - 3);  // the new number's block
      }
    }
  }

  // Take a request.
  bool negative = false;
  const s32 in_req = g::rds32(rec + ENV_IN_REQ), out_req = g::rds32(rec + ENV_OUT_REQ);
  g::charge(5);
  if (in_req != 0 || out_req != 0) {
    g::charge(3);
    if (!peer) {
      s32 seq = s16(rd_s16(rec + ENV_SEQ) + 1);
      wr_s16(rec + ENV_SEQ, seq);
      u32 msg = stamp(g::rd32(rec + ENV_MSG), u32(seq));
      g::wr32(rec + ENV_MSG, msg);
      if ((msg >> 26) == 0 || (msg >> 26) == 63) {
        wr_s16(rec + ENV_SEQ, 1);
        msg = (msg & 0x03FFFFFFu) | 0x04000000u;
        g::wr32(rec + ENV_MSG, msg);
        g::charge(kWrap);
      } else {
        gx::skips(kWrap);  // the wrap
      }
      msg = (msg & ~0x03FFE000u) | ((u32(g::rds32(rec + ENV_IN_REQ)) & 0x1FFFu) << 13);
      msg = (msg & ~0x1FFFu) | (u32(g::rds32(rec + ENV_OUT_REQ)) & 0x1FFFu);
      g::wr32(rec + ENV_MSG, msg);
      g::charge(20);
    } else {
      gx::skips(kPublish - 3);  // the publication
    }
    const u16 il = u16(g::rds32(rec + ENV_IN_REQ)), ol = u16(g::rds32(rec + ENV_OUT_REQ));
    g::wr16(rec + ENV_IN_LEFT, il);
    g::wr16(rec + ENV_OUT_LEFT, ol);
    g::wr16(rec + ENV_IN_LEN, s16(il) < 0 ? u16(-il) : il);
    g::wr16(rec + ENV_OUT_LEN, s16(ol) < 0 ? u16(-ol) : ol);
    g::wr32(rec + ENV_OUT_REQ, 0);
    g::wr32(rec + ENV_IN_REQ, 0);
    g::charge(kCounters);
  } else {
    gx::skips(kTake);  // the request's take
  }

  // Signs: the counters run on their magnitudes.
  g::pc(0x80042E40u);
  for (u32 off : {ENV_IN_LEFT, ENV_OUT_LEFT}) {
    g::charge(3);
    if (rd_s16(rec + off) < 0) {
      wr_s16(rec + off, -rd_s16(rec + off));
      negative = true;
      g::charge(kSign);
    } else {
      gx::skips(kSign);  // the negation
    }
  }
  g::charge(4);
  if (rd_s16(rec + ENV_IN_LEFT) == 0 && rd_s16(rec + ENV_OUT_LEFT) == 0) {
    g::wr16(rec + ENV_ACTIVE, 0);
    g::wr32(rec + ENV_LEVEL, 0);
    g::wr16(rec + ENV_IN_LEN, 0);
    g::wr16(rec + ENV_OUT_LEN, 0);
    g::charge(kOff);
    gx::skips(kOn);  // the running envelope
  } else {
    gx::skips(kOff);  // the off block
    g::wr16(rec + ENV_ACTIVE, 1);
    g::charge(4);
    if (rd_s16(rec + ENV_ACTIVE_PREV) != 1) {
      g::charge(3);
      if (rd_s16(rec + ENV_IN_LEFT) == 0) {
        g::wr16(rec + ENV_IN_LEFT, 1);
        g::charge(2);
      } else {
        gx::skips(2);  // the start's store
      }
    } else {
      gx::skips(kStart);  // the start
    }
    // Rise.
    const s32 il = rd_s16(rec + ENV_IN_LEFT);
    g::charge(4);
    if (il >= 2) {
      gx::skips(kHold);  // the hold
      g::charge(3);
      if (!paused()) {
        wr_s16(rec + ENV_IN_LEFT, il - 1);
        g::charge(2);
      } else {
        gx::skips(2);  // the step
      }
      const s32 left = rd_s16(rec + ENV_IN_LEFT), len = rd_s16(rec + ENV_IN_LEN);
      g::charge(5);
      if (len < 2) {
        g::wrf(rec + ENV_LEVEL, k(0));
        g::charge(4);
        gx::skips(kRiseRamp);  // the ramp
      } else {
        gx::skips(4);  // K0's store
        const fs t0 = cvt(left - 1);
        const fs r = t0 / cvt(len - 1);
        const fs t = k(1) - r;
        g::charge(kRiseTimes);
        g::wrf(rec + ENV_LEVEL, ease(t, k(2), k(1), k(3), k(4)));
      }
    } else {
      gx::skips(kRiseBlock);  // the rise
      g::charge(3);
      if (il == 1) {
        const s32 ol = rd_s16(rec + ENV_OUT_LEFT);
        g::charge(11);
        if (g::rds16(rec + OBJ_TRACK_STATE) != 0 && ol != 0 &&
            ol >= s32(g::rds16(rec + OBJ_FRAME_COUNT)) - s32(g::rds16(rec + OBJ_TRACK_FRAME)) - 1) {
          g::wr16(rec + ENV_IN_LEFT, 0);
          g::charge(1);
        } else {
          gx::skips(1);  // the hold's end
        }
      } else {
        gx::skips(kHold - 3);  // the hold's tests
      }
    }
    // Fall.
    g::charge(3);
    if (rd_s16(rec + ENV_IN_LEFT) == 0) {
      g::charge(3);
      if (!paused()) {
        wr_s16(rec + ENV_OUT_LEFT, rd_s16(rec + ENV_OUT_LEFT) - 1);
        g::charge(3);
      } else {
        gx::skips(3);  // the step
      }
      g::charge(3);
      if (rd_s16(rec + ENV_OUT_LEFT) <= 0) {
        g::wr16(rec + ENV_IN_LEFT, 0);
        g::wr16(rec + ENV_OUT_LEFT, 0);
        g::charge(2);
      } else {
        gx::skips(2);  // the counters' clear
      }
      const s32 len = rd_s16(rec + ENV_OUT_LEN);
      g::charge(4);
      if (len <= 0) {
        g::wr32(rec + ENV_LEVEL, 0);
        g::charge(3);
        gx::skips(kFallRamp);  // the ramp
      } else {
        gx::skips(3);  // the zero store
        const fs t1 = cvt(rd_s16(rec + ENV_OUT_LEFT));
        const fs r = t1 / cvt(len);
        g::charge(kFallTimes);
        g::wrf(rec + ENV_LEVEL, ease(r, k(5), k(7), k(6), k(8)));
      }
    } else {
      gx::skips(kFallBlock);  // the fall
    }
  }

  // Release state.
  g::pc(0x80043080u);
  g::charge(8);
  if ((g::rd32(rec + OBJ_STATE_FLAGS) & OBJF_REMOVE) || (g::rd16(rec + REC_FLAGS) & RECF_RELEASE)) {
    g::wr16(rec + ENV_ACTIVE, 0);
    g::charge(1);
  } else {
    gx::skips(1);  // the store
  }

  // Carrier.
  const s16 p = g::rds16(rec + OBJ_PARENT_INDEX), q = g::rds16(rec + OBJ_PARENT_PART);
  g::charge(4 + 6);
  // Carried only by a parent in the pool, while the part index names none
  // (outside the pool) or the parent itself; -1 is the track object's detach.
  if (!object_pool::in_pool(p) || (object_pool::in_pool(q) && q != p)) {
    gx::skips(kCarrier);  // the carrier's flags
    g::wr16(rec + OBJ_FRAME_STATE, 0);
    g::charge(3 + 4);
    if (p == -1 || q == -1) return release(0);  // detached by the track object
    gx::skips(kRelease);                        // the release
  } else {
    gx::skips(kPart);  // the part's store and the detach
    const u32 c = pool_record(p);
    g::charge(8);
    if ((g::rd32(c + OBJ_STATE_FLAGS) & OBJF_REMOVE) || (g::rd16(c + REC_FLAGS) & RECF_RELEASE))
      return release(kCarrier - 8);
    gx::skips(kRelease);  // the release
    g::charge(6);
    if (g::rds16(c + OBJ_FRAME_STATE) == 0 || g::rds16(c + OBJ_TRACK_STATE) == 0) {
      g::wr16(rec + OBJ_FRAME_STATE, 0);
      g::charge(1);
    } else {
      gx::skips(1);  // the store
    }
    const s16 act = g::rds16(rec + ENV_ACTIVE), prev = g::rds16(rec + ENV_ACTIVE_PREV);
    g::charge(7);
    if (act != prev) {
      if (act == 1) {
        g::wr16(c + OBJ_HIDE_REQUEST, 1);
        wr_s16(rec + OBJ_DRAW_SELECT, -2);
        g::charge(5);
        gx::skips(2 + 5);  // the other ways
      } else if (act == 0) {
        g::wr16(c + OBJ_HIDE_REQUEST, 0);
        g::charge(2);
        gx::skips(5 + 5);  // the other ways
      } else {
        gx::skips(5 + 2 + 5);  // the three ways
      }
    } else if (act == 0) {
      wr_s16(rec + OBJ_DRAW_SELECT, -1);
      g::charge(3);
      if (g::rds16(rec + OBJ_FRAME_STATE) == 2) {
        g::wr16(rec + OBJ_FRAME_STATE, 0);
        g::charge(2);
      } else {
        gx::skips(2);  // the frame state's clear
      }
      gx::skips(5 + 2);  // the other ways
    } else {
      gx::skips(5 + 2 + 5);  // the three ways
    }
    const u16 mf = g::rd16(c + OBJ_PART_CONTROL);
    g::wr16(c + OBJ_PART_CONTROL, (act == 1 && !negative) ? u16(mf | PARTC_HOLD) : u16(mf & ~PARTC_HOLD));
    g::charge(kHoldFlag + 4);
    if (!(g::rd32(c + OBJ_STATE_FLAGS) & OBJF_LINK_FED)) {
      const u8 b = g::rd8(c + ENV_CARRIER_BYTE);
      g::wr8(c + ENV_CARRIER_BYTE, act ? u8(b | 0x80) : u8(b & 0x7F));
      g::charge(kByteStore);
    } else {
      gx::skips(kByteStore);  // the byte's store
    }
  }
  // A negative envelope keeps both counters negative between calls.
  g::charge(3);
  if (negative) {
    for (u32 off : {ENV_IN_LEFT, ENV_OUT_LEFT}) {
      g::charge(2);
      if (rd_s16(rec + off) > 0) {
        wr_s16(rec + off, -rd_s16(rec + off));
        g::charge(2);
      } else {
        gx::skips(2);  // the negation
      }
    }
  } else {
    gx::skips(4 + 4);  // the re-negations
  }
  leave();
}
