// Received names and texts as the log shows them. Text bytes from 0x80 up
// travel unchanged (UTF-8), so a name can carry a C1 control (which some
// terminals take as the start of an escape sequence, raw or UTF-8 encoded),
// a Unicode direction control or mark that turns the rest of a log line
// around, a line or paragraph separator, or bytes that are no UTF-8 at all.
// Before such a text goes into the log, those are written as "\xNN" per
// byte, as are C0 controls and DEL; everything else stays as it is, so the
// log is always valid UTF-8. What travels on the wire and what the client
// keeps are not changed.
#pragma once

// Writes the escaped form of the zero-terminated text into out (always
// terminated when size > 0; cut at a whole escape or character) and
// returns out.
const char* net_log_text(const char* text, char* out, int size);

// Room for the escaped form of a text of n bytes (each byte may become 4).
constexpr int net_log_text_room(int n) { return 4 * n + 1; }
