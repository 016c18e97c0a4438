// The menu's shared widgets. Each records its hit rectangle (and, where the
// caller asks, a focus entry) in every pass, reports its events in pass 0 and
// draws in pass 2, so that what is drawn matches what can be hit.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "ui/menu_internal.h"

namespace {

// Builds the menu's controls as plain calls that keep nothing of their own: hit and focus tables,
// the hovered or focused id and the pending event sit in the shared M, and a control is matched to
// them by its id. add_hit and add_focus fill the tables, small predicates test an id against M,
// and button, step_button and box_choice join both with drawing and hand the event back as their
// return value. para and kbd measure text even when nothing is drawn, so layout stays the same
// from pass to pass. modal_buttons goes further and acts on the click itself.
constexpr float kPi = 3.14159265358979f;

int to_int(float v) { return int(std::floor(v + 0.5f)); }

// A stroked arc with an arrowhead at angle `head`, pointing along the arc
// (dir +1: towards growing angles, -1: against them).
void arrow_arc(float cx, float cy, float r, float a, float b, float head, int dir, float s, float sw, u32 col) {
  qc_arc(&M.cv, cx, cy, r, a, b, sw, col);
  const float px = cx + r * std::cos(head), py = cy + r * std::sin(head);
  // The tangent of the circle at `head`, which is the derivative of (cos, sin), turned round when
  // dir is -1.
  const float tx = -std::sin(head) * float(dir), ty = std::cos(head) * float(dir);
  const float nx = std::cos(head), ny = std::sin(head);
  const float tip = 0.22f * s, base = 0.17f * s;
  // The tip lies ahead along the tangent; the two base corners lie on the radius, equally far
  // inside and outside the stroke's centre line.
  const float pts[] = {px + tx * tip, py + ty * tip, px + nx * base, py + ny * base, px - nx * base, py - ny * base};
  qc_poly(&M.cv, pts, 3, col);
}

}  // namespace

void add_hit(int id, float x, float y, float w, float h) {
  // A full table drops the entry silently: the widget is still drawn but has no rectangle to hit.
  if (M.nhits >= MAX_HITS) return;
  M.hits[M.nhits++] = {id, to_int(x), to_int(y), to_int(w), to_int(h)};
}

void add_focus(int id, int row, float col, int beh) {
  if (M.nfoci >= MAX_FOCI) return;
  M.foci[M.nfoci++] = {id, row, to_int(col), beh};
}

// Hover counts only outside stick mode and focus only inside it, so the two are never true
// together. Id 0 stands for nothing and matches in none of these four tests, even while the field
// in M is 0 too.
bool hovered(int id) { return !M.stick_mode && id && M.hover == id; }
bool focused(int id) { return M.stick_mode && id && M.focus == id; }
bool clicked(int id) { return M.pass == 0 && id && M.ev_click == id; }
int adjusted(int id) { return M.pass == 0 && id && M.ev_adjust == id ? M.ev_adjust_dir : 0; }

void set_help(const char* text) {
  // Null leaves the text already set in place; otherwise the last caller in a pass wins. Text
  // longer than M.help is cut.
  if (!text) return;
  std::snprintf(M.help, sizeof M.help, "%s", text);
}

bool online_running() { return M.view.state != ONLINE_VIEW_NONE; }

// Records only the hit rectangle; a caller that wants the button reachable by focus adds the entry
// itself, as modal_buttons does. A null help leaves the help text alone.
bool button(int id, float x, float y, float w, float h, const char* label, int font, int style, const char* help) {
  add_hit(id, x, y, w, h);
  const bool hi = hot(id);
  if (hi) set_help(help);
  if (drawing()) {
    u32 ink;
    if (style == 1) {
      qc_rrect(&M.cv, x, y, w, h, 12, C_AMBER);
      if (hi) qc_rrect_line(&M.cv, x - 4, y - 4, w + 8, h + 8, 15, 3, C_WHITE);
      ink = C_INK;
    } else {
      const float r = style == 2 ? 10.0f : 12.0f;
      qc_rrect(&M.cv, x, y, w, h, r, hi ? C_HI : C_CARD);
      qc_rrect_line(&M.cv, x, y, w, h, r, 2, hi ? C_AMBER : C_LINE);
      ink = hi ? C_AMBER : C_WHITE;
    }
    // The label keeps 8 units free on each side, so a button 180 wide has 164 for its text.
    qc_text_fit(&M.cv, font, x + 8, mid_line(y, h, font), w - 16, label, ink, 1);
  }
  return clicked(id);
}

