// The menu's state shared by its input, layout, widget and ONLINE-tab files.
#pragma once
#include "online/online_menu.h"
#include "ui/canvas.h"
#include "ui/menu.h"

// Widget ids: kind << 8 | index.
enum : int {
  ID_TAB = 256,      // + tab
  ID_RESUME = 512,   // bottom row 512-515
  ID_ROW = 768,      // + item
  ID_SEG = 1024,     // + item * 8 + choice
  ID_STEP = 1280,    // + item * 2 (minus), + 1 (plus)
  ID_SLIDER = 1536,  // + item
  ID_RESET = 1792,   // + item
  ID_PRESET = 2048,  // + preset
  ID_ON = 2304,      // ONLINE page items and buttons
  ID_CHANGE_NAME = 2310,
  ID_MUTE = 2311,
  ID_BACK = 2313,
  ID_REFRESH = 2314,
  ID_EDIT_ADDR = 2316,
  ID_JOIN_ADDR = 2317,
  ID_PAGE_BACK = 2318,
  ID_PAGE_FWD = 2319,
  ID_CHANGE_SERVER = 2320,
  ID_GAME = 2560,  // + game-list entry
  ID_KEY = 2816,   // + key
  ID_CANCEL = 3072,
  ID_CONFIRM = 3073,
  ID_DEFAULT = 3074,
  ID_CLEAR = 3075,
  ID_CASE = 3076,
  KIND_VOICE = 13,  // box choice "Voice chat"
  ID_VOL_MINUS = 3584,
  ID_VOL_PLUS = 3585,
  ID_VOL_ROW = 3840,
  ID_STRIP = 4096,
  KIND_CREDIT = 17,  // box choice "Join with a credit"
};

enum : int { MAX_HITS = 200, MAX_FOCI = 120 };

struct menu_hit {
  s32 id, x, y, w, h;
};
struct menu_focus {
  s32 id, row, col, beh;  // beh: 0 plain, 1 cycles a choice, 2 steps a number, 3 switches the tab
};

// The operations the menu calls on the online layer; tests replace them.
struct menu_online_ops {
  void (*get_view)(online_view*);
  int (*games)(online_game*, int);
  void (*menu_shown)(int);
  void (*browse)(int);
  void (*refresh)();
  void (*join_game)(int);
  void (*host_room)();
  void (*quick)();
  void (*host_lan)();
  void (*join_code)(const char*);
  void (*join_ip)();
  void (*rejoin)();
  void (*leave)();
  void (*set_name)(const char*);
  bool (*set_join_ip)(const char*);
  const char* (*set_server)(const char*);
  const char* (*default_server)();
  void (*set_join_credit)(int);
  void (*set_voice)(int);
  void (*set_push_to_talk)(int);
  void (*toggle_mute)();
  void (*set_volume)(int);
};
extern const menu_online_ops* menu_online;
// Points the menu at other online operations (null: the online layer's).
void menu_set_online_ops(const menu_online_ops* ops);
// Puts the menu back into its start state (tests).
void menu_reset();

struct menu_state {
  int tab, screen, page, modal;
  int pressed, focus;
  bool have_pointer;
  float ptr_x, ptr_y;
  bool stick_mode;
  int hover;
  double repeat_at;
  int stick_dx, stick_dy;
  double stick_next;
  int ev_click, ev_adjust, ev_adjust_dir, ev_drag;
  float ev_drag_x;
  bool klower;
  char kbuf[64];
  char kerror[128];  // empty: none
  char help[200];
  menu_hit hits[MAX_HITS];
  int nhits;
  menu_focus foci[MAX_FOCI];
  int nfoci;
  int pass, frow;
  qmenu_host* host;
  online_view view;
  online_game games[32];
  int ngames;
  // Pointer memory between frames.
  bool have_raw;
  float raw_x, raw_y;
  double last_time;
  bool have_time;
  // Redraw memory.
  bool drawn;
  u32 vis_hash, int_hash, live_hash;
  int drawn_hover, drawn_pressed, drawn_focus;
  double live_time;
  qcanvas cv;
  // The menu's log (qmenu_log_on): the times it was opened, the place and
  // the hash of the texts last logged, and the texts of the redraw drawing.
  int opens;
  bool placed;
  int placed_tab, placed_screen, placed_modal, placed_focus, placed_opens;
  char placed_field[64];
  u32 shown_hash;
  char shown[8192];
  size_t shown_len;
};
extern menu_state M;

