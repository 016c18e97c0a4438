// The entry of the online layer: the settings file "online.cfg", the one-time
// start-up, and the toast line (the one short message the online layer shows
// in the headset). Everything runs on the main thread.
#pragma once
#include "core/types.h"

#define ONLINE_DEFAULT_SERVER "vdl-lobby.example.net"
#define ONLINE_CFG_FILE "online.cfg"

struct online_settings {
  char name[13];    // upper case, at most 12 characters
  char server[64];  // "host" or "host:port"
  u8 join_ip[4];    // LAN join address
  int join_port;
  bool cfg_voice, cfg_muted;
  int cfg_volume;  // partner voice, percent 0..200
  bool cfg_ptt, cfg_join_credit;
  int home_side;  // cabinet side at start
  bool inited;
  // Remembered room (the rejoin offer).
  int last_room_id;  // 0 = nothing remembered
  char last_code[5];
  int last_side;
  s64 last_time;  // seconds since 1970
  char last_partner[24];
  bool last_seen;
  // Toast line.
  char toast[64];
  u32 toast_until;
  u32 toast_serial;
};
extern online_settings online_cfg;

// Defaults of every setting (the state before start-up).
void online_settings_reset();
void vdl_online_init();
// Writes "online.cfg" whole through a temporary file; true on success.
bool save_cfg();
void apply_voice_cfg();
// Shows a toast for `ms` milliseconds (upper case, at most 63 characters).
void say(const char* text, u32 ms);
// The current toast, when one shows; stores its serial when asked.
bool vdl_online_toast(char* buffer, int size, u32* serial);
const char* slot_label(int slot);
void net_hint(const char* text, int frames);
// The player-name rule: at most 12 of A-Z, digits, blank, "-", "_" (upper
// cased, others dropped), no trailing blanks, "PLAYER" when nothing is left.
void online_name_filter(const char* text, char out[13]);
// Text from the other machine or a file, made safe to show, log or save:
// printable ASCII kept, other bytes become '?', cut to size - 1.
void online_text_filter(char* out, int size, const char* text);
