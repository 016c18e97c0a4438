// The menu's frame and settings pages: background, header with status and
// key hints, the tab strip, the four settings tabs driven by row tables, the
// help line, the bottom row and the three restart confirmations.
#include <cstdio>
#include <cstring>

#include "ui/menu_internal.h"
#include "ui/options.h"

namespace {

// One settings row as data; settings() draws and runs it without code of its own, apart from a few
// special cases keyed on item numbers 5, 6 and 9. item is both the host's item number and the
// offset added to the ID_ROW, ID_SEG, ID_STEP, ID_SLIDER and ID_RESET bases, so no two rows may
// share one.
struct Row {
  int item;
  const char* label;
  const char* subtitle;
  const char* help;
  // The kind decides which later fields count: choices and nchoices serve kind 0; lo, hi, step,
  // unit and plus serve kind 1; kind 2 lays out six fixed presets and reads none of these. def is
  // used by all three for the reset button.
  int kind;  // 0 choice, 1 number, 2 resolution preset
  const char* choices[3];
  int nchoices;
  // lo and hi scale the slider and bound a drag. The step buttons and the stick hand v - step or v
  // + step to the host as it is.
  int lo, hi, step, def;
  const char* unit;
  // Nonzero puts a + before positive values, for settings that swing both ways round zero.
  int plus;
};

// The tables are filled by position, so a new field in Row must be added at the same place in each
// entry. The order here is the order on the page, and the length must match the count that
// layout() passes to settings().
const Row GUN_ROWS[] = {
    {0,
     "Gun hand",
     "Either trigger still swaps hands in game",
     "The hand that starts with the gun. Pulling either trigger in game still swaps hands.",
     0,
     {"LEFT", "RIGHT"},
     2,
     0,
     1,
     1,
     1,
     "",
     0},
    {1,
     "Aim guide",
     "What shows where you point",
     "LASER shows where you point. TRACER flashes a streak on each shot. OFF is arcade-pure.",
     0,
     {"LASER", "TRACER", "OFF"},
     3,
     0,
     2,
     1,
     0,
     "",
     0},
    {2,
     "Gun angle",
     "Lower it if shots land high",
     "Tilts the barrel about your hand. + raises it.",
     1,
     {},
     0,
     -60,
     60,
     1,
     0,
     "\xC2\xB0",
     1},
    {3,
     "Gun height",
     "Up or down in your hand",
     "+ raises the gun relative to the controller.",
     1,
     {},
     0,
     -200,
     200,
     5,
     0,
     " mm",
     1},
    {4,
     "Gun depth",
     "+ pulls it back towards you",
     "Slides the gun forward or back along the controller.",
     1,
     {},
     0,
     -200,
     200,
     5,
     0,
     " mm",
     1},
};
const Row PLAYER_ROWS[] = {
    {5,
     "Player",
     "Left or right cabinet",
     "Malden (P1, left cabinet) or Orvel (P2, right cabinet). Applies after RESTART APP.",
     0,
     {"P1 MALDEN", "P2 ORVEL"},
     2,
     0,
     1,
     1,
     0,
     "",
     0},
    {6,
     "Take cover",
     "",
     "GRIP: hold either grip to leave cover. DUCK: crouch for real to hide; RECENTER standing up to calibrate.",
     0,
     {"GRIP", "DUCK"},
     2,
     0,
     1,
     1,
     0,
     "",
     0},
    {7,
     "World size",
     "100% is life size",
     "How big the arcade world feels around you.",
     1,
     {},
     0,
     25,
     400,
     5,
     100,
     "%",
     0},
    {8,
     "View distance",
     "Pushes the view further away",
     "Start at 0 cm and add distance if things feel too close.",
     1,
     {},
     0,
     0,
     100,
     5,
     0,
     " cm",
     0},
    {13,
     "Skip start-up",
     "Shoot through the memory test and logos",
     "ON: a shot during the arcade's start-up (memory test, countdown, logos) runs through it, silent. Not while "
     "linked online.",
     0,
     {"OFF", "ON"},
     2,
     0,
     1,
     1,
     0,
     "",
     0},
};
// For texture filtering, value 0 means ON and 1 means OFF, the reverse of the start-up row above,
// because the value is simply the index into choices.
const Row GRAPHICS_ROWS[] = {
    {9,
     "Resolution",
     "",
     "Pixels per eye. Higher costs more GPU time. Default follows the headset. Applies after RESTART APP.",
     2,
     {},
     0,
     0,
     5,
     1,
     0,
     "",
     0},
    {10,
     "Texture filtering",
     "Smooths world textures; text stays sharp",
     "Applies immediately.",
     0,
     {"ON", "OFF"},
     2,
     0,
     1,
     1,
     0,
     "",
     0},
};
const Row AUDIO_ROWS[] = {
    {11,
     "Game volume",
     "The arcade's sound",
     "The game's music, guns and voices. Voice chat is not affected.",
     1,
     {},
     0,
     0,
     100,
     5,
     100,
     "%",
     0},
    {12,
     "Voice chat volume",
     "Your partner online; also on the ONLINE tab",
     "How loud your partner is. Over 100% boosts a quiet microphone.",
     1,
     {},
     0,
     0,
     200,
     10,
     100,
     "%",
     0},
};

// The index is the tab number kept in M.tab. tab_strip() picks the status dots by position (1, 2
// and 4) and layout() picks the page the same way, so reordering the names means changing both.
const char* const kTabNames[5] = {"GUN", "PLAYER", "GRAPHICS", "AUDIO", "ONLINE"};
// The stick lists hold four hints and the pointer lists three; header() relies on those two
// lengths when it loops.
const char* const KEYS_STICK[][2] = {{"STICK", "move"}, {"A", "select"}, {"B", "back"}, {"GRIPS", "tabs"}};
const char* const KEYS_LASER[][2] = {{"TRIGGER", "select"}, {"B", "back"}, {"GRIPS", "tabs"}};
// Desktop mode: the keys of the paused window and the mouse.
const char* const KEYS_ARROWS[][2] = {{"ARROWS", "move"}, {"ENTER", "select"}, {"BACKSPACE", "back"}, {"TAB", "tabs"}};
const char* const KEYS_MOUSE[][2] = {{"CLICK", "select"}, {"BACKSPACE", "back"}, {"TAB", "tabs"}};

// About 3.1 MiB of static storage (1120 x 728 pixels of 4 bytes), which keeps the rounded panel
// from being rasterised again at each redraw.
u32 bg_cache[QMENU_W * QMENU_H];
bool bg_built;
// The drawing pass copies M.help here before layout() overwrites it with the default hint. The
// copy takes the size of this array, so it must not grow beyond M.help.
char help_shown[200];

// Without a host or its callback each item reads as 0, which is also a valid value, so callers
// can't tell the two cases apart.
int get(int item) { return M.host && M.host->menu_get ? M.host->menu_get(item) : 0; }
void set(int item, int value) {
  if (M.host && M.host->menu_set) M.host->menu_set(item, value);
}
void action(int n) {
  if (M.host && M.host->menu_action) M.host->menu_action(n);
}

// True while the chosen player side or resolution differs from the one the app started with.
// Choosing the old value again clears it, since nothing but the current values is compared.
bool player_change_waits() { return M.host && (get(5) != M.host->boot_side || get(9) != M.host->boot_resolution); }

// The background is built once and copied over the limit rectangle.
void background() {
  // The pixels outside the rounded corners keep alpha 0 with the colour channels of the cyan
  // border. Everything drawn here must be independent of the menu's state, because it is not built
  // a second time.
  if (!bg_built) {
    qcanvas c;
    qc_init(&c, bg_cache, QMENU_W, QMENU_H);
    qc_fill(&c, 0x00CFB736);
    qc_rrect(&c, 0, 0, QMENU_W, QMENU_H, 22, C_PANEL);
    qc_rrect(&c, 3, 135, 1114, 428, 0, C_CONTENT);
    qc_rrect_line(&c, 0, 0, QMENU_W, QMENU_H, 22, 3, C_CYAN);
    bg_built = true;
  }
  // The copy honours only the canvas's limit rectangle and writes straight to the pixels, so it
  // has to come before any other drawing of the pass. Both buffers are addressed with a row length
  // of QMENU_W.
  const qcanvas& c = M.cv;
  for (int y = c.ly0; y < c.ly1; ++y)
    std::memcpy(c.px + size_t(y) * QMENU_W + size_t(c.lx0), bg_cache + size_t(y) * QMENU_W + size_t(c.lx0),
                sizeof(u32) * size_t(c.lx1 - c.lx0));
}

// Any side other than 2 reads as P1, including a view that has no side set.
const char* own_side_text() { return M.view.side == 2 ? "P2 \xC2\xB7 ORVEL" : "P1 \xC2\xB7 MALDEN"; }

// Adds no hit rectangles or focus entries, so the other passes can leave at once. The layout runs
// from right to left: the status text fixes v, and the dot, divider and key hints are placed from
// v.
void header() {
  if (!drawing()) return;
  qcanvas* c = &M.cv;
  qc_text(c, 8, 30, 46, "PAUSED", C_WHITE, 2);
  qc_text(c, 0, 30, 66, "VANDREL II \xC2\xB7 VR", C_GREY, 3);

  char status[200];
  u32 dot = C_DIM;
  switch (M.view.state) {
    case ONLINE_VIEW_JOINING:
      std::snprintf(status, sizeof status, "JOINING %.64s\xE2\x80\xA6", M.view.joining);
      dot = C_AMBER;
      break;
    case ONLINE_VIEW_ROOM:
      std::snprintf(status, sizeof status, "ROOM %.5s \xC2\xB7 WAITING", M.view.room);
      dot = C_AMBER;
      break;
    case ONLINE_VIEW_HOSTING:
      std::snprintf(status, sizeof status, "HOSTING \xC2\xB7 WAITING");
      dot = C_AMBER;
      break;
    case ONLINE_VIEW_LINKED:
      std::snprintf(status, sizeof status, "%s \xC2\xB7 LINKED WITH %.24s", own_side_text(), M.view.partner);
      dot = C_GREEN;
      break;
    case ONLINE_VIEW_DROPPED:
      std::snprintf(status, sizeof status, "%.24s DROPPED \xC2\xB7 RECONNECTING", M.view.partner);
      dot = C_RED;
      break;
    case ONLINE_VIEW_LEFT:
      std::snprintf(status, sizeof status, "%.24s LEFT \xC2\xB7 HOSTING", M.view.partner);
      dot = C_AMBER;
      break;
    default:
      std::snprintf(status, sizeof status, "%s \xC2\xB7 OFFLINE", own_side_text());
      break;
  }
  // The status ends at x 1092 and takes at most 380 pixels, so v never falls below 712 and a long
  // partner name can't push the hints off to the left; the text is fitted into that width instead.
  int w = qc_text_width(1, status, 0);
  if (w > 380) w = 380;
  const float v = float(1092 - w);
  qc_text_fit(c, 1, v, 48, 380, status, C_GREY, 0);
  qc_circle(c, v - 16, 42, 6, dot);
  qc_rrect(c, v - 38, 28, 2, 26, 1, C_LINE);

  if (M.host && M.host->options_saved) {
    const bool stick = M.stick_mode;
    const bool desktop = M.host->desktop != 0;
    const auto keys = stick ? (desktop ? KEYS_ARROWS : KEYS_STICK) : (desktop ? KEYS_MOUSE : KEYS_LASER);
    const int n = stick ? 4 : 3;
    float total = 0;
    // The hints must end at v - 36, so their total width is measured first and the pen starts that
    // far to the left. The 14 has to equal the gap kbd() adds, or the row drifts away from the
    // divider.
    for (int i = 0; i < n; ++i) total += kbd_width(keys[i][0], keys[i][1]) + 14;  // as the pen advances
    float pen = v - 36 - total;
    for (int i = 0; i < n; ++i) kbd(&pen, 47, keys[i][0], keys[i][1]);
  } else {
    const char* warn = "SAVING FAILED - settings not kept";
    const float pw = float(qc_text_width(4, warn, 0) + 28);
    const float px = v - 50 - pw;
    qc_rrect(c, px, 26, pw, 30, 15, C_RED);
    qc_text(c, 4, px + 14, 47, warn, C_WARN_INK, 0);
  }
  qc_rrect(c, 3, 133, 1114, 2, 0, C_LINE);
}

// Lays out the five tabs, in pass 0 also switching between them. For the stick the whole strip is
// one focus entry of behaviour 3, while the pointer gets a hit rectangle for each tab.
void tab_strip() {
  // The tab shapes are 80 high from y 78 and would reach 158; clipping at 135 cuts off their lower
  // rounded corners so that they seem to grow out of the page.
  if (drawing()) qc_clip(&M.cv, 0, 0, QMENU_W, 135);
  add_focus(ID_STRIP, M.frow++, 560, 3);
  const bool strip_focus = focused(ID_STRIP);
  float x = 27;
  for (int i = 0; i < 5; ++i) {
    const int id = ID_TAB + i;
    const float tw = float(qc_text_width(7, kTabNames[i], 1));
    const float w = tw + 64;
    add_hit(id, x, 78, w, 55);
    const bool current = M.tab == i;
    const bool hov = hovered(id) && !current;
    if (drawing()) {
      qcanvas* c = &M.cv;
      if (hov) qc_rrect(c, x, 78, w, 80, 14, C_HI);
      if (current) {
        qc_rrect(c, x, 78, w, 80, 14, C_CONTENT);
        qc_rrect_line(c, x, 78, w, 80, 14, 2, C_LINE);
        // Paints over the header's separator line under the current tab, joining it to the page.
        // This works only because header() has already drawn that line.
        qc_rrect(c, x + 2, 133, w - 4, 2, 0, C_CONTENT);
        if (strip_focus) qc_rrect_line(c, x - 1, 77, w + 2, 82, 13, 3, C_AMBER);
      }
      const float base = 0.36f * 24 + 105.5f;
      qc_text(c, 7, x + 30, base, kTabNames[i], current ? C_AMBER : hov ? C_WHITE : C_GREY, 1);
      u32 dot = 0;
      // The dot shows the most telling online state: linked wins over dropped, and any other
      // activity or a waiting rejoin offer gives amber. With none of these it stays 0, which means
      // no dot.
      if (i == 4) {
        const int s = M.view.state;
        dot = s == ONLINE_VIEW_LINKED                            ? C_GREEN
              : s == ONLINE_VIEW_DROPPED                         ? C_RED
              : (s != ONLINE_VIEW_NONE || M.view.rejoin_offered) ? C_AMBER
                                                                 : 0;
      } else if (i == 1 && M.host) {
        // While online the room decides the cabinet, so a differing player setting is not flagged
        // on the tab.
        if (get(5) != M.host->boot_side && !online_running()) dot = C_AMBER;
      } else if (i == 2 && M.host) {
        if (get(9) != M.host->boot_resolution || M.host->preset_not_applied) dot = C_AMBER;
      }
      if (dot) qc_circle(c, x + 30 + tw + 11, base - 9, 5, dot);
    }
    // M.tab changes in the middle of the event pass, so layout() runs the new page with this same
    // click. That does nothing there, because the click still carries the tab's id.
    if (clicked(id)) {
      M.tab = i;
      // Clicking any tab, the current one included, closes an open sub-screen; browse(0) is called
      // only when there was one to close.
      if (M.screen != 0) {
        M.screen = 0;
        menu_online->browse(0);
      }
    }
    x += tw + 72;
  }
  // Leaves the clip on the page area for settings() or online_tab(); help_and_bottom() lifts it
  // again.
  if (drawing()) qc_clip(&M.cv, 3, 135, 1114, 428);
}

// Whether the pointer or focus is on this settings row or one of its parts.
bool row_active(const Row& r, bool* focus) {
  const int it = r.item;
  *focus = focused(ID_ROW + it);
  if (*focus || hovered(ID_ROW + it)) return true;
  // M.hover holds a single id, so with the pointer on a button inside the row the row's own id is
  // not the hovered one, and the parts have to be tested too. In stick mode a leftover hover is
  // ignored.
  const int h = M.stick_mode ? 0 : M.hover;
  if (!h) return false;
  if (h >= ID_SEG + it * 8 && h < ID_SEG + it * 8 + 8) return true;
  if (h == ID_STEP + it * 2 || h == ID_STEP + it * 2 + 1 || h == ID_SLIDER + it || h == ID_RESET + it) return true;
  // Preset ids carry no item number, which works while only one row is of kind 2.
  return r.kind == 2 && h >= ID_PRESET && h < ID_PRESET + 6;
}

// With plus set and the unit " mm", 5 gives "+5 mm", 0 gives "0 mm" and -5 gives "-5 mm".
void value_text(const Row& r, int v, char* out, size_t n) {
  std::snprintf(out, n, v > 0 && r.plus ? "+%d%s" : "%d%s", v, r.unit);
}

// Runs the same geometry in all three passes, so what is drawn and what can be hit agree. Rows are
// 74 high with a gap of 4: five of them end at 151 + 5 * 78 - 4 = 537, inside the page that ends
// at 563, and a sixth would be cut off.
void settings(const Row* rows, int count) {
  float y = 151;
  for (int k = 0; k < count; ++k) {
    const Row& r = rows[k];
    const float h = r.kind == 2 ? 108.0f : 74.0f;
    const int it = r.item;
    // Read once per row and pass; a set() further down does not update v, so the rest of the row
    // still works with the old value.
    int v = get(it);
    const bool locked = it == 5 && online_running();
    // The room's side (1 or 2) replaces the stored setting for display only; nothing is written to
    // the host. The locked row keeps its hit rectangle and focus entry so that its help text can
    // still explain why.
    if (locked) v = M.view.side - 1;
    const int row_id = ID_ROW + it;
    add_hit(row_id, 29, y, 1062, h);
    add_focus(row_id, M.frow++, 560, r.kind == 1 ? 2 : 1);
    bool foc = false;
    const bool active = row_active(r, &foc);
    if (active)
      set_help(locked ? "Online, the room decides the cabinet: the host plays P1 Malden, the joiner P2 Orvel. Your own "
                        "side comes back when you leave."
                      : r.help);
    qcanvas* c = &M.cv;
    const float label_y = y + (h - 54) / 2 + 25;
    if (drawing()) {
      if (active) qc_rrect(c, 29, y, 1062, h, 14, C_HI);
      if (foc) qc_rrect_line(c, 29, y, 1062, h, 14, 2, C_AMBER);
      const int lw = qc_text(c, 8, 47, label_y, r.label, C_WHITE, 0);
      const bool after = M.host && ((it == 9 && v != M.host->boot_resolution) || (it == 5 && v != M.host->boot_side));
      if (after) {
        const char* t = "AFTER RESTART";
        const float pw = float(qc_text_width(3, t, 0) + 20), px = 47 + float(lw) + 10;
        qc_rrect(c, px, label_y - 21, pw, 22, 11, C_AMBER);
        qc_text(c, 3, px + 10, label_y - 5, t, C_INK, 0);
      }
    }

    // Choice control geometry first: the subtitle fits left of it.
    float seg_w[3] = {0, 0, 0}, ctrl_w = 0;
    if (r.kind == 0) {
      for (int i = 0; i < r.nchoices; ++i) {
        const int tw = qc_text_width(5, r.choices[i], 0);
        // A segment is at least 112 wide and grows once the text reaches 77 pixels (77 + 36 =
        // 113), which leaves 18 on each side.
        seg_w[i] = tw >= 77 ? float(tw + 36) : 112.0f;
        ctrl_w += seg_w[i];
      }
      // Adds the gaps of 4 between segments and a margin of 4 at both ends. Two segments of 112
      // make 236, so with the right edge at 1019 the control starts at x 783.
      ctrl_w += 4.0f * float(r.nchoices - 1) + 8;
    }
    const float ctrl_x = 1019 - ctrl_w;

    if (drawing()) {
      char sub[160];
      u32 sub_col = C_GREY;
      std::snprintf(sub, sizeof sub, "%s", r.subtitle);
      if (it == 6) {
        std::snprintf(sub, sizeof sub, "%s", v ? "Crouch to hide; RECENTER standing up" : "Hold a grip to leave cover");
      } else if (it == 9) {
        if (M.host && M.host->preset_not_applied) {
          std::snprintf(sub, sizeof sub, "Preset not supported by this headset: using the default");
          sub_col = C_RED;
        } else if (M.host && M.host->eye_width > 0) {
          std::snprintf(sub, sizeof sub, "Per eye \xC2\xB7 running %u \xC3\x97 %u", unsigned(M.host->eye_width),
                        unsigned(M.host->eye_height));
        } else {
          std::snprintf(sub, sizeof sub, "Per eye \xC2\xB7 desktop window now");
        }
      } else if (locked) {
        std::snprintf(sub, sizeof sub, "Online: host is P1, joiner is P2%s",
                      M.view.own_side == 2 && M.view.side == 1 ? " \xC2\xB7 your P2 returns when you leave" : "");
      }
      // Each width stops the subtitle 20 pixels before the control: 47 + 402 = 449 against the
      // minus button at 469, and 47 + 352 = 399 against the presets at 419.
      const float fit = r.kind == 1 ? 402.0f : r.kind == 2 ? 352.0f : ctrl_x - 47 - 20;
      qc_text_fit(c, 0, 47, label_y + 27, fit, sub, sub_col, 0);
    }

    if (r.kind == 0) {
      const float cy = y + (h - 50) / 2;
      if (drawing()) {
        qc_rrect(c, ctrl_x, cy, ctrl_w, 50, 14, C_CARD);
        qc_rrect_line(c, ctrl_x, cy, ctrl_w, 50, 14, 2, C_LINE);
      }
      float sx = ctrl_x + 4;
      for (int i = 0; i < r.nchoices; ++i) {
        const int id = ID_SEG + it * 8 + i;
        if (!locked) add_hit(id, sx, cy + 4, seg_w[i], 42);
        if (drawing()) {
          u32 ink = locked ? C_DIM : C_GREY;
          if (i == v) {
            qc_rrect(c, sx, cy + 4, seg_w[i], 42, 10, locked ? C_DISABLED : C_AMBER);
            ink = C_INK;
          } else if (!locked && hovered(id)) {
            qc_rrect(c, sx, cy + 4, seg_w[i], 42, 10, C_HI);
            ink = C_WHITE;
          }
          qc_text_fit(c, 5, sx + 6, mid_line(cy + 4, 42, 5), seg_w[i] - 12, r.choices[i], ink, 1);
        }
        if (!locked && clicked(id)) set(it, i);
        sx += seg_w[i] + 4;
      }
      if (!locked && r.nchoices > 0) {
        // The second addition of nchoices keeps the result from going negative: with three
        // choices, stepping left from 0 gives -1 % 3 = -1, then 2. Clicking the row itself moves
        // one choice on and wraps as well.
        if (const int d = adjusted(row_id)) set(it, ((v + d) % r.nchoices + r.nchoices) % r.nchoices);
        if (clicked(row_id)) set(it, (v + 1) % r.nchoices);
      }
    } else if (r.kind == 1) {
      const float cy = y + (h - 52) / 2;
      if (step_button(ID_STEP + it * 2, 469, cy, 52, 52, 1)) set(it, v - r.step);
      if (step_button(ID_STEP + it * 2 + 1, 825, cy, 52, 52, 0)) set(it, v + r.step);
      const int slider = ID_SLIDER + it;
      add_hit(slider, 531, cy, 284, 52);
      const float span = float(r.hi - r.lo);
      // Maps a value to the slider's x, held within the track even if the host returns one outside
      // lo to hi. World size 100 gives (100 - 25) / 375 = 0.2, so x is 587.8.
      auto pos = [&](int val) {
        float f = float(val - r.lo) / span;
        f = f < 0 ? 0 : f > 1 ? 1 : f;
        return 531 + 284 * f;
      };
      if (drawing()) {
        const float dp = pos(r.def), vp = pos(v);
        qc_rrect(c, 531, cy + 22, 284, 8, 4, C_TRACK);
        // The coloured bar runs from the default to the current value, in whichever direction that
        // lies, and not from the left end.
        if (vp != dp) qc_rrect(c, dp < vp ? dp : vp, cy + 22, dp < vp ? vp - dp : dp - vp, 8, 4, C_CYAN);
        qc_rrect(c, dp - 1, cy + 14, 2, 24, 1, C_TICK);
        qc_circle(c, vp, cy + 26, 16, C_CYAN);
        qc_circle(c, vp, cy + 26, 12, M.pressed == slider || hovered(slider) ? C_AMBER : C_WHITE);
        char txt[32];
        value_text(r, v, txt, sizeof txt);
        qc_text_fit(c, 8, 885, mid_line(y, h, 8), 134, txt, C_WHITE, 2);
      }
      if (const int d = adjusted(row_id)) set(it, v + d * r.step);
      if (M.pass == 0 && M.ev_drag == slider) {
        float f = (M.ev_drag_x - 531) / 284;
        f = f < 0 ? 0 : f > 1 ? 1 : f;
        // Snaps to multiples of step counted from 0, not from lo, so lo and hi should be multiples
        // of step. Gun height dragged to x 700 gives f = 0.595, raw = 7.6 and a value of 8 * 5 =
        // 40.
        const float raw = (float(r.lo) + f * span) / float(r.step);
        // The cast cuts towards zero, so the half must follow the sign: -7.6 becomes -8.1 and then
        // -8, while adding 0.5 would give -7.
        const int val = int(raw < 0 ? raw - 0.5f : raw + 0.5f) * r.step;
        set(it, val);
      }
    } else {
      const float by = y + (h - 96) / 2;
      for (int p = 0; p < 6; ++p) {
        const int id = ID_PRESET + p;
        // Three presets to a line, two lines: p % 3 picks the column and the integer division p /
        // 3 the line. Preset 4 lands at x 623 on the second line.
        const float bx = 419 + 204 * float(p % 3), py = by + 52 * float(p / 3);
        add_hit(id, bx, py, 196, 44);
        if (drawing()) {
          char label[32];
          if (p == 0) {
            std::snprintf(label, sizeof label, "DEFAULT");
          } else {
            std::snprintf(label, sizeof label, "%u \xC3\x97 %u", resolution_presets[p].width,
                          resolution_presets[p].height);
          }
          u32 ink;
          if (p == v) {
            qc_rrect(c, bx, py, 196, 44, 12, C_AMBER);
            ink = C_INK;
          } else {
            qc_rrect(c, bx, py, 196, 44, 12, C_CARD);
            qc_rrect_line(c, bx, py, 196, 44, 12, 2, hovered(id) ? C_GREY : C_LINE);
            ink = hovered(id) ? C_WHITE : C_GREY;
          }
          qc_text_fit(c, 5, bx + 8, mid_line(py, 44, 5), 180, label, ink, 1);
          // The green bar marks the preset the app started with, and the amber fill the chosen
          // one; they sit on different buttons while a change waits for a restart.
          if (M.host && p == M.host->boot_resolution) qc_rrect(c, bx + 2, py + 38, 192, 4, 2, C_GREEN);
        }
        if (clicked(id)) set(it, p);
      }
      if (const int d = adjusted(row_id)) set(it, ((v + d) % 6 + 6) % 6);
      if (clicked(row_id)) set(it, (v + 1) % 6);
    }

    const float mid = y + h / 2;
    if (locked) {
      // A locked row shows an icon in the reset button's place and adds no hit rectangle there, so
      // the stored side can't be reset while online.
      icon(7, 1051, mid, 22, C_DIM);
    } else if (v != r.def) {
      const int id = ID_RESET + it;
      add_hit(id, 1029, mid - 22, 44, 44);
      if (drawing()) {
        qc_rrect(c, 1029, mid - 22, 44, 44, 12, C_CARD);
        qc_rrect_line(c, 1029, mid - 22, 44, 44, 12, 2, hovered(id) ? C_AMBER : C_LINE);
        icon(3, 1051, mid, 22, hovered(id) ? C_AMBER : C_WHITE);
      }
      if (clicked(id)) set(it, r.def);
    }
    y += h + 4;
  }
}

// Draws below the page and therefore lifts the page clip first. Coming after the page, its
// set_help() calls are the later ones in the pass.
void help_and_bottom() {
  if (drawing()) {
    qc_unclip(&M.cv);
    qc_rrect(&M.cv, 3, 563, 1114, 2, 0, C_LINE);
  }
  static const int icons[4] = {0, 3, 4, 5};
  const bool leave = online_running();
  const bool waits = player_change_waits();
  const char* labels[4] = {"RESUME", leave ? "RESTART & LEAVE" : "RESTART GAME", "RECENTER", "RESTART APP"};
  const char* helps[4] = {
      "Back to the game. The menu button does the same.",
      leave ? "Leaves the online game and restarts your arcade. REJOIN brings you back while the room is open."
            : "Back to the intro in about 10 s. Your coins are paid back in; settings stay.",
      "Sets where the cabinet is. Stand upright: it also calibrates ducking.",
      waits ? "A Player or Resolution change is waiting for this."
            : "Closes and reopens the app. Needed for Player and Resolution changes.",
  };
  // One row number for all four buttons, with their centres as columns, makes them neighbours
  // sideways for the stick.
  const int row = M.frow++;
  float x = 27;
  for (int i = 0; i < 4; ++i) {
    const int id = ID_RESUME + i;
    // The widths and three gaps of 12 fill the line exactly: 27 + 276.34 + 3 * 251.22 + 36 = 1093,
    // the same margin of 27 on the right.
    const float w = i == 0 ? 276.34f : 251.22f, y = 609, h = 100;
    add_hit(id, x, y, w, h);
    add_focus(id, row, x + w / 2, 0);
    const bool hi = hot(id);
    if (hi) set_help(helps[i]);
    if (drawing()) {
      qcanvas* c = &M.cv;
      const bool app_waits = i == 3 && waits;
      u32 bg = i == 0 ? C_RESUME_BG : C_LIST, border = i == 0 ? C_RESUME_BORDER : C_LINE;
      u32 ink = i == 0 || app_waits ? C_AMBER : C_WHITE;
      if (app_waits) border = C_AMBER;
      if (hi) {
        bg = C_HI;
        border = C_AMBER;
        ink = C_AMBER;
      }
      qc_rrect(c, x, y, w, h, 14, bg);
      qc_rrect_line(c, x, y, w, h, 14, 2, border);
      if (focused(id)) qc_rrect_line(c, x - 4, y - 4, w + 8, h + 8, 15, 3, C_AMBER);
      // A label too long for font 6 beside its icon takes font 5.
      const int font = 34 + qc_text_width(6, labels[i], 0) <= w - 16 ? 6 : 5;
      const float tw = float(qc_text_width(font, labels[i], 0));
      const float start = x + w / 2 - (24 + 10 + tw) / 2;
      icon(icons[i], start + 12, y + h / 2, 24, ink);
      qc_text(c, font, start + 34, mid_line(y, h, font), labels[i], ink, 0);
      if (app_waits) qc_circle(c, x + w - 18, y + 18, 5, C_AMBER);
    }
    if (clicked(id)) {
      if (i == 0) action(0);
      if (i == 1) {
        // Restarts only open a dialog here, while resume and recenter act at once. The focus moves
        // to the confirm button because the page's focus entries vanish once a dialog is up.
        M.modal = leave ? 2 : 1;
        M.focus = ID_CONFIRM;
      }
      if (i == 2) action(2);
      if (i == 3) {
        M.modal = 3;
        M.focus = ID_CONFIRM;
      }
    }
    x += w + 12;
  }
}

}  // namespace

