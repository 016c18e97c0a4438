// Pictures of a frame written to files, for every reader that keeps them
// (the screenshots and the GPU gate): the name of a frame's file in a
// folder, and the binary PPM format they are all written in.
#pragma once
#include <cstddef>
#include <string>

#include "core/types.h"

// "FOLDER/PREFIX#####.ppm": the frame number in five or more digits after
// the prefix ("f" for screenshots, "soft_", "gpu_" and the like for the gate).
std::string picture_file(const std::string& folder, const char* prefix, u32 frame);

// Writes `width` x `height` pixels of red, green and blue bytes, top row
// first, as a binary PPM file ("P6", the size, 255); 1 when the whole file
// was written, 0 otherwise with the reason in why (the system's error text,
// or what stands at the path). The picture is written as a replace
// (core/file_replace.h): only a regular file at the path is replaced, a link
// is not followed, a second name of another file leaves that file as it
// was, a named pipe is never waited on, and a failed write leaves the file
// at the path as it was.
int picture_write_rgb(const char* path, const u8* rgb, int width, int height, char* why, size_t why_size);

// Writes a 640 x 480 picture of 0x00RRGGBB words, top row first, as a
// binary PPM file; 1 when the whole file was written, 0 with why.
int ppm_write(const char* path, const u32* picture, char* why, size_t why_size);
