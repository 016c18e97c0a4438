// Checks of the values a start is given, before anything runs: the copy
// number, the instruction limit, the frame count, the replay file and the
// words of window mode. Each message names the option, its value and what it
// takes, so that a mistyped value stops the start instead of being read as 0
// or as something else.
#include "core/option_checks.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/env.h"
#include "core/recording.h"

const opt_entry opt_table[] = {
    {"--desktop", nullptr, 0, OPT_WINDOW, "play in a desktop window (mouse and keyboard) instead of the headset"},
    {"--headless", "[instructions]", 0, OPT_HEADLESS,
     "run without window up to that many instructions (3000000 when none is given; a frame is about 2826920)"},
    {"--frames", "N", 1, OPT_WINDOW, "window mode (headset or desktop) stops after N frames"},
    {"--replay", "FILE", 1, OPT_BOTH, "replay an input recording (vdl_last.rec or vdl_prev.rec beside the program)"},
    {"--instance", "N", 1, OPT_BOTH,
     "the copy's number, 1 to 99: 2 to 99 run a further copy with its own log, backup and recordings"},
    {"--no-dialog", nullptr, 0, OPT_BOTH, "show no message boxes (the console and vdl.log still say everything)"},
    {"--set", "KEY=VALUE", 1, OPT_BOTH,
     "a setting (also --set=KEY=VALUE); kept in ENG_SET, which no setting of this build reads"},
    {"--window", "[size]", 0, OPT_WINDOW,
     "window mode, the mode without options; the size (a number or WIDTHxHEIGHT, such as 800x600) is taken and "
     "not used"},
    {"--fullscreen", nullptr, 0, OPT_WINDOW, "taken in window mode and not used (the window opens at 1280 x 960)"},
    {"--host", nullptr, 0, OPT_BOTH, "taken and not used: linked play is set up on the ONLINE page of the Esc menu"},
    {"--join", nullptr, 0, OPT_BOTH, "taken and not used, as --host"},
    {"--server", "ADDRESS", 1, OPT_BOTH, "taken with its value and not used: the lobby server is set in online.cfg"},
    {"--name", "NAME", 1, OPT_BOTH, "taken with its value and not used: the player name is set on the ONLINE page"},
    {"--pos", "VALUE", 1, OPT_BOTH, "taken with its value and not used"},
    {"--help", nullptr, 0, OPT_BOTH, "print these options and end (also -h)"},
};
const int opt_table_count = int(sizeof opt_table / sizeof opt_table[0]);

namespace {

// The options that take the next word as their value: given last, they have
// none.
bool takes_value(const char* word) {
  for (int i = 0; i < opt_table_count; ++i)
    if (opt_table[i].value_needed && std::strcmp(word, opt_table[i].name) == 0) return true;
  return false;
}

// A word that is written as an option ("--foo", "-x"), not as a value: a
// negative number is a value.
bool option_word(const char* word) { return word[0] == '-' && !(word[1] >= '0' && word[1] <= '9'); }

// The options of the table that belong to the modes (`inside` 1) or to
// none of them (0), each with its value, in the table's order: "A, B and C".
// The count in *n.
std::string options_listed(int modes, bool inside, int* n) {
  std::string list;
  *n = 0;
  for (int i = 0; i < opt_table_count; ++i) {
    const opt_entry& e = opt_table[i];
    if (((e.modes & modes) != 0) != inside) continue;
    ++*n;
    std::string one = std::string(e.name) + (e.value ? std::string(" ") + e.value : "");
    const size_t last = list.rfind(" and ");
    if (*n > 2) list.replace(last, 5, ", ");
    list += (*n > 1 ? " and " : "") + one;
  }
  return list;
}

// The refusal of a word that the mode does not take: the mode's options and
// the other mode's own, from the options' table, so that it names each
// option the help text names.
void unknown_option(const char* word, bool window, char* msg, size_t size) {
  int n = 0, others = 0;
  const int mode = window ? OPT_WINDOW : OPT_HEADLESS;
  const std::string own = options_listed(mode, true, &n), other = options_listed(mode, false, &others);
  if (window)
    std::snprintf(msg, size, "\"%s\" is no option of window mode. The options are %s; %s run%s without window.", word,
                  own.c_str(), other.c_str(), others == 1 ? "s" : "");
  else
    std::snprintf(msg, size, "\"%s\" is no option of a run without window. Its options are %s; %s %s window mode's.",
                  word, own.c_str(), other.c_str(), others == 1 ? "is" : "are");
}

bool digit(char c) { return c >= '0' && c <= '9'; }

// A word of window mode that is written as a size: a number, or a width or
// height ("x600").
bool size_word(const char* word) { return digit(word[0]) || ((word[0] == 'x' || word[0] == 'X') && digit(word[1])); }

// 1 with the number when the text is a decimal number from lowest to
// kWindowSizeMax.
bool size_number(const std::string& text, u64 lowest, u64* n) {
  return vdl_parse_decimal(text.c_str(), n) && *n >= lowest && *n <= u64(kWindowSizeMax);
}

}  // namespace

int opt_window_size(const char* word, u64* size) {
  const char* x = std::strpbrk(word, "xX");
  if (!x) return size_number(word, 0, size);
  u64 height;
  return size_number(std::string(word, x), 1, size) && size_number(x + 1, 1, &height);
}

