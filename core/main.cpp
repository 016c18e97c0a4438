// The program's entry.
#include "core/startup.h"

// Asks hybrid-graphics drivers for the high-performance GPU.
extern "C" {
__attribute__((visibility("default"))) u32 NvOptimusEnablement = 1;
__attribute__((visibility("default"))) u32 AmdPowerXpressRequestHighPerformance = 1;
}

int main(int argc, char** argv) { return vdl_main(argc, argv); }