bool step_button(int id, float x, float y, float w, float h, int direction) {
  add_hit(id, x, y, w, h);
  if (drawing()) {
    const bool hi = M.pressed == id || hovered(id);
    const float r = w <= 45 ? 10.0f : 14.0f;
    qc_rrect(&M.cv, x, y, w, h, r, C_CARD);
    qc_rrect_line(&M.cv, x, y, w, h, r, 2, hi ? C_AMBER : C_LINE);
    // Direction 1 gives the triangle pointing left, any other value the one pointing right.
    icon(direction == 1 ? 1 : 2, x + w / 2, y + h / 2, h / 2, hi ? C_AMBER : C_WHITE);
  }
  return clicked(id);
}

// Returns the index of the newly chosen box, or -1 when nothing was chosen; the caller stores it.
// `kind` must not be 0, since the first box would then get id 0, which never counts as hovered or
// clicked.
int box_choice(int kind, float y, const char* label, const char* const* choices, int count, int current,
               const char* help) {
  // Boxes use kind * 256 + 0 to 7, so 9 keeps the row's own id apart from theirs.
  const int row_id = kind * 256 + 9;
  add_hit(row_id, 571, y, 520, 38);
  // 831 is the middle of the row, 571 + 520 / 2.
  add_focus(row_id, M.frow++, 831, 1);
  float widths[8];
  float total = 0;
  // `widths` holds eight entries, so later choices are neither shown nor selectable. The clamp has
  // to come before the first loop.
  if (count > 8) count = 8;
  for (int i = 0; i < count; ++i) {
    const int tw = qc_text_width(4, choices[i], 0);
    widths[i] = tw >= 45 ? float(tw + 28) : 72.0f;
    total += widths[i];
  }
  // The strip ends at x = 1071 and grows to the left. Text widths 40 and 50 give boxes of 72 and
  // 78, so cw = 150 + 3 + 6 = 159 and cx = 912; the boxes start at 915 and 990, and the last ends
  // at 1068, one gap before the edge.
  const float gap = 3, cw = total + gap * float(count - 1) + 2 * gap;
  const float cx = 1071 - cw, cy = y + 3;
  bool any_hot = hot(row_id);
  float sx = cx + gap;
  for (int i = 0; i < count; ++i) {
    add_hit(kind * 256 + i, sx, cy + 3, widths[i], 26);
    any_hot = any_hot || hovered(kind * 256 + i);
    sx += widths[i] + gap;
  }
  if (any_hot) set_help(help);
  if (drawing()) {
    qc_text(&M.cv, 2, 591, mid_line(y, 38, 2), label, C_GREY, 0);
    qc_rrect(&M.cv, cx, cy, cw, 32, 10, C_CARD);
    qc_rrect_line(&M.cv, cx, cy, cw, 32, 10, 1, C_LINE);
    // Walks the boxes from the same start and with the same steps as the hit loop above; a change
    // to one has to be made in both.
    sx = cx + gap;
    for (int i = 0; i < count; ++i) {
      const int id = kind * 256 + i;
      u32 ink = C_GREY;
      if (i == current) {
        qc_rrect(&M.cv, sx, cy + 3, widths[i], 26, 8, C_AMBER);
        ink = C_INK;
      } else if (hovered(id)) {
        qc_rrect(&M.cv, sx, cy + 3, widths[i], 26, 8, C_HI);
        ink = C_WHITE;
      }
      qc_text_fit(&M.cv, 4, sx + 4, mid_line(cy + 3, 26, 4), widths[i] - 8, choices[i], ink, 1);
      sx += widths[i] + gap;
    }
    if (focused(row_id)) qc_rrect_line(&M.cv, 579, y, 504, 38, 10, 2, C_AMBER);
  }
  // An empty list has to leave here, because the remainders below would divide by zero.
  if (M.pass != 0 || count <= 0) return -1;
  for (int i = 0; i < count; ++i)
    if (clicked(kind * 256 + i)) return i;
  // The remainder of a negative number is negative in C++, so count is added before the second
  // one: from 0 with d = -1 and three choices, -1 + 3 gives 2, the last.
  if (const int d = adjusted(row_id)) return ((current + d) % count + count) % count;
  // A click on the row outside the boxes steps on by one and wraps to the first.
  if (clicked(row_id)) return (current + 1) % count;
  return -1;
}

