// The in-game status display, once a frame: particles, show and hide of the
// fixed panels, score and two transient numbers, the transition animation,
// the icon row that follows the local player's count, then the message with
// its sound cues, the count models, the timer and the state panel.
#include "guest/status_display/status_display.h"

using namespace status_display;

namespace {

constexpr u32 kFrameSize = 64, kRaSlot = 60, kSoundPos = 32;  // three words at sp + 32

// Only the routine's range is given (1354 words): the words of its steps
// are estimates, each named beside the step it stands for, and the step
// addresses and call sites are placed by them. A step charges its tests and
// its calls' arguments where they stand; its estimate is the rest of its
// words (address loads, the record's fields, the values' arithmetic), put
// where the path runs them.

// Digits of v from column `right` leftwards, at most `max` of them; the
// count drawn. Negative values are shown as 0.
s32 digit_run(u32 site, s32 v, s32 right, s32 row, u32 base, s32 max, bool* ok) {
  if (v < 0) v = 0;
  s32 n = 0;
  do {
    g::mult(u32(v), 0x66666667u);
    const s32 d = v % 10;
    g::charge(10);
    if (!block(site, right - n, row, base + u32(d), 1, 1)) {
      *ok = false;
      return n;
    }
    v /= 10;
    ++n;
    g::loop(4);
  } while (v != 0 && n < max);
  return n;
}

bool paused() { return g::rds16(kPause) != 0; }
bool blank(u32 site, s32 col, s32 row, s32 w, s32 h) { return fill(site, col, row, kBlankTile, w, h); }
bool blank_message(u32 site) { return blank(site, 9, 11, 22, 6); }
bool message_block(u32 site) { return block(site, 9, 11, 0x233, 16, 6) && block(site + 0x1C, 25, 11, 0x293, 6, 6); }
u32 sound_pos() { return g::r(g::SP) + kSoundPos; }

// The message sound: 0x0E or 0x0D, only when none of that code is active,
// the record is this cabinet's and the sound set lets it play.
bool message_sound(u32 site, u32 rec) {
  const u32 flags = g::rd32(rec + PR_FLAGS);
  const u32 code = (flags & player_record::kSecondSetBit) ? 0x0E : 0x0D;
  constexpr int kMessageSound = 10;
  g::charge(4 + kMessageSound);
  if (!gx::call1(kSoundActive, site, code)) return false;
  if (g::r(g::V0) != 0) return true;
  const u32 f2 = g::rd32(rec + PR_FLAGS);
  g::charge(6);
  if (!player_record::is_local(f2, g::rd32(player_record::kLocalIndex))) return true;
  if (g::rds16(g::rd32(kSoundSet) + 2) == 0) return true;
  return gx::call4(kSoundRequest, site + 0x30, code, sound_pos(), 0, 0);
}

bool transition_model(u32 site, s32 t) {
  s32 x = 0, y = 0, z = -8192;
  u32 ay = 0x4000, word = 0x1D40;
  constexpr int kTransitionModel = 60;
  g::charge(kTransitionModel);
  if (t < 30) {
    y = -4 * (30 - t) * (30 - t);
    gx::host_multiplies(1);  // the square
    g::charge(3 * 1);
    ay = u16(0x4000 + 3328 * (30 - t));
    word = u32(96 * t + 4608);
    g::charge(12);
  } else if (t >= 50) {
    x = y = 352 * (50 - t);
    z = -8672;
    g::charge(6);
  }
  return model(site, 0x17C3, x, y, z, 0x4000, ay, 0, word);
}

// Steps of the message, count models, timer and state panel.
bool message_step(u32 rec) {
  g::pc(0x800CE9A8u);
  const s32 m = g::rds16(kStatusMessage);
  const bool x = (g::rd32(rec + PR_FLAGS) & player_record::kMayFireBit) != 0 && g::rds16(rec + PR_SHOTS) == 0;
  constexpr int kMessageHead = 6;
  g::charge(10 + kMessageHead);
  if (m <= 0 && x) {
    constexpr int kMessageShown = 110;
    g::charge(kMessageShown);
    if (!paused()) g::wr16(kMessageCounter, u16(g::rd16(kMessageCounter) + 1));
    const s32 e = g::rds16(kMessageCounter);
    g::charge(6);
    if (e == 60) {
      if (!message_sound(0x800CEBF4u, rec)) return false;
      if (!message_block(0x800CEC40u)) return false;
      if (g::rds16(kPressCounter) < 2) g::wr16(kPressCounter, 2);
      g::charge(4);
    } else if (e >= 181) {
      if (!blank_message(0x800CEC64u)) return false;
      g::wr16(kStatusMessage, 5);
      g::charge(2);
    }
    g::pc(0x800CEC74u);
    g::charge(3);
    if (g::rd16(kSwitchNew) & 0x100) {
      const s32 b = s16(g::rd16(kPressCounter) + 1);
      g::wr16(kPressCounter, u16(b));
      g::charge(4);
      if (b >= 2) {
        if (b == 11) {
          if (!blank_message(0x800CECA4u)) return false;
          g::wr16(kStatusMessage, 5);
        }
        if (!message_sound(0x800CECE8u, rec)) return false;
        if (g::rds16(kPressCounter) == 2) {
          if (!message_block(0x800CED34u)) return false;
        }
        if (g::rds16(kMessageCounter) < 60) g::wr16(kMessageCounter, 60);
        g::charge(6);
      }
    }
  } else if (m <= 0) {
    constexpr int kMessageCleared = 10;
    g::charge(3 + kMessageCleared);
    if (g::rds16(kMessageCounter) != 0) {
      if (!blank_message(0x800CED58u)) return false;
      g::wr16(kMessageCounter, 0);
    }
    g::wr16(kPressCounter, 0);
  } else if (m == 5) {
    constexpr int kMessageFive = 20;
    g::charge(3 + kMessageFive);
    if (g::rd16(kSwitchNew) & 0x100) {
      const s32 b = s16(g::rd16(kPressCounter) + 1);
      g::wr16(kPressCounter, u16(b));
      g::charge(4);
      if (b >= 2) {
        if (!message_sound(0x800CED60u, rec)) return false;
      }
    }
    const bool still = (g::rd32(rec + PR_FLAGS) & player_record::kMayFireBit) != 0 && g::rds16(rec + PR_SHOTS) == 0;
    g::charge(6);
    if (!still) {
      g::wr16(kStatusMessage, 0);
      g::wr16(kMessageCounter, 0);
      g::wr16(kPressCounter, 0);
    }
  }
  return true;
}

bool count_models(u32 rec) {
  g::pc(0x800CEDB0u);
  const s32 n = g::rds16(rec + PR_LIVES);
  constexpr int kCountHead = 4;
  g::charge(4 + kCountHead);
  if (n >= 5) {
    constexpr int kCountMany = 20;
    g::charge(kCountMany);
    return model(0x800CEE40u, 0xD92, -144, -1132, -4096, 0, 0x8000, 0, 0x1010) &&
           model(0x800CEE68u, 0xC87, 34, -1184, -4096, 0, 0, 0, 0x150) &&
           model(0x800CEE90u, u32(0xC83 + n), 212, -1184, -4096, 0, 0, 0, 0x150);
  }
  for (s32 k = 0; k < n; ++k) {
    constexpr int kCountPass = 10;
    g::charge(kCountPass);
    if (!model(0x800CEE98u, 0xD92, -272 + 208 * k, -1132, -4096, 0, 0x8000, 0, 0x1010)) return false;
    g::loop(4);
  }
  return true;
}

bool timer(u32 rec) {
  g::pc(0x800CEEA0u);
  const s32 t = g::rds16(rec + PR_TIME_LIMIT);
  g::mult(u32(t), 0x88888889u);
  const s32 f = t % 60;
  g::mult(u32(10 * f), 0x2AAAAAABu);
  const s32 h = (10 * f) / 6;
  constexpr int kTimerWords = 63;  // the record's timer, the digits' divisions and the colour's tests
  g::charge(20 + kTimerWords);
  if (!block(0x800CEFE8u, 34, 26, u32(0x3D0 + 4 * (h / 10)), 2, 2)) return false;
  if (!block(0x800CF004u, 36, 26, u32(0x3F8 + 4 * (h % 10)), 2, 2)) return false;
  s32 s = t / 60;
  if (s > 99) s = 99;
  g::charge(16);
  if (!block(0x800CF060u, 30, 25, u32(0x394 + 6 * (s / 10)), 2, 3)) return false;
  if (!block(0x800CF07Cu, 32, 25, u32(0x394 + 6 * (s % 10)), 2, 3)) return false;
  const u32 colour = (s < 11 && f >= 40) ? 0xFF0000u : 0x523737u;
  g::charge(5);
  if (!gx::call3(kPaletteEntry, 0x800CF0A4u, 0x7F, 0x4E, colour)) return false;
  return gx::call3(kPaletteEntry, 0x800CF0B8u, 0x7F, 0xBE, colour);
}

bool state_panel() {
  g::pc(0x800CF0C0u);
  const s32 m = g::rds16(kStatusMessage);
  constexpr int kPanelHead = 4;
  g::charge(4 + kPanelHead);
  if (m == 0) {
    constexpr int kPanelIdle = 6;
    g::charge(kPanelIdle);
    if (g::rds16(kPanelFrames) != 0) {
      if (!blank_message(0x800CF10Cu)) return false;
      g::wr16(kPanelFrames, 0);
    }
    return true;
  }
  const s32 k = g::rds16(kPanelFrames);
  g::charge(3);
  if (k & 0x10) {
    if (!blank_message(0x800CF114u)) return false;
  } else {
    const s32 p = g::rds16(kStatePanels + 2u * u32(m));
    constexpr int kPanelBody = 110;
    g::charge(4 + kPanelBody);
    if (p >= 0) {
      if (!gx::call1(kPanelWidth, 0x800CF2B8u, u32(p))) return false;
      const s32 w = g::rs(g::V0);
      if (!gx::call1(kPanelHeight, 0x800CF2C4u, u32(p))) return false;
      const s32 h = g::rs(g::V0);
      g::charge(8);
      if (!gx::call3(kPanelDraw, 0x800CF2F8u, u32(20 - w / 2), u32(14 - h / 2), u32(p))) return false;
    }
  }
  g::pc(0x800CF300u);
  const s32 k2 = g::rds16(kPanelFrames);
  constexpr int kPanelSound = 4;
  g::charge(3 + kPanelSound);
  if ((k2 & 0x7F) == 0) {
    if (!gx::call4(kSoundRequest, 0x800CF32Cu, 0xA4, sound_pos(), 0, 0)) return false;
  }
  const s32 k3 = g::rds16(kPanelFrames);
  u32 number = 0;
  if (m == 7) {
    number = (k3 & 0x30) ? 0xBE2 : 0xBE1;
  } else if (m == 5 || m == 6 || m == 8) {
    number = (k3 & 0x30) ? 0xBE0 : 0xBDF;
  }
  constexpr int kPanelModel = 20;
  g::charge(8 + kPanelModel);
  if (number != 0) {
    if (!model(0x800CF3C4u, number, 0, -384, -4096, 0, 0, 0, 0x300)) return false;
  }
  constexpr int kPanelTail = 4;
  g::charge(3 + kPanelTail);
  if (!paused()) g::wr16(kPanelFrames, u16(g::rd16(kPanelFrames) + 1));
  return true;
}

}  // namespace

