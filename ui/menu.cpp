// Menu state, input and redraw: turns each frame's input record into events
// (click, adjust, drag, focus moves), runs the layout to apply them and to
// rebuild the hit and focus lists, and redraws only what a hash of the
// visible state says has changed.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/env.h"
#include "core/log.h"
#include "ui/menu_internal.h"

// All menu state lives in this one object, which input handling, layout and drawing share. In each
// frame qmenu_update runs first: it turns input into events using the hit and focus lists of the
// previous layout, lets layout(0) act on them, then has layout(1) rebuild the lists. qmenu_render
// then compares hashes of that state with those of the last drawing and, if needed, runs layout(2)
// once per redrawn band. Online actions go through the menu_online table, which can be exchanged.
menu_state M;

namespace {

// The entries are matched to the struct's members by position, so the order here must follow the
// declaration.
const menu_online_ops kOnline = {
    vdl_online_get_view,       vdl_online_games,           vdl_online_menu_shown,  vdl_online_browse,
    vdl_online_refresh,        vdl_online_join_game,       vdl_online_host_room,   vdl_online_quick,
    vdl_online_host_lan,       vdl_online_join_code,       vdl_online_join_ip,     vdl_online_rejoin,
    vdl_online_leave,          vdl_online_set_name,        vdl_online_set_join_ip, vdl_online_set_server,
    vdl_online_default_server, vdl_online_set_join_credit, vdl_online_set_voice,   vdl_online_set_push_to_talk,
    vdl_online_toggle_mute,    vdl_online_set_volume,
};

// 32-bit FNV-1a. Passing an earlier result as h continues that hash, which is how several fields
// are joined into one.
u32 fnv(u32 h, const void* data, size_t n) {
  const u8* p = static_cast<const u8*>(data);
  for (size_t i = 0; i < n; ++i) {
    h ^= p[i];
    h *= 16777619u;
  }
  return h;
}
u32 fnv_i32(u32 h, s32 v) {
  u8 b[4] = {u8(v), u8(v >> 8), u8(v >> 16), u8(v >> 24)};
  return fnv(h, b, 4);
}
constexpr u32 kFnvBasis = 2166136261u;

// Takes the array by reference, so N is the real field size and a plain pointer does not compile.
template <size_t N>
void terminate(char (&text)[N]) {
  text[N - 1] = 0;
}

// Copies of the online view and game list; every text ends inside its field
// whatever the online layer left there.
void refresh_online() {
  // Cleared first because qmenu_render hashes this struct byte by byte; leftovers from an earlier
  // frame would look like a change.
  std::memset(&M.view, 0, sizeof M.view);
  menu_online->get_view(&M.view);
  online_view& v = M.view;
  terminate(v.name);
  terminate(v.server);
  terminate(v.room);
  terminate(v.joining);
  terminate(v.partner);
  terminate(v.slot_name[0]);
  terminate(v.slot_name[1]);
  for (auto& a : v.addr) terminate(a);
  terminate(v.rejoin_room);
  terminate(v.rejoin_partner);
  terminate(v.join_addr);
  terminate(v.server_name);
  std::memset(M.games, 0, sizeof M.games);
  M.ngames = 0;
  if (M.tab == 4 && M.screen != 0) {
    const int n = menu_online->games(M.games, 32);
    // The count is held to the size of the request: -1 becomes 0 and 40 becomes 32.
    M.ngames = n < 0 ? 0 : n > 32 ? 32 : n;
    for (int i = 0; i < M.ngames; ++i) {
      terminate(M.games[i].name);
      terminate(M.games[i].text);
    }
  }
}

void clear_events() {
  M.ev_click = M.ev_adjust = M.ev_drag = 0;
  M.ev_adjust_dir = 0;
  M.ev_drag_x = 0;
}

// Searches from the end, as pick does, so the entry added last wins. The pointer refers into
// M.hits and must not be kept across a layout that rebuilds the list.
const menu_hit* hit_of(int id) {
  for (int i = M.nhits - 1; i >= 0; --i)
    if (M.hits[i].id == id) return &M.hits[i];
  return nullptr;
}

bool in_foci(int id) {
  for (int i = 0; i < M.nfoci; ++i)
    if (M.foci[i].id == id) return true;
  return false;
}

bool inside(const menu_hit& r, float x, float y, float grow) {
  return x >= float(r.x) - grow && x < float(r.x + r.w) + grow && y >= float(r.y) - grow && y < float(r.y + r.h) + grow;
}

// The widget under the smoothed pointer, keeping the previous one near its
// edges so that the highlight does not flicker between neighbours.
int pick() {
  int found = 0;
  const menu_hit* fr = nullptr;
  for (int i = M.nhits - 1; i >= 0; --i)
    if (inside(M.hits[i], M.ptr_x, M.ptr_y, 0)) {
      found = M.hits[i].id;
      fr = &M.hits[i];
      break;
    }
  const int prev = M.hover;
  if (prev == found || prev == 0) return found;
  const menu_hit* pr = hit_of(prev);
  if (!pr) return found;
  // A widget lying wholly inside the previous one takes over at once; otherwise the hold below
  // would keep the outer one lit and the inner one could not be reached.
  if (fr && fr->x >= pr->x && fr->y >= pr->y && fr->x + fr->w <= pr->x + pr->w && fr->y + fr->h <= pr->y + pr->h)
    return found;
  // The previous widget holds for 6 units beyond its edges: one spanning 100 to 150 keeps the
  // highlight at 154 even if a neighbour starts at 152.
  if (inside(*pr, M.ptr_x, M.ptr_y, 6)) return prev;
  return found;
}

void switch_tab(int dir) {
  // Wraps at both ends; the added 5 is needed because -1 % 5 is -1 in C++, so going left from 0
  // gives 4.
  M.tab = ((M.tab + (dir > 0 ? 1 : -1)) % 5 + 5) % 5;
  if (M.screen != 0) M.screen = 0;
  menu_online->browse(0);
}

void move_focus(int dx, int dy) {
  int at = -1;
  for (int i = 0; i < M.nfoci; ++i)
    if (M.foci[i].id == M.focus) {
      at = i;
      break;
    }
  // The focused widget is no longer listed, so this step only sets a new starting point and does
  // not move on from it.
  if (at < 0) {
    if (!M.modal) {
      M.focus = ID_RESUME;
    } else if (M.nfoci) {
      M.focus = M.foci[M.nfoci - 1].id;
    }
    return;
  }
  const menu_focus cur = M.foci[at];
  if (dy) {
    const bool up = dy > 0;
    int row = 0;
    bool have = false;
    // First the nearest occupied row in that direction is found, since row numbers may have gaps:
    // from row 5 with rows 1, 2 and 5, going up reaches 2. Then the entry with the closest column
    // in it is taken, the first listed on a tie.
    for (int i = 0; i < M.nfoci; ++i) {
      const int r = M.foci[i].row;
      if (up ? r < cur.row : r > cur.row)
        if (!have || (up ? r > row : r < row)) {
          row = r;
          have = true;
        }
    }
    if (!have) return;
    int best = -1, dist = 0;
    for (int i = 0; i < M.nfoci; ++i) {
      if (M.foci[i].row != row) continue;
      const int d = std::abs(M.foci[i].col - cur.col);
      if (best < 0 || d < dist) {
        best = i;
        dist = d;
      }
    }
    M.focus = M.foci[best].id;
    return;
  }
  const int dir = dx > 0 ? 1 : -1;
  // On these widgets left and right change the value, so focus stays and layout gets an adjust
  // event instead.
  if (cur.beh == 1 || cur.beh == 2) {
    M.ev_adjust = cur.id;
    M.ev_adjust_dir = dir;
    return;
  }
  if (cur.beh == 3) {
    switch_tab(dir);
    return;
  }
  int best = -1, dist = 0;
  for (int i = 0; i < M.nfoci; ++i) {
    const menu_focus& f = M.foci[i];
    if (f.row != cur.row || i == at) continue;
    if (dir > 0 ? f.col <= cur.col : f.col >= cur.col) continue;
    const int d = std::abs(f.col - cur.col);
    if (best < 0 || d < dist) {
      best = i;
      dist = d;
    }
  }
  if (best >= 0) M.focus = M.foci[best].id;
}

// One stick axis: fires at once on a new direction, again after 0.4 s, then
// every 0.1 s; the repeat timer is shared by both axes.
int stick_axis(float v, float other, int* held, double now) {
  const float a = std::fabs(v);
  // The axis with the smaller deflection is treated as released, so a diagonal push mostly counts
  // as one direction. The negated test also catches NaN.
  if (!(a >= 0.25f) || a < std::fabs(other)) {
    *held = 0;
    return 0;
  }
  // Between 0.25 and 0.65 nothing fires but the held direction is kept, so wobbling around the
  // upper threshold does not count as a new push.
  if (a < 0.65f) return 0;
  const int d = v > 0 ? 1 : -1;
  if (d != *held) {
    *held = d;
    M.stick_next = now + 0.4;
    return d;
  }
  if (now >= M.stick_next) {
    M.stick_next = now + 0.1;
    return d;
  }
  return 0;
}

// The kind is the part of an id above its low eight bits, so 0x0503 is of kind 5. The widgets
// named here have already acted at the press or during the drag, and the release must not click
// them again.
bool acts_at_press(int id) {
  const int kind = id >> 8;
  return kind == 5 || kind == 14 || kind == 6 || id == ID_PAGE_BACK || id == ID_PAGE_FWD;
}

// The areas around a widget that change when its highlight does.
struct Rect {
  int x0, y0, x1, y1;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
};
void grow_to(Rect* d, int x0, int y0, int x1, int y1) {
  // An empty rectangle is replaced and not extended; otherwise every area would stretch back to
  // the origin.
  if (d->empty()) {
    *d = {x0, y0, x1, y1};
    return;
  }
  if (x0 < d->x0) d->x0 = x0;
  if (y0 < d->y0) d->y0 = y0;
  if (x1 > d->x1) d->x1 = x1;
  if (y1 > d->y1) d->y1 = y1;
}
void dirty_add(Rect* d, int id) {
  if (!id) return;
  if (id == ID_STRIP) {
    grow_to(d, 0, 60, QMENU_W, 139);
    return;
  }
  const menu_hit* r = hit_of(id);
  if (!r) return;
  grow_to(d, r->x - 8, r->y - 8, r->x + r->w + 8, r->y + r->h + 8);
  // Widgets that enclose this one are added too, except those at least 1080 wide, which would push
  // the area towards a full redraw.
  for (int i = 0; i < M.nhits; ++i) {
    const menu_hit& o = M.hits[i];
    if (&o == r || o.w >= 1080) continue;
    if (o.x <= r->x && o.y <= r->y && o.x + o.w >= r->x + r->w && o.y + o.h >= r->y + r->h)
      grow_to(d, o.x - 8, o.y - 8, o.x + o.w + 8, o.y + o.h + 8);
  }
}

}  // namespace