// Lays out dialogs 1 to 3: the switch picks the texts, then the panel is sized and drawn, and
// modal_buttons() adds the two buttons in whichever pass is running.
void restart_dialog() {
  const bool linked = M.view.state == ONLINE_VIEW_LINKED;
  char p1[300], p2[300];
  const char* title = "RESTART GAME?";
  const char* confirm = "RESTART";
  u32 p2_col = C_GREY;
  // An empty p2 means there is no second paragraph. That happens only in dialog 2 without a room
  // code, and it selects the lower panel.
  p2[0] = 0;
  switch (M.modal) {
    case 1:
      std::snprintf(p1, sizeof p1,
                    "The arcade goes back to its intro in about 10 seconds. The game in progress is lost.");
      std::snprintf(p2, sizeof p2, "Your coins are paid back in and your settings stay.");
      break;
    case 2:
      title = "RESTART & LEAVE?";
      confirm = "RESTART & LEAVE";
      std::snprintf(p1, sizeof p1, "You leave the online game and your arcade restarts.%s%s", linked ? " " : "",
                    linked ? "Your partner plays on alone." : "");
      if (M.view.room[0])
        std::snprintf(p2, sizeof p2, "While room %.5s stays open, REJOIN %.5s waits on the ONLINE tab.", M.view.room,
                      M.view.room);
      break;
    default:
      title = "RESTART APP?";
      confirm = "RESTART APP";
      std::snprintf(p1, sizeof p1, "The app closes and opens again by itself, in about 10 seconds.%s",
                    player_change_waits() ? " Your new player / resolution takes effect." : "");
      if (online_running()) {
        std::snprintf(p2, sizeof p2, "This leaves the online game.");
        p2_col = C_RED;
      } else {
        std::snprintf(p2, sizeof p2, "Your settings and coins are kept.");
      }
      break;
  }
  // The panel is centred for either height: 288 puts its top at y 220 and 232 at y 248.
  const float ph = p2[0] ? 288.0f : 232.0f;
  const float px = 230, pw = 660, py = (QMENU_H - ph) / 2;
  if (drawing()) {
    qcanvas* c = &M.cv;
    qc_unclip(c);
    qc_rrect(c, 3, 3, 1114, 722, 20, C_VEIL);
    qc_rrect(c, px, py, pw, ph, 20, C_DIALOG);
    qc_rrect_line(c, px, py, pw, ph, 20, 3, C_AMBER);
    qc_text(c, 9, 262, py + 56, title, C_AMBER, 0);
  }
  const int lines = para(2, 262, py + 98, 596, 28, p1, C_WHITE, 2);
  // The second paragraph follows the number of lines the first one took: its baseline is py + 130
  // after one line and py + 158 after two.
  if (p2[0]) para(1, 262, py + 98 + 28 * float(lines - 1) + 8 + 24, 596, 24, p2, p2_col, 2);
  modal_buttons(px, py + ph - 78, pw, confirm);
}