// Bars 1 to `level` are lit: 0 lights none and 8 or more lights all. Bars are 8 wide at a pitch of
// 11, so the last one ends 3 before `right`.
void meter(float right, float y, int level) {
  if (!drawing()) return;
  for (int k = 1; k <= 8; ++k)
    qc_rrect(&M.cv, right - 88 + float(k - 1) * 11, y + 10, 8, 18, 2, level >= k ? C_GREEN : C_TRACK);
}

void kv(float y, const char* name, const char* value, u32 colour) {
  if (!drawing()) return;
  qc_text(&M.cv, 2, 49, y + 19 + 0.36f * 20, name, C_GREY, 0);
  qc_text_fit(&M.cv, 5, 231.4f, y + 19 + 0.36f * 20, 297.6f, value, colour, 2);
}

// Wraps text greedily and returns the number of lines used, also when nothing is drawn, so a
// caller can place what follows. With 10 units a character and a width of 120, "alpha beta gamma"
// fits up to the "g", goes back to the blank at 10 and gives "alpha beta" and "gamma".
int para(int font, float x, float y, float width, float line_h, const char* text, u32 colour, int max_lines) {
  if (!text) return 0;
  int lines = 0;
  const char* p = text;
  char buf[512];
  while (*p && lines < max_lines) {
    if (lines > 0)
      while (*p == ' ') ++p;
    // Only blanks were left, so they do not count as a line.
    if (!*p) break;
    const float base = y + float(lines) * line_h;
    // The last allowed line gets all the remaining text at once, and qc_text_fit deals with the
    // width.
    if (lines == max_lines - 1) {
      if (drawing()) qc_text_fit(&M.cv, font, x, base, width, p, colour, 0);
      ++lines;
      break;
    }
    // Grow the line character by character while it fits.
    size_t fit = 0, blank = 0;
    bool had_blank = false;
    const char* q = p;
    while (*q) {
      const char* next = q;
      qc_utf8_next(&next);
      const size_t len = size_t(next - p);
      // Keeps room for the closing zero. Leaving the loop here has *q still set, so a stretch this
      // long is wrapped like one that is too wide.
      if (len >= sizeof buf) break;
      std::memcpy(buf, p, len);
      buf[len] = 0;
      if (float(qc_text_width(font, buf, 0)) > width) break;
      if (*q == ' ') {
        blank = size_t(q - p);
        had_blank = true;
      }
      fit = len;
      q = next;
    }
    size_t take = fit;
    if (*q) {  // the text goes on: end at the last blank
      if (had_blank && blank > 0) take = blank;
      // Not even one character fits the width. Taking one whole UTF-8 character anyway keeps p
      // moving; otherwise each line would come out empty.
      if (take == 0) {  // at least one character
        const char* next = p;
        qc_utf8_next(&next);
        take = size_t(next - p);
      }
    }
    if (take >= sizeof buf) take = sizeof buf - 1;
    std::memcpy(buf, p, take);
    buf[take] = 0;
    if (drawing()) qc_text(&M.cv, font, x, base, buf, colour, 0);
    p += take;
    ++lines;
  }
  return lines;
}