// The texts of one drawing pass, in the order drawn, for the menu's log.
void note_text(const char* text) {
  // One byte is kept for the terminator. A text that does not fit together with its separator is
  // left out whole, never cut.
  const size_t room = sizeof M.shown - 1 - M.shown_len;
  const size_t n = std::strlen(text);
  const size_t take = (M.shown_len ? n + 3 : n) <= room ? n : 0;
  if (!take) return;
  if (M.shown_len) {
    std::memcpy(M.shown + M.shown_len, " | ", 3);
    M.shown_len += 3;
  }
  std::memcpy(M.shown + M.shown_len, text, take);
  M.shown_len += take;
  M.shown[M.shown_len] = 0;
}

namespace {

// Each band redraws the whole layout, clipped: the first pass of a redraw
// tells the log what the page shows.
void draw_pass() {
  layout(2);
  M.cv.on_text = nullptr;
}

void draw_band(int x, int y, int w, int h) {
  // Set as the limit and not the clip, so clipping done during the layout cannot reach outside the
  // band.
  qc_limit(&M.cv, x, y, w, h);
  draw_pass();
}

void log_place() {
  // The count of openings is compared as well, so reopening the menu at the same place is still
  // logged.
  if (M.placed && M.placed_tab == M.tab && M.placed_screen == M.screen && M.placed_modal == M.modal &&
      M.placed_focus == M.focus && M.placed_opens == M.opens && std::strcmp(M.placed_field, M.kbuf) == 0)
    return;
  M.placed = true;
  M.placed_tab = M.tab;
  M.placed_screen = M.screen;
  M.placed_modal = M.modal;
  M.placed_focus = M.focus;
  M.placed_opens = M.opens;
  std::memcpy(M.placed_field, M.kbuf, sizeof M.placed_field);
  vdl_log("[MENU] tab %d screen %d modal %d focus %d field '%s'\n", M.tab, M.screen, M.modal, M.focus, M.kbuf);
}

void log_shown() {
  const u32 h = fnv(kFnvBasis, M.shown, M.shown_len);
  if (h == M.shown_hash) return;
  M.shown_hash = h;
  vdl_log("[MENU] shows: %s\n", M.shown);
}

}  // namespace

