// The ROM archive reader: finds the user's ROM set archives, reads their ZIP
// structure, inflates and checks members and unpacks them into a folder.
#pragma once
#include "core/descriptor.h"

// The first row of the table whose file in the folder is absent or has
// another size, or null when none is missing.
const rom_file* eng_romzip_missing(const char* folder, const rom_file* chips, u32 count);
// Unpacks the set into the folder; 1 only when no row is missing any more,
// else 0 with a message for the user.
int eng_romzip_autosetup(const char* folder, const char* base, const char* const* zips, u64 zip_count,
                         const rom_file* chips, u32 count, char* msg, size_t msg_size);
