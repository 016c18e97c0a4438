// Field readers for settings texts and recording lines. They follow the rules
// of the C library's formatted input ("%u", "%x", "%d", "%f" and literal
// characters: leading blanks and a sign are accepted, "0x" before a
// hexadecimal number) but never overflow: a number beyond its field's range
// saturates. Each reader advances *p past what it read and returns 1, or
// returns 0 and leaves *p alone when the field is missing.
#pragma once
#include "core/types.h"

int scan_u32(const char** p, int base, u32* out);
int scan_s32(const char** p, s32* out);
int scan_f32(const char** p, float* out);
int scan_lit(const char** p, char c);

// `atoi` without overflow: leading blanks, a sign and decimal digits; 0 when
// no number starts the text; saturates to the int range.
int scan_atoi(const char* text);
// 1 with the value when the whole text is one unsigned decimal number
// (blanks around it allowed); 0 otherwise. Saturates at the u64 range.
int scan_decimal(const char* text, u64* out);