const menu_online_ops* menu_online = &kOnline;

// Only the pointer is kept, so the table must outlive its use; null goes back to the built-in one.
void menu_set_online_ops(const menu_online_ops* ops) { menu_online = ops ? ops : &kOnline; }

// This also clears the drawn flag, so the next render is a full one. The menu_online table is
// outside M and stays as set.
void menu_reset() { std::memset(&M, 0, sizeof M); }

bool qmenu_log_on() {
  // Read once, at the first call; changing the variable later has no effect.
  static const bool on = vdl_env_set("VDL_MENU_LOG") != 0;
  return on;
}

// A tab outside 0 to 4 keeps the current one. Clearing the pressed widget keeps a trigger held
// during opening from clicking on release.
void qmenu_open(int tab) {
  ++M.opens;
  if (tab >= 0 && tab <= 4) M.tab = tab;
  M.screen = 0;
  M.modal = 0;
  M.pressed = 0;
  M.focus = M.tab == 4 ? ID_STRIP : ID_RESUME;
}

int qmenu_tab() { return M.tab; }

bool qmenu_pointer(float* x, float* y) {
  if (!M.have_pointer) return false;
  if (x) *x = M.ptr_x;
  if (y) *y = M.ptr_y;
  return true;
}

bool qmenu_modal() { return M.modal != 0; }

