// Inside the ROM archive reader: the archive-level entry points that the
// search calls and that tests and the fuzzer drive from memory, the per-row
// reasons kept for the final message, and the member unpacker shared by the
// reader's files.
#pragma once
#include <cstddef>
#include <cstdio>

#include "rom/romzip.h"

// Entry i: the last reason why a member that matched row i could not be used
// ("" when none). Cleared at the start of every search. Room for the longest
// reason with a member name and an archive name each shortened to
// ROMZIP_NAME_SHOWN characters.
extern char g_why[256][400];
// For each entry of g_why: the length of the member name that the reason
// begins with (in double quotes), and the number of files (members that are
// not folders) of the archive it was read from. Together they let the final
// message group the members that failed for the same reason.
extern u16 g_why_name_len[256];
extern u64 g_why_files[256];

// What the last extract_mem found wrong with its archive without stopping:
// its central directory ending before the count its end record gives, an
// archive inside it that could not be opened ("; " between; "" when
// nothing). `unread` is 1 when not one entry of its central directory could
// be read, so that nothing of it counts as looked at. The search names it
// when files are still missing.
struct romzip_damage {
  char text[600];
  int unread;
};
extern romzip_damage g_damage;

// Reads the archive at the path whole and unpacks it into the folder: the
// number of rows written, or -1 with a message.
int eng_romzip_extract(const char* path, const char* folder, const rom_file* rows, u32 count, char* msg,
                       size_t msg_size);
// Unpacks an archive held in memory. The label names it in messages (its part
// after the last "/" or "\" is the short name); nested is 1 for an archive
// found inside another, whose own inner archives are not opened.
int extract_mem(const u8* data, u64 size, const char* label, const char* folder, const rom_file* rows, u32 count,
                char* msg, size_t msg_size, int nested);
// 1 when the name is longer than 3 characters and at least the stem's length
// plus 4, begins with the stem and ends in ".zip" (letter case ignored).
int name_ieq_zip(const char* name, const char* stem);

// Workers that unpack members side by side; 0 (the default) means one per
// processor, at most 8. Results never depend on the number.
void romzip_set_threads(int n);

// Size of a readable regular file; 0 when it cannot be opened.
int romzip_file_size(const char* path, u64* size);
// Largest archive, or archive inside an archive, that is read into memory for
// this table: room for every row four times over plus 64 MiB of other members.
u64 romzip_archive_cap(const rom_file* rows, u32 count);
// Names in messages are shortened to this many characters, in the middle, so
// that the reason around them stays whole.
constexpr size_t ROMZIP_NAME_SHOWN = 100;
// Copies a member name for a message, with control characters replaced by
// "?", so that a hostile name cannot drive the terminal, and a name longer
// than ROMZIP_NAME_SHOWN (or the buffer) shortened in the middle to its
// beginning, "..." and its end; returns its length.
int romzip_clean_name(const u8* name, u32 len, char* out, size_t out_size);

// The unpack's temporary file for a row: "<folder>/<row name>.unpacking-
// <process id>-<number>", a new number each time; 0 (and "") when the path
// does not fit.
int romzip_temp_path(const char* folder, const char* row_name, char* out, size_t size);
// Creates the temporary file new for writing: never through a link, never
// over a file that is there, and locked by this copy before anything is
// written to it (core/file_replace.h vdl_temp_make), so that a copy that
// clears leftovers leaves it alone. Null with the system's error code in
// *err.
std::FILE* romzip_temp_create(const char* path, int* err);
// The same for a path romzip_temp_path made, where a name that something
// already stands at (a file or a link planted there) is skipped: the path
// takes the next number and the next name is tried, up to 100 names. The
// path then holds the file made, or the last name tried.
std::FILE* romzip_temp_open(char* path, size_t size, int* err);
// The lock of a temporary file being written, held past the close of its
// stream on a second descriptor of the same open file, so that the file is
// never taken for a leftover between its close and its rename: the
// descriptor, or -1 with the system's error code in *err (when *err is 0).
// -1 and no error where the system has no such locks.
int romzip_temp_hold(std::FILE* f, int* err);
// Lets go of a held lock (-1: none), *fd then -1.
void romzip_temp_release(int* fd);
// Removes the temporary file, then lets go of its lock.
void romzip_temp_drop(const char* path, int* fd);
// Renames the temporary file to the target, then lets go of its lock: 1
// done; 0 with errno, the lock still held (for romzip_temp_drop).
int romzip_temp_place(const char* path, const char* target, int* fd);

enum {
  ROMZIP_FILE_ABSENT = 0,   // nothing stands at the row's name
  ROMZIP_FILE_PROBLEM = 1,  // something stands there that is not the row's file; what, in words
  ROMZIP_FILE_GOOD = 2,     // a readable regular file of the row's size
};
// What stands at the row's name in the folder. For ROMZIP_FILE_PROBLEM the
// words follow the path: "is a named pipe (FIFO)", "cannot be read:
// Permission denied", "is 100 bytes, 262144 expected".
int romzip_file_problem(const char* folder, const rom_file* row, char* out, size_t size);
// Renames what stands at the path to "<path>.kept-N", N the first number
// whose name is free (nothing is ever replaced); 0 done with the new name in
// `kept`, else the system's error code.
int romzip_keep_aside(const char* path, char* kept, size_t kept_size);

// One central-directory entry as read.
struct zip_entry {
  const u8* name;
  u32 name_len;
  u32 flags;
  u32 method;
  u32 crc;
  u64 csize;
  u64 usize;
  u64 local_off;
};

// Where a member's data begins: 1 and the offset when its local header is
// sound, 0 when the local header lies outside the archive or lacks its
// signature, -1 when the data runs past the end of the archive.
int zip_local_data(const u8* arc, u64 arc_size, const zip_entry* e, u64* data_off);

enum {
  UNPACK_OK = 0,      // written whole to the temporary file
  UNPACK_REASON = 1,  // not usable; the reason is in the job
  UNPACK_SKIP = 2,    // skipped without a reason (inflate set-up failed)
  UNPACK_NOMEM = 3,   // "out of memory"
  UNPACK_NOWRITE = 4  // the temporary file could not be written whole
};

// One member to unpack for one row: checks it against the row, inflates it,
// checks its CRC-32, converts a known alternative dump and writes the result
// to a temporary file in the folder (never to the row's own file).
struct unpack_job {
  const u8* arc;
  u64 arc_size;
  const char* arc_short;  // the archive's short name for the reasons
  const zip_entry* e;
  const rom_file* row;
  int overlaps;  // 1: its bytes overlap another member's (a zip bomb)
  char temp_path[1100];
  // UNPACK_OK: the lock of the temporary file (romzip_temp_hold), held
  // until it is renamed to the row's name or removed; -1 when none.
  int temp_fd;
  int result;
  char reason[sizeof g_why[0]];
  int name_len;   // length of the member name the reason begins with
  int converted;  // 1: the alternative dump was converted
  int write_err;  // UNPACK_NOWRITE: the system's error code
  u32 old_crc, new_crc;
};
void romzip_unpack(unpack_job* j);

// Inflates a raw deflate stream that must end and yield exactly `out_size`
// bytes into a buffer of that size. 1 ok, 0 damaged, -1 inflate set-up failed.
int romzip_inflate_all(const u8* src, u64 src_size, u8* out, u64 out_size);
