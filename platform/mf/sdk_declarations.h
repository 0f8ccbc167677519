#pragma once
// The Windows SDK that has mfvirtualcamera.h (build 22000 and later) also declares everything
// else in this folder; without it (MinGW-w64) our own declarations take its place.
#if __has_include(<mfvirtualcamera.h>)
#define VIRETA_SDK_HAS_MF_DECLARATIONS 1
#else
#define VIRETA_SDK_HAS_MF_DECLARATIONS 0
#endif