int qmenu_update(qmenu_host* host, const qmenu_input* in) {
  M.host = host;
  refresh_online();
  menu_online->menu_shown(M.tab == 4);
  clear_events();
  const double now = in->time;
  const double dt = M.have_time ? now - M.last_time : 0.0;
  M.last_time = now;
  M.have_time = true;

  // Pointer: smoothed, snapping after an absence, a jump or a bad time step.
  const bool finite = std::isfinite(in->ptr_x) && std::isfinite(in->ptr_y);
  if (in->ptr_valid && finite) {
    // Small jitter of the pointer does not end stick mode; a move of more than 3 units between two
    // frames or a trigger press does.
    if ((M.have_raw && (std::fabs(in->ptr_x - M.raw_x) > 3 || std::fabs(in->ptr_y - M.raw_y) > 3)) || in->trig_pressed)
      M.stick_mode = false;
    M.raw_x = in->ptr_x;
    M.raw_y = in->ptr_y;
    M.have_raw = true;
    if (!M.have_pointer || std::fabs(M.raw_x - M.ptr_x) > 80 || std::fabs(M.raw_y - M.ptr_y) > 80 || !(dt > 0) ||
        dt > 0.25) {
      M.ptr_x = M.raw_x;
      M.ptr_y = M.raw_y;
    } else {
      // Smoothing with a time constant of 35 ms, independent of the frame rate: at 90 frames a
      // second k is about 0.27, so each frame closes some 27 % of the gap.
      const float k = float(1.0 - std::exp(-dt / 0.035));
      M.ptr_x += (M.raw_x - M.ptr_x) * k;
      M.ptr_y += (M.raw_y - M.ptr_y) * k;
    }
    M.have_pointer = true;
    M.hover = M.stick_mode ? 0 : pick();
  } else {
    M.hover = 0;
    M.have_pointer = false;
    M.have_raw = false;
  }

  // Trigger: press-and-release clicks; steppers and page buttons act at the
  // press, sliders drag while held.
  if (in->trig_pressed && !M.stick_mode) {
    M.pressed = M.hover;
    M.repeat_at = now + 0.4;
    const int kind = M.pressed >> 8;
    if (kind == 5 || kind == 14 || M.pressed == ID_PAGE_BACK || M.pressed == ID_PAGE_FWD) M.ev_click = M.pressed;
    if (kind == 6) {
      M.ev_drag = M.pressed;
      M.ev_drag_x = M.ptr_x;
    }
  } else if (in->trig_held && M.pressed) {
    const int kind = M.pressed >> 8;
    if (kind == 6 && M.have_pointer) {
      M.ev_drag = M.pressed;
      M.ev_drag_x = M.ptr_x;
    }
    // Repeats only while the pointer is still on the pressed widget; the first repeat comes 0.4 s
    // after the press, later ones at least 0.09 s apart.
    if ((kind == 5 || kind == 14) && M.hover == M.pressed && now >= M.repeat_at) {
      M.ev_click = M.pressed;
      M.repeat_at = now + 0.09;
    }
  }
  if (in->trig_released) {
    // Moving off the widget before letting go cancels the click.
    if (M.pressed && !acts_at_press(M.pressed) && M.hover == M.pressed) M.ev_click = M.pressed;
    M.pressed = 0;
  }
  // Also forgets the press when the trigger is up but no release was reported.
  if (!in->trig_held) M.pressed = 0;

  // Stick and keys.
  const float sx = std::isfinite(in->stick_x) ? in->stick_x : 0.0f;
  const float sy = std::isfinite(in->stick_y) ? in->stick_y : 0.0f;
  int dx = stick_axis(sx, sy, &M.stick_dx, now);
  int dy = stick_axis(sy, sx, &M.stick_dy, now);
  dx += in->key_dx > 0 ? 1 : in->key_dx < 0 ? -1 : 0;
  dy += in->key_dy > 0 ? 1 : in->key_dy < 0 ? -1 : 0;

  if (dx || dy || in->select || in->tab_step) {
    if (!M.stick_mode && !in_foci(M.focus)) M.focus = M.modal ? ID_CONFIRM : ID_RESUME;
    M.stick_mode = true;
    M.hover = 0;
    if (in->tab_step && !M.modal) {
      switch_tab(in->tab_step);
      // The old tab's widgets go away, so focus is kept only on the four ids from ID_RESUME and
      // otherwise moves to the strip.
      if (M.focus < ID_RESUME || M.focus > ID_RESUME + 3) M.focus = ID_STRIP;
    }
    // When both axes ask for a step in the same frame, the vertical one wins.
    if (dy) {
      move_focus(0, dy);
    } else if (dx) {
      move_focus(dx, 0);
    }
  }
  if (in->select && M.stick_mode) M.ev_click = M.focus;
  if (in->back) {
    // Back undoes one level per press: first the modal, then the open screen, and finally it only
    // moves focus to the strip.
    if (M.modal) {
      M.modal = 0;
      M.focus = ID_RESUME;
    } else if (M.tab == 4 && M.screen != 0) {
      M.screen = 0;
      menu_online->browse(0);
      M.focus = ID_STRIP;
    } else {
      M.focus = ID_STRIP;
      M.stick_mode = true;
      M.hover = 0;
    }
  }

  // Remembered because layout(0) may close the modal, and focus then has to leave the modal's
  // widgets.
  const int was_modal = M.modal;
  layout(0);
  if (was_modal && !M.modal) M.focus = ID_RESUME;

  // The actions just applied may have changed the online state, so it is fetched again. The events
  // are cleared so that layout(1) cannot see them a second time.
  refresh_online();
  clear_events();
  layout(1);
  if (M.nfoci > 0 && !in_foci(M.focus)) M.focus = M.modal ? ID_CONFIRM : ID_RESUME;
  // Picked again because the widgets under the pointer may have changed with the new list.
  if (M.have_pointer) M.hover = M.stick_mode ? 0 : pick();
  if (qmenu_log_on()) log_place();
  return M.hover;
}