// The whole panel in one of the three passes (0 events, 1 hit rectangles and
// focus entries, 2 drawing).
void layout(int pass);
// Adds a text the drawing pass drew to the menu's log of the redraw (M.shown,
// the texts separated by " | "); a text that does not fit whole, with its
// terminator, is left out.
void note_text(const char* text);
void online_tab();
void online_dialog();
void restart_dialog();

// ---- widget helpers (menu_widgets.cpp) ----
constexpr u32 C_WHITE = 0xFFF6F3EE;
constexpr u32 C_GREY = 0xFFB5A68F;
constexpr u32 C_AMBER = 0xFF6ECAFF;
constexpr u32 C_GREEN = 0xFF96EB8C;
constexpr u32 C_RED = 0xFF7896FF;
constexpr u32 C_DIM = 0xFF85735B;
constexpr u32 C_LINE = 0xFF47331F;
constexpr u32 C_PANEL = 0xF51D130C;
constexpr u32 C_CYAN = 0xFFCFB736;
constexpr u32 C_CONTENT = 0xFF281B11;
constexpr u32 C_CARD = 0xFF1A110A;
constexpr u32 C_HI = 0xFF3D2B1A;
constexpr u32 C_LIST = 0xFF24180E;
constexpr u32 C_RESUME_BG = 0xFF0F1D24;
constexpr u32 C_RESUME_BORDER = 0xFF26546B;
constexpr u32 C_INK = 0xFF06121A;
constexpr u32 C_TRACK = 0xFF4B3824;
constexpr u32 C_TICK = 0xFF74624C;
constexpr u32 C_CHIP = 0xFF35261A;
constexpr u32 C_CHIP_BORDER = 0xFF57422E;
constexpr u32 C_DISABLED = 0xFF487A96;
constexpr u32 C_WARN_INK = 0xFF070D2A;
constexpr u32 C_VEIL = 0xB80B0704;
constexpr u32 C_DIALOG = 0xFF261A10;

inline bool drawing() { return M.pass == 2; }
void add_hit(int id, float x, float y, float w, float h);
void add_focus(int id, int row, float col, int beh);
bool hovered(int id);  // under the pointer, pointer mode
bool focused(int id);  // focused, stick mode
inline bool hot(int id) { return hovered(id) || focused(id); }
bool clicked(int id);  // this frame's click, pass 0
int adjusted(int id);  // this frame's left/right on the widget: -1, +1 or 0
void set_help(const char* text);
// Text baseline that centres capitals of the font on a line.
inline float mid_line(float y, float h, int font) { return y + h / 2 + 0.36f * float(qc_font_size(font)); }

bool button(int id, float x, float y, float w, float h, const char* label, int font, int style, const char* help);
bool step_button(int id, float x, float y, float w, float h, int direction);
int box_choice(int kind, float y, const char* label, const char* const* choices, int count, int current,
               const char* help);
void meter(float right, float y, int level);
void kv(float y, const char* name, const char* value, u32 colour);
int para(int font, float x, float y, float width, float line_h, const char* text, u32 colour, int max_lines);
void icon(int type, float cx, float cy, float size, u32 colour);
void kbd(float* pen, float y, const char* key, const char* desc);
float kbd_width(const char* key, const char* desc);
void modal_buttons(float px, float py, float pw, const char* confirm);
void card(float x, float y, float w, float h, const char* title, u32 title_colour, u32 border);
bool online_running();