// `s` is the size that shapes and stroke scale with, around the centre (cx, cy). An unknown type
// draws nothing.
void icon(int type, float cx, float cy, float s, u32 col) {
  if (!drawing() || type < 0 || type > 17) return;
  // Strokes never get thinner than 2: s = 20 gives 2.6, while s = 10 would give 1.3 and is raised
  // to 2.
  const float sw = s * 0.13f > 2 ? s * 0.13f : 2;
  qcanvas* c = &M.cv;
  switch (type) {
    case 0: {
      const float p[] = {cx - 0.3f * s, cy - 0.38f * s, cx + 0.4f * s, cy, cx - 0.3f * s, cy + 0.38f * s};
      qc_poly(c, p, 3, col);
      break;
    }
    case 1: {
      const float p[] = {cx + 0.25f * s, cy - 0.35f * s, cx - 0.3f * s, cy, cx + 0.25f * s, cy + 0.35f * s};
      qc_poly(c, p, 3, col);
      break;
    }
    case 2: {
      const float p[] = {cx - 0.25f * s, cy - 0.35f * s, cx + 0.3f * s, cy, cx - 0.25f * s, cy + 0.35f * s};
      qc_poly(c, p, 3, col);
      break;
    }
    case 3:
    case 6:
    case 17:
      arrow_arc(cx, cy, 0.34f * s, 0.5f, 5.4f, 5.4f, 1, s, sw, col);
      break;
    case 5:
      // The left-right mirror image of the arc above: each angle a becomes kPi - a, which flips
      // the cosine and keeps the sine. Start and end change places, and the arrow runs against the
      // angles.
      arrow_arc(cx, cy, 0.34f * s, kPi - 5.4f, kPi - 0.5f, kPi - 5.4f, -1, s, sw, col);
      break;
    case 4:
      qc_arc(c, cx, cy, 0.3f * s, 0, 2 * kPi, sw, col);
      qc_line(c, cx, cy - 0.5f * s, cx, cy - 0.16f * s, sw, col);
      qc_line(c, cx, cy + 0.16f * s, cx, cy + 0.5f * s, sw, col);
      qc_line(c, cx - 0.5f * s, cy, cx - 0.16f * s, cy, sw, col);
      qc_line(c, cx + 0.16f * s, cy, cx + 0.5f * s, cy, sw, col);
      qc_circle(c, cx, cy, sw * 0.6f, col);
      break;
    case 7:
      qc_rrect(c, cx - 0.32f * s, cy - 0.05f * s, 0.64f * s, 0.5f * s, 0.08f * s, col);
      qc_arc(c, cx, cy - 0.18f * s, 0.2f * s, kPi, 2 * kPi, sw, col);
      qc_line(c, cx - 0.2f * s, cy - 0.18f * s, cx - 0.2f * s, cy - 0.05f * s, sw, col);
      qc_line(c, cx + 0.2f * s, cy - 0.18f * s, cx + 0.2f * s, cy - 0.05f * s, sw, col);
      break;
    case 8: {
      const float p[] = {cx - 0.48f * s, cy - 0.02f * s, cx, cy - 0.45f * s, cx + 0.48f * s, cy - 0.02f * s};
      qc_poly(c, p, 3, col);
      qc_rrect(c, cx - 0.32f * s, cy - 0.06f * s, 0.64f * s, 0.48f * s, 0.04f * s, col);
      break;
    }
    case 9:
      qc_rrect_line(c, cx - 0.48f * s, cy - 0.3f * s, 0.96f * s, 0.6f * s, 0.1f * s, sw * 0.8f, col);
      for (int r = 0; r < 2; ++r)
        for (int k = 0; k < 4; ++k)
          qc_rrect(c, cx - 0.32f * s + float(k) * 0.18f * s, cy - 0.17f * s + float(r) * 0.16f * s, 0.1f * s, 0.1f * s,
                   0, col);
      qc_rrect(c, cx - 0.22f * s, cy + 0.13f * s, 0.44f * s, 0.08f * s, 0, col);
      break;
    case 10:
      for (int k = -1; k <= 1; ++k)
        qc_line(c, cx - 0.36f * s, cy + float(k) * 0.26f * s, cx + 0.36f * s, cy + float(k) * 0.26f * s, sw, col);
      break;
    case 11: {
      const float p[] = {cx + 0.12f * s, cy - 0.5f * s, cx - 0.3f * s, cy + 0.08f * s, cx - 0.02f * s, cy + 0.08f * s,
                         cx - 0.12f * s, cy + 0.5f * s, cx + 0.3f * s, cy - 0.08f * s, cx + 0.02f * s, cy - 0.08f * s};
      qc_poly(c, p, 6, col);
      break;
    }
    case 12: {
      qc_line(c, cx - 0.4f * s, cy - 0.18f * s, cx + 0.25f * s, cy - 0.18f * s, sw, col);
      qc_line(c, cx - 0.25f * s, cy + 0.18f * s, cx + 0.4f * s, cy + 0.18f * s, sw, col);
      const float r[] = {cx + 0.48f * s, cy - 0.18f * s, cx + 0.22f * s, cy - 0.36f * s, cx + 0.22f * s, cy};
      const float l[] = {cx - 0.48f * s, cy + 0.18f * s, cx - 0.22f * s, cy, cx - 0.22f * s, cy + 0.36f * s};
      qc_poly(c, r, 3, col);
      qc_poly(c, l, 3, col);
      break;
    }
    case 13: {
      qc_arc(c, cx + 0.05f * s, cy, 0.26f * s, -kPi / 2, kPi / 2, sw, col);
      qc_line(c, cx - 0.02f * s, cy - 0.26f * s, cx + 0.05f * s, cy - 0.26f * s, sw, col);
      qc_line(c, cx - 0.2f * s, cy + 0.26f * s, cx + 0.05f * s, cy + 0.26f * s, sw, col);
      const float p[] = {cx - 0.46f * s, cy + 0.26f * s, cx - 0.18f * s,
                         cy + 0.08f * s, cx - 0.18f * s, cy + 0.44f * s};
      qc_poly(c, p, 3, col);
      break;
    }
    case 14: {
      const float p[] = {cx - 0.38f * s, cy + 0.06f * s, cx, cy - 0.38f * s, cx + 0.38f * s, cy + 0.06f * s};
      qc_poly(c, p, 3, col);
      qc_rrect(c, cx - 0.38f * s, cy + 0.2f * s, 0.76f * s, 0.14f * s, 0, col);
      break;
    }
    case 15:
      qc_line(c, cx - 0.3f * s, cy - 0.3f * s, cx + 0.3f * s, cy + 0.3f * s, sw, col);
      qc_line(c, cx + 0.3f * s, cy - 0.3f * s, cx - 0.3f * s, cy + 0.3f * s, sw, col);
      break;
    case 16:
      qc_circle(c, cx - 0.17f * s, cy + 0.04f * s, 0.2f * s, col);
      qc_circle(c, cx + 0.08f * s, cy - 0.06f * s, 0.27f * s, col);
      qc_circle(c, cx + 0.29f * s, cy + 0.1f * s, 0.16f * s, col);
      qc_rrect(c, cx - 0.37f * s, cy + 0.05f * s, 0.82f * s, 0.21f * s, 0.1f * s, col);
      break;
    default:
      break;
  }
}