bool qmenu_render(qmenu_host* host, u32* pixels, double time, int rect[4]) {
  M.host = host;
  // The visible state, with the fast-changing live values left out.
  u8 rec[4 * 5 + 64 + 4 * 14 + 4 * 4 + 3];
  // The array size above is the exact sum of what is written: 20 + 64 + 56 + 16 + 3 = 159 bytes. A
  // field added below needs the same bytes added there.
  size_t n = 0;
  auto put = [&](s32 v) {
    for (int k = 0; k < 4; ++k) rec[n++] = u8(v >> (8 * k));
  };
  put(M.tab);
  put(M.screen);
  put(M.page);
  put(M.modal);
  put(M.stick_mode);
  std::memcpy(rec + n, M.kbuf, 64);
  n += 64;
  for (int i = 0; i < 14; ++i) put(host && host->menu_get ? host->menu_get(i) : 0);
  put(host ? host->boot_side : 0);
  put(host ? host->boot_resolution : 0);
  put(host ? host->eye_width : 0);
  put(host ? host->eye_height : 0);
  rec[n++] = host ? host->preset_not_applied : 0;
  rec[n++] = host ? host->options_saved : 0;
  rec[n++] = M.modal == 7 && M.klower;
  // Works on a copy so that the live values can be zeroed for the hash without being lost for
  // drawing.
  online_view v = M.view;
  v.ping = 0;
  v.link_up = v.link_lagging = 0;
  v.drop_seconds = 0;
  v.mic_level = v.partner_level = 0;
  v.talking = 0;
  u32 vis = fnv(kFnvBasis, rec, n);
  vis = fnv(vis, &v, sizeof v);
  vis = fnv(vis, M.games, sizeof(online_game) * size_t(M.ngames));
  vis = fnv_i32(vis, M.ngames);
  if (M.modal == 7 && M.kerror[0]) vis = fnv(vis, M.kerror, std::strlen(M.kerror));

  const int hover = M.stick_mode ? 0 : M.hover;
  const int focus = M.stick_mode ? M.focus : 0;
  u32 inter = fnv_i32(kFnvBasis, hover);
  inter = fnv_i32(inter, M.pressed);
  inter = fnv_i32(inter, focus);
  inter = fnv(inter, M.help, std::strlen(M.help));

  u32 live = fnv_i32(kFnvBasis, M.view.mic_level);
  live = fnv_i32(live, M.view.partner_level);
  // Compared in steps of 10, so a ping going from 42 to 47 causes no redraw.
  live = fnv_i32(live, M.view.ping / 10);
  live = fnv_i32(live, M.view.drop_seconds);
  live = fnv_i32(live, M.view.link_up);
  live = fnv_i32(live, M.view.link_lagging);
  live = fnv_i32(live, M.view.talking);
  const bool live_due = M.tab == 4 && live != M.live_hash && time - M.live_time >= 0.15;

  // The pixels and rect are left untouched when this returns false.
  if (M.drawn && vis == M.vis_hash && inter == M.int_hash && !live_due) return false;

  qc_init(&M.cv, pixels, QMENU_W, QMENU_H);
  const bool logs = qmenu_log_on();
  if (logs) {
    M.cv.on_text = note_text;
    M.shown_len = 0;
    M.shown[0] = 0;
  }
  Rect out{0, 0, QMENU_W, QMENU_H};
  bool full = !M.drawn || vis != M.vis_hash;
  // A partial redraw counts on the buffer still holding the last drawing. Both the old and the new
  // highlight are added, so the old one is erased.
  if (!full) {
    Rect d{0, 0, 0, 0};
    dirty_add(&d, M.drawn_hover);
    dirty_add(&d, M.drawn_pressed);
    dirty_add(&d, M.drawn_focus);
    dirty_add(&d, hover);
    dirty_add(&d, M.pressed);
    dirty_add(&d, focus);
    if (live_due) grow_to(&d, 0, 135, QMENU_W, 563);
    grow_to(&d, 3, 567, QMENU_W - 3, 603);
    if (d.x0 > 3) d.x0 = 3;
    if (d.x1 < QMENU_W - 3) d.x1 = QMENU_W - 3;
    if (d.x0 < 0) d.x0 = 0;
    if (d.y0 < 0) d.y0 = 0;
    if (d.x1 > QMENU_W) d.x1 = QMENU_W;
    if (d.y1 > QMENU_H) d.y1 = QMENU_H;
    // Each band runs the whole layout, so for a large area a single full pass is used in place of
    // up to three.
    if (s64(d.x1 - d.x0) * (d.y1 - d.y0) > 489216) {
      full = true;
    } else {
      // The bands do not overlap: rows 567 to 602 are always drawn, then whatever lies above and
      // below them. An area from 300 to 603 needs just two.
      draw_band(0, 567, QMENU_W, 36);
      if (d.y0 < 567) draw_band(d.x0, d.y0, d.x1 - d.x0, 567 - d.y0);
      if (d.y1 > 603) draw_band(d.x0, 603, d.x1 - d.x0, d.y1 - 603);
      out = d;
    }
  }
  if (full) {
    qc_limit(&M.cv, 0, 0, QMENU_W, QMENU_H);
    draw_pass();
  }
  if (logs) log_shown();
  M.drawn = true;
  M.vis_hash = vis;
  M.int_hash = inter;
  M.drawn_hover = hover;
  M.drawn_pressed = M.pressed;
  M.drawn_focus = focus;
  // When only a highlight was redrawn the old live hash stays, so a pending change in the live
  // values is still noticed in a later frame.
  if (full || live_due) {
    M.live_hash = live;
    M.live_time = time;
  }
  if (rect) {
    rect[0] = out.x0;
    rect[1] = out.y0;
    rect[2] = out.x1 - out.x0;
    rect[3] = out.y1 - out.y0;
  }
  return true;
}
