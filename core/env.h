// Environment settings. Most are read once, lazily, at first use.
#pragma once
#include "core/types.h"

// The value, or null when unset.
const char* vdl_env(const char* name);
// 1 when the variable is set (an empty value counts as set).
int vdl_env_set(const char* name);
void vdl_setenv(const char* name, const char* value);
// Unsigned number with automatic base (decimal, 0x hexadecimal, leading-zero
// octal); text that is no number gives 0.
u64 vdl_parse_auto(const char* text);