// The chip is the key text plus 16, and 6 more separate it from the description, hence 22. kbd
// places its text by the same numbers, so both must change together.
float kbd_width(const char* key, const char* desc) {
  return float(qc_text_width(4, key, 0) + 22 + qc_text_width(1, desc, 0));
}

// `y` is the text line, with the chip reaching from 19 above it to 7 below. The pen moves on in
// every pass, by the entry's width plus 14: texts of 10 and 50 move it by 96.
void kbd(float* pen, float y, const char* key, const char* desc) {
  const float kw = float(qc_text_width(4, key, 0));
  if (drawing()) {
    qc_rrect(&M.cv, *pen, y - 19, kw + 16, 26, 7, C_CHIP);
    qc_rrect_line(&M.cv, *pen, y - 19, kw + 16, 26, 7, 1, C_CHIP_BORDER);
    qc_text(&M.cv, 4, *pen + 8, y, key, C_WHITE, 0);
    qc_text(&M.cv, 1, *pen + kw + 22, y, desc, C_GREY, 0);
  }
  *pen += kbd_width(key, desc) + 14;
}

void card(float x, float y, float w, float h, const char* title, u32 title_colour, u32 border) {
  if (!drawing()) return;
  qc_rrect(&M.cv, x, y, w, h, 16, C_CARD);
  qc_rrect_line(&M.cv, x, y, w, h, 16, 2, border);
  if (title) qc_text(&M.cv, 0, x + 20, y + 30, title, title_colour, 2);
}