GUEST_ROUTINE(800CDF00, 800CF424) {
  gx::frame fr(kFrameSize, kRaSlot);
  for (u32 i = 0; i < 3; ++i) g::wr32(fr.sp() + kSoundPos + 4 * i, 0);  // the sound position: the view
  constexpr int kPrologue = 13;  // the frame, its saves and the sound position's three words
  g::charge(kPrologue);
  // The return that every way out shares: the reloads, then the jr ra.
  const auto leave = [&fr] {
    constexpr int kEpilogue = 10;  // the saves' reloads and the frame's release
    g::charge(kEpilogue);
    fr.pop();
    g::ret();
  };
  g::pc(0x800CDF34u);
  // 1-2: particles.
  if (!gx::call1(kRotationSelect, 0x800CDF38u, 2)) return;
  for (u32 k = 0; k < kParticleCount; ++k) {
    const u32 rec = kParticles + kParticleSize * k;
    g::pc(0x800CDF40u);
    constexpr int kParticleHead = 10;  // a record's address
    g::charge(3 + kParticleHead);
    if (g::rds16(rec) != 0) {
      constexpr int kParticleBody = 20;  // the move's and the draw's fields
      g::charge(3 + kParticleBody);
      if (!paused()) particle_move(rec);
      if (!particle_draw(0x800CE08Cu, rec)) return;
    }
    g::loop(3);
  }
  // 3: the statistics screens take over in mode 3.
  g::pc(0x800CE094u);
  g::charge(4);
  if (g::rd32(kScreenMode) == 3) {
    constexpr int kStatsWay = 3;  // the mode's load and the jump to the return
    g::charge(kStatsWay);
    if (!g::call(kStatsFrame, 0x800CE0B0u)) return;
    leave();
    return;
  }
  // 4: shown only while enabled with an empty gauge.
  constexpr int kEnableHead = 4;
  g::charge(6 + kEnableHead);
  if (g::rds16(kEnable) == 0 || g::rds16(kGauge) != 0) {
    if (g::rds16(kPanelsShown) != 0) {
      constexpr int kHideWay = 20;
      g::charge(kHideWay);
      g::wr16(kPanelsShown, 0);
      g::wr16(kNumberBCountdown, 0);
      if (!blank_hide_set(0x800CE130u)) return;
      g::wr16(kNumberACountdown, 0);
    }
    g::charge(3);
    if (g::rds16(kGauge) != 0) {
      constexpr int kGaugeWay = 4;
      g::charge(kGaugeWay);
      if (!g::call(kMessagePanels, 0x800CE18Cu)) return;
    }
    leave();
    return;
  }
  // 5: panels.
  if (!g::call(kMessagePanels, 0x800CE194u)) return;
  g::pc(0x800CE19Cu);
  constexpr int kShowHead = 4;
  g::charge(3 + kShowHead);
  if (g::rds16(kPanelsShown) == 0) {
    const u32 mode = g::rd32(kScreenMode);
    constexpr int kShowWay = 20;
    g::charge(4 + kShowWay);
    bool draw = mode == 2;
    if (mode == 0) {
      if (!gx::call1(kSetTextMode, 0x800CE21Cu, 2)) return;
      draw = true;
    }
    if (draw) {
      g::wr16(kPanelsShown, 1);
      g::wr16(kNumberBCountdown, 0);
      if (!draw_fixed_panels(0x800CE238u)) return;
    }
  }
  const u32 rec = player_record::local_record();
  bool ok = true;
  // 6: score.
  g::pc(0x800CE2BCu);
  constexpr int kScoreWords = 20;  // the local record's address and the score's load
  g::charge(6 + kScoreWords);
  if (!block(0x800CE338u, 7, 1, 0x21A, 7, 1)) return;
  digit_run(0x800CE370u, g::rds32(rec + PR_SCORE), 13, 1, 0x11A, 7, &ok);
  if (!ok) return;
  // 7: number A.
  g::pc(0x800CE378u);
  constexpr int kNumberAHead = 3;
  g::charge(3 + kNumberAHead);
  if (g::rds16(kNumberACountdown) > 0) {
    if (!paused()) g::wr16(kNumberACountdown, u16(g::rd16(kNumberACountdown) - 1));
    g::charge(5);
    if (g::rds16(kNumberACountdown) == 0) {
      constexpr int kNumberABlank = 8;
      g::charge(kNumberABlank);
      if (!blank(0x800CE3D8u, 3, 3, 13, 3)) return;
    } else {
      s32 a = g::rds16(kNumberA);
      if (a < 0) a = 0;
      constexpr int kNumberADigits = 90;
      g::charge(4 + kNumberADigits);
      // Number A's a / 10 and a mod 10 are plain signed divisions (the
      // multiplier by 10 is the digit run's): a divide each, the tens' only
      // from 10 on.
      if (a < 10) {
        if (!blank(0x800CE530u, 3, 3, 1, 2)) return;
      } else {
        gx::host_divides(1);
        g::charge(35);
        if (!block(0x800CE538u, 3, 3, u32(0x100 + 2 * (a / 10)), 1, 2)) return;
      }
      gx::host_divides(1);
      g::charge(35);
      if (!block(0x800CE554u, 4, 3, u32(0x100 + 2 * (a % 10)), 1, 2)) return;
      if (!block(0x800CE570u, 5, 3, 0x114, 3, 2)) return;
      if (!blank(0x800CE58Cu, 8, 3, 7, 1)) return;
      const s32 n = digit_run(0x800CE5C4u, g::rds32(kNumberA2), 13, 3, 0x124, 5, &ok);
      if (!ok) return;
      if (!block(0x800CE5CCu, 13 - n, 3, 0x12E, 1, 1)) return;
    }
  }
  // 8: number B.
  constexpr int kNumberBHead = 5;
  g::charge(kNumberBHead);
  if (!blank(0x800CE5FCu, 8, 5, 7, 1)) return;
  g::charge(3);
  if (g::rds16(kNumberBCountdown) > 0) {
    constexpr int kNumberBDigits = 20;
    g::charge(kNumberBDigits);
    const s32 n = digit_run(0x800CE690u, g::rds16(kNumberB), 13, 5, 0x124, 5, &ok);
    if (!ok) return;
    if (!block(0x800CE698u, 13 - n, 5, 0x12E, 1, 1)) return;
    g::charge(3);
    if (!paused()) g::wr16(kNumberBCountdown, u16(g::rd16(kNumberBCountdown) - 1));
  }
  // 9: transition.
  g::pc(0x800CE6ACu);
  s32 t = g::rds16(kTransition);
  constexpr int kTransitionHead = 4;
  g::charge(6 + kTransitionHead);
  if (t == 0) {
    constexpr int kTransitionIdle = 8;
    g::charge(kTransitionIdle);
    if (g::rd32(rec + PR_FLAGS) & player_record::kAutoGunBit) g::wr16(kTransition, 1);
  } else {
    if (t < 60) {
      if (!transition_model(0x800CE814u, t)) return;
      g::charge(3);
      if (!paused()) {
        t = s16(g::rd16(kTransition) + 1);
        g::wr16(kTransition, u16(t));
        if (t == 60) {
          constexpr int kTransitionEnd = 6;
          g::charge(kTransitionEnd);
          if (!block(0x800CE854u, 9, 26, 0x1F7, 4, 3)) return;
          g::wr16(kIconsShown, 0);
        }
      }
    }
    g::charge(4);
    if ((g::rd32(rec + PR_FLAGS) & player_record::kAutoGunBit) == 0) {
      constexpr int kTransitionClear = 6;
      g::charge(kTransitionClear);
      if (!block(0x800CE898u, 0, 25, 0x12F, 13, 5)) return;
      g::wr16(kTransition, 0);
    }
  }
  // 10: icon row.
  g::pc(0x800CE8A0u);
  g::charge(3);
  if (g::rds16(kTransition) < 60) {
    constexpr int kIconHead = 6;
    g::charge(kIconHead);
    const s32 l = g::rds16(rec + PR_SHOTS);
    s32 n = g::rds16(kIconsShown);
    n = n < l ? n + 1 : l;
    g::wr16(kIconsShown, u16(n));
    g::charge(8);
    if (l < g::rds16(kPrevCount)) {
      constexpr int kIconLaunch = 10;
      g::charge(kIconLaunch);
      if (!particle_launch(0x800CE940u, 0)) return;
      g::wr16(kLossCountdown, 4);
    }
    g::wr16(kPrevCount, u16(l));
    n = g::rds16(kIconsShown);
    const s32 f = g::rds16(kLossCountdown);
    const s32 end = f != 0 ? n + 1 : n;
    g::charge(6);
    for (s32 i = 0; i < end; ++i) {
      g::charge(4);
      if (i == 0 && f != 0) {
        g::loop(2);
        continue;
      }
      constexpr int kIconPass = 20;
      g::charge(kIconPass);
      const bool odd = ((n + i) & 1) != 0;
      const u32 number = (i == 0 || i == n - 1 || odd) ? 0xD93 : 0xD94;
      s32 x = -680, y = -928, z = -4096;
      if (i != 0) {
        x = -680 - 88 * i;
        y = odd ? -963 : -966;
        z = odd ? -4096 : -4098;
      }
      if (!model(0x800CE9A0u, number, x, y, z, 0, 0, 0, 0x880)) return;
      g::loop(12);
    }
    constexpr int kIconTail = 4;
    g::charge(3 + kIconTail);
    if (f != 0) g::wr16(kLossCountdown, u16(f - 1));
  }
  // 11-14.
  if (!message_step(rec)) return;
  if (!count_models(rec)) return;
  if (!timer(rec)) return;
  if (!state_panel()) return;
  leave();
}
