// The ROM archive reader: finds the user's ROM set archives, reads their ZIP
// structure, inflates and checks members and unpacks them into a folder.
#pragma once
#include "core/file_kind.h"
#include "core/descriptor.h"

// The first row of the table whose file in the folder is absent or has
// another size, or null when none is missing.
const rom_file* eng_romzip_missing(const char* folder, const rom_file* chips, u32 count);
// Removes the temporary files of the folder that an unpack cut short left
// behind ("<row name>.unpacking-PID-N") whose lock nobody holds, each with a
// log line; a copy of the program still unpacking keeps its own, whatever
// the PID in their names says here. The number removed.
int eng_romzip_clear_leftovers(const char* folder, const rom_file* chips, u32 count);
// What stands at the row's name in the folder when it is not the row's file,
// in words after the path ("is a named pipe (FIFO)", "cannot be read:
// Permission denied", "is 100 bytes, 262144 expected"); 0 when nothing
// stands there or the file is sound.
int eng_romzip_describe(const char* folder, const rom_file* row, char* out, size_t size);
// The folder the user started the program from, by its full path; start-up
// notes it before it changes into the program's folder. The search looks
// there (and in its "roms" folder) before the program's folder; empty, it
// looks in the working directory instead. When start-up cannot name that
// folder (its path is longer than the system takes, or it is gone), the
// system's error code is noted instead (eng_romzip_start_err), and the
// search says that folder was not searched.
extern char eng_romzip_start_dir[VDL_PATH_MAX];
extern int eng_romzip_start_err;

// Unpacks the set into the folder, searching beside an AppImage, the start
// folder and the base folder (the program's), each with its "roms" folder;
// 1 only when no row is missing any more, with the archives that gave files
// in the message buffer (", " between), else 0 with a message for the user.
int eng_romzip_autosetup(const char* folder, const char* base, const char* const* zips, u64 zip_count,
                         const rom_file* chips, u32 count, char* msg, size_t msg_size);
// 1 when the last eng_romzip_autosetup found and tried an archive of that
// file name (in any of its folders, letter case aside): the user has it.
int eng_romzip_tried(const char* zip_name);