// Lays out both buttons from the panel's right edge and carries out the click. With px = 100 and
// pw = 600, confirm starts at 488 and cancel at 294. Both share one focus row, so M.frow advances
// once.
void modal_buttons(float px, float py, float pw, const char* confirm) {
  const float cx = px + pw - 32 - 180, kx = cx - 14 - 180;
  const int row = M.frow++;
  const bool cancel =
      button(ID_CANCEL, kx, py, 180, 52, "CANCEL", 6, 0, "Closes this without changing anything. B does the same.");
  add_focus(ID_CANCEL, row, kx + 90, 0);
  // The confirm label in the largest font that fits the button.
  const int font = qc_text_width(6, confirm, 0) <= 164 ? 6 : qc_text_width(5, confirm, 0) <= 164 ? 5 : 4;
  const bool ok = button(ID_CONFIRM, cx, py, 180, 52, confirm, font, 1, nullptr);
  add_focus(ID_CONFIRM, row, cx + 90, 0);
  // Cancel is handled first and also clears the error text, so a message from a refused entry does
  // not show up in the next dialog.
  if (cancel) {
    M.modal = 0;
    M.kerror[0] = 0;
    return;
  }
  if (!ok) return;
  // Kept in a local because M.modal is set to 0 before the action is chosen or run.
  const int modal = M.modal;
  if (modal >= 1 && modal <= 3) {
    M.modal = 0;
    // Dialogs 1 and 2 both send action 1, dialog 3 sends 3. Without a host or a handler the dialog
    // just closes.
    if (M.host && M.host->menu_action) M.host->menu_action(modal == 3 ? 3 : 1);
    return;
  }
  switch (modal) {
    case 4:
      M.modal = 0;
      // The dialog closes in any case, but only a code of exactly four characters is sent on.
      if (std::strlen(M.kbuf) == 4) menu_online->join_code(M.kbuf);
      break;
    case 5:
      M.modal = 0;
      menu_online->set_name(M.kbuf);
      break;
    case 6:
      M.modal = 0;
      menu_online->set_join_ip(M.kbuf);
      break;
    case 7: {
      // The one dialog that can stay open: a non-empty message from set_server is copied to
      // M.kerror and the typed text is kept for another try. Null or an empty text counts as
      // accepted.
      const char* err = menu_online->set_server(M.kbuf);
      if (err && *err) {
        std::snprintf(M.kerror, sizeof M.kerror, "%s", err);
      } else {
        M.kerror[0] = 0;
        M.modal = 0;
      }
      break;
    }
    default:
      break;
  }
}