// The passes share this one walk through the panel, so a widget's rectangle, focus entry, reaction
// and picture come from the same code. The order of calls matters: later drawing covers earlier
// drawing, and M.frow numbers the focus rows from top to bottom.
void layout(int pass) {
  M.pass = pass;
  M.nhits = 0;
  M.nfoci = 0;
  M.frow = 0;
  // The help line shows what the last hit-testing pass settled on, so that
  // the help of a dialog's buttons shows too.
  if (pass == 2) std::memcpy(help_shown, M.help, sizeof help_shown);
  if (M.host && M.host->desktop)
    set_help(M.stick_mode
                 ? "Arrows: move and change \xC2\xB7 Enter: select \xC2\xB7 Backspace: back \xC2\xB7 Tab: tabs "
                   "\xC2\xB7 Esc: resume"
                 : "Point with the mouse and click. Esc resumes the game.");
  else
    set_help(M.stick_mode ? "Stick: move and change \xC2\xB7 A: select \xC2\xB7 B: back \xC2\xB7 grips: tabs"
                          : "Point at anything and pull the trigger.");
  if (pass == 2) background();

  // A dialog takes this frame's events; the page below sees none.
  const int click = M.ev_click, adjust = M.ev_adjust, dir = M.ev_adjust_dir, drag = M.ev_drag;
  const float drag_x = M.ev_drag_x;
  // Zero can stand for no event because widget ids start at 256. The drag position may stay, as it
  // is read only when ev_drag matches a slider.
  if (M.modal) {
    M.ev_click = M.ev_adjust = M.ev_adjust_dir = M.ev_drag = 0;
  }

  header();
  tab_strip();
  // The row counts are written out by hand and must follow the tables' lengths. Tab 4 falls to the
  // default case.
  switch (M.tab) {
    case 0:
      settings(GUN_ROWS, 5);
      break;
    case 1:
      settings(PLAYER_ROWS, 5);
      break;
    case 2:
      settings(GRAPHICS_ROWS, 2);
      break;
    case 3:
      settings(AUDIO_ROWS, 2);
      break;
    default:
      online_tab();
      break;
  }
  help_and_bottom();
  if (drawing()) qc_text_fit(&M.cv, 1, 27, 593, 1062, help_shown, C_GREY, 0);

  // M.modal is tested again because a bottom-row button may have opened a dialog during this very
  // pass; its click then matches none of the dialog's buttons. Dropping the hit and focus entries
  // collected so far leaves only the dialog reachable.
  if (M.modal) {
    M.nhits = 0;
    M.nfoci = 0;
    M.frow = 0;
    M.ev_click = click;
    M.ev_adjust = adjust;
    M.ev_adjust_dir = dir;
    M.ev_drag = drag;
    M.ev_drag_x = drag_x;
    if (M.modal <= 3) {
      restart_dialog();
    } else {
      online_dialog();
    }
  }
  if (drawing()) qc_unclip(&M.cv);
}
