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

// Tiles of the quarter turns: out[i][j] = in[j][i] for 16 x 16 bytes, for 8 x 8 byte pairs,
// and for two 16 x 16 planes whose bytes come out interleaved (out[i][2j], out[i][2j + 1]
// from u[j][i], v[j][i]).
void TransposeBytes16(const std::uint8_t* const in[16], std::uint8_t* const out[16]);
void TransposePairs8(const std::uint8_t* const in[8], std::uint8_t* const out[8]);
void TransposeInterleave16(const std::uint8_t* const u[16], const std::uint8_t* const v[16],
                           std::uint8_t* const out[16]);

// out[16c + i] = row[windows[c] + masks[c][i]] for every chunk c: a gather whose sixteen
// bytes come from one 16-byte window (nearest-neighbour upscaling). Only when
// CanGatherByShuffle() says the processor can.
bool CanGatherByShuffle();
void GatherByShuffle(std::uint8_t* out, const std::uint8_t* row, const std::uint32_t* windows,
                     const std::uint8_t (*masks)[16], std::uint32_t chunks);

// Lets the tests run the baseline SSE2 (or scalar) kernels on a machine with AVX2.
void UseBaselineKernelsForTesting(bool baseline);
