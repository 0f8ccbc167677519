#pragma once
#include <cstdint>

// Row kernels of the browser frame conversion: BT.601 limited range with the usual 8-bit
// integer approximation, vectorised where the target has SSE2, same bytes either way.

enum class RgbLayout { Rgb, Bgr };  // which of bytes 0 and 2 holds R; G is byte 1

// count pixels of 4 bytes, back to back, into count luma bytes.
void RgbToLuma(std::uint8_t* out, const std::uint8_t* pixels, std::uint32_t count, RgbLayout layout);

// One pixel per chroma pair, pixelStep (4 or 8) bytes apart, into pairs U,V byte pairs.
void RgbToChroma(std::uint8_t* out, const std::uint8_t* pixels, std::uint32_t pixelStep, std::uint32_t pairs,
                 RgbLayout layout);

// out = u0 v0 u1 v1 ... for count bytes of each.
void InterleaveBytes(std::uint8_t* out, const std::uint8_t* u, const std::uint8_t* v, std::uint32_t count);
