// Environment settings. Most are read once, lazily, at first use.
#pragma once
#include <cstddef>

#include "core/types.h"

// The value, or null when unset.
const char* vdl_env(const char* name);
// 1 when the variable is set (an empty value counts as set).
int vdl_env_set(const char* name);
void vdl_setenv(const char* name, const char* value);
// Unsigned number with automatic base (decimal, 0x hexadecimal, leading-zero
// octal); text that is no number gives 0.
u64 vdl_parse_auto(const char* text);
// 1 with the value when the whole text is one unsigned number, decimal (a
// leading 0 changes nothing: "010" is ten) or hexadecimal after "0x", with
// nothing before or after it and within the u64 range; 0 otherwise.
int vdl_parse_whole(const char* text, u64* out);
// The same for a decimal number only.
int vdl_parse_decimal(const char* text, u64* out);
// The same for a hexadecimal number only, without "0x" ("FD", "00ff").
int vdl_parse_hex(const char* text, u64* out);
// 1 when a file can be created at `path`: its folder exists and may be
// written. 0 with the system's reason in `why` otherwise.
int vdl_path_writable(const char* path, char* why, size_t size);