int opt_check_instance(const char* value, char* msg, size_t size) {
  if (!value) return 1;
  u64 n;
  if (vdl_parse_decimal(value, &n) && n >= 1 && n <= 99) return 1;
  std::snprintf(msg, size,
                "--instance \"%s\" (VDL_INSTANCE): the copy number must be a whole number from 1 to 99 "
                "(1 is the first copy; 2 to 99 run a further copy with its own log, backup and recordings).",
                value);
  return 0;
}

int opt_check_start(int argc, char** argv, u64* limit, char* msg, size_t size) {
  const bool window = argc > 1 && std::strcmp(argv[1], "--window") == 0;
  for (int i = 1; i < argc; ++i) {
    if (takes_value(argv[i])) {
      std::snprintf(msg, size, "%s needs a value after it; none was given.", argv[i]);
      return OPT_START_BAD;
    }
  }
  if (window) {
    for (int i = 2; i < argc; ++i) {
      if (std::strcmp(argv[i], "--fullscreen") == 0 || std::strcmp(argv[i], "--window") == 0) continue;
      if (size_word(argv[i])) {
        u64 n;
        if (opt_window_size(argv[i], &n)) continue;
        std::snprintf(msg, size,
                      "--window \"%s\": the window size must be a whole number from 0 to %d, or WIDTHxHEIGHT with "
                      "each from 1 to %d (decimal, such as 800x600).",
                      argv[i], kWindowSizeMax, kWindowSizeMax);
        return OPT_START_BAD;
      }
      unknown_option(argv[i], true, msg, size);
      return OPT_START_UNKNOWN;
    }
  } else if (argc > 2) {
    for (int i = 2; i < argc; ++i) {
      if (option_word(argv[i])) {
        unknown_option(argv[i], false, msg, size);
        return OPT_START_UNKNOWN;
      }
    }
    u64 n = 0;
    if (!vdl_parse_whole(argv[2], &n) || n == 0) {
      std::snprintf(msg, size,
                    "--headless \"%s\": the instruction limit must be a whole number from 1 to "
                    "18446744073709551615 (decimal, or hexadecimal after 0x); without one a run without window "
                    "stops after 3000000 instructions.",
                    argv[2]);
      return OPT_START_BAD;
    }
    if (argc > 3) {
      std::snprintf(msg, size,
                    "\"%s\" is no option of a run without window: --headless takes one instruction limit (here "
                    "%s).",
                    argv[3], argv[2]);
      return OPT_START_UNKNOWN;
    }
    *limit = n;
  }
  if (const char* frames = vdl_env("VDL_MAX_FRAMES")) {
    u64 n;
    if (!vdl_parse_decimal(frames, &n) || n == 0) {
      std::snprintf(msg, size,
                    "--frames \"%s\" (VDL_MAX_FRAMES): the frame count must be a whole number from 1 to "
                    "18446744073709551615 (decimal; window mode stops after that many frames).",
                    frames);
      return OPT_START_BAD;
    }
  }
  if (const char* replay = vdl_env("VDL_REPLAY")) {
    char why[256];
    if (!*replay) {
      std::snprintf(msg, size, "--replay (VDL_REPLAY) names no file: give the input recording to replay.");
      return OPT_START_BAD;
    }
    if (!rec_check_file(replay, why, sizeof why)) {
      std::snprintf(msg, size,
                    "--replay \"%s\" (VDL_REPLAY) cannot be replayed: %s. Give a recording the program made "
                    "(vdl_last.rec or vdl_prev.rec beside the program).",
                    replay, why);
      return OPT_START_BAD;
    }
  }
  return OPT_START_OK;
}

int opt_is_help(const char* word) { return std::strcmp(word, "--help") == 0 || std::strcmp(word, "-h") == 0; }

int opt_help_asked(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (opt_is_help(argv[i])) return i;
    if (takes_value(argv[i])) ++i;
  }
  return 0;
}

size_t opt_help_text(char* out, size_t size) {
  std::string text =
      "Usage: vdl [options]\n"
      "Plays Vandrel 2 from your ROM set: in a VR headset (OpenXR) without options,\n"
      "in a desktop window with --desktop.\n\nOptions:\n";
  // Each option's words from column 28 on, broken at blanks into lines of
  // 80 columns at most.
  constexpr size_t kColumn = 28, kWidth = 80;
  for (int i = 0; i < opt_table_count; ++i) {
    const opt_entry& e = opt_table[i];
    std::string line = "  " + std::string(e.name) + (e.value ? std::string(" ") + e.value : "");
    line.resize(line.size() + 1 < kColumn ? kColumn : line.size() + 1, ' ');
    size_t start = line.size();
    for (const char* w = e.says; *w;) {
      const char* end = std::strchr(w, ' ');
      const size_t n = end ? size_t(end - w) : std::strlen(w);
      if (line.size() > start && line.size() + 1 + n > kWidth) {
        text += line + "\n";
        line.assign(kColumn, ' ');
        start = line.size();
      }
      if (line.size() > start) line += ' ';
      line.append(w, n);
      w += n;
      while (*w == ' ') ++w;
    }
    text += line + "\n";
  }
  if (size) std::snprintf(out, size, "%s", text.c_str());
  return text.size();
}
