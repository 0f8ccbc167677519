#include "receiver/nv12_row_kernels.h"

#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define VIRETA_SSE2 1
#endif
#if VIRETA_SSE2 && defined(__GNUC__)
#include <immintrin.h>
#define VIRETA_AVX2 1  // built per function with a target attribute, chosen at run time
#endif

namespace {

bool g_baseline = false;

std::uint8_t ClampByte(int value) { return static_cast<std::uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value); }

void Channels(const std::uint8_t* pixel, RgbLayout layout, int* r, int* g, int* b) {
  *r = pixel[layout == RgbLayout::Rgb ? 0 : 2];
  *g = pixel[1];
  *b = pixel[layout == RgbLayout::Rgb ? 2 : 0];
}

std::uint8_t Luma(int r, int g, int b) { return ClampByte(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16); }
// >> of a negative int is arithmetic (C++20), the rounding towards minus infinity wanted here.
std::uint8_t ChromaU(int r, int g, int b) { return ClampByte(((112 * b - 74 * g - 38 * r + 128) >> 8) + 128); }
std::uint8_t ChromaV(int r, int g, int b) { return ClampByte(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128); }

#if VIRETA_SSE2
// R, G and B of 8 pixels (two registers of 4) as 16-bit lanes.
struct Lanes {
  __m128i r, g, b;
};

template <RgbLayout layout>
Lanes Split(__m128i low, __m128i high) {
  const __m128i byteMask = _mm_set1_epi32(0xFF);
  const auto channel = [&](int shift) {
    const __m128i count = _mm_cvtsi32_si128(shift);
    return _mm_packs_epi32(_mm_and_si128(_mm_srl_epi32(low, count), byteMask),
                           _mm_and_si128(_mm_srl_epi32(high, count), byteMask));
  };
  constexpr int rShift = layout == RgbLayout::Rgb ? 0 : 16;
  constexpr int bShift = layout == RgbLayout::Rgb ? 16 : 0;
  return {channel(rShift), channel(8), channel(bShift)};
}

// 66R + 129G + 25B + 128 stays below 65536, so unsigned 16-bit lanes hold it exactly.
__m128i LumaLanes(const Lanes& c) {
  __m128i sum = _mm_add_epi16(_mm_mullo_epi16(c.r, _mm_set1_epi16(66)), _mm_mullo_epi16(c.g, _mm_set1_epi16(129)));
  sum = _mm_add_epi16(sum, _mm_add_epi16(_mm_mullo_epi16(c.b, _mm_set1_epi16(25)), _mm_set1_epi16(128)));
  return _mm_add_epi16(_mm_srli_epi16(sum, 8), _mm_set1_epi16(16));
}

// The chroma sums lie in -28432 ... 28688: signed 16-bit lanes, arithmetic shift.
__m128i ChromaLanes(__m128i plus, __m128i minus1, __m128i minus2, short k1, short k2) {
  __m128i sum = _mm_add_epi16(_mm_mullo_epi16(plus, _mm_set1_epi16(112)), _mm_set1_epi16(128));
  sum = _mm_sub_epi16(sum, _mm_mullo_epi16(minus1, _mm_set1_epi16(k1)));
  sum = _mm_sub_epi16(sum, _mm_mullo_epi16(minus2, _mm_set1_epi16(k2)));
  return _mm_add_epi16(_mm_srai_epi16(sum, 8), _mm_set1_epi16(128));
}

__m128i Load(const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
void Store(std::uint8_t* p, __m128i value) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), value); }

template <RgbLayout layout>
std::uint32_t RgbToLumaSse2(std::uint8_t* out, const std::uint8_t* pixels, std::uint32_t count) {
  std::uint32_t done = 0;
  for (; done + 16 <= count; done += 16) {
    const std::uint8_t* p = pixels + 4 * done;
    const __m128i first = LumaLanes(Split<layout>(Load(p), Load(p + 16)));
    const __m128i second = LumaLanes(Split<layout>(Load(p + 32), Load(p + 48)));
    Store(out + done, _mm_packus_epi16(first, second));
  }
  return done;
}

// Every other pixel of two registers: dwords 0 and 2 of each.
__m128i EvenPixels(__m128i a, __m128i b) {
  return _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(a), _mm_castsi128_ps(b), _MM_SHUFFLE(2, 0, 2, 0)));
}

template <RgbLayout layout>
std::uint32_t RgbToChromaSse2(std::uint8_t* out, const std::uint8_t* pixels, std::uint32_t pixelStep,
                              std::uint32_t pairs) {
  // A step of 8 loads the odd pixel after each used one: keep one pair in hand so that
  // nothing past the last used pixel is read.
  const std::uint32_t reserve = pixelStep == 8 ? 1 : 0;
  std::uint32_t done = 0;
  for (; done + 8 + reserve <= pairs; done += 8) {
    const std::uint8_t* p = pixels + std::size_t{pixelStep} * done;
    __m128i low, high;
    if (pixelStep == 8) {
      low = EvenPixels(Load(p), Load(p + 16));
      high = EvenPixels(Load(p + 32), Load(p + 48));
    } else {
      low = Load(p);
      high = Load(p + 16);
    }
    const Lanes c = Split<layout>(low, high);
    const __m128i u = ChromaLanes(c.b, c.g, c.r, 74, 38);
    const __m128i v = ChromaLanes(c.r, c.g, c.b, 94, 18);
    // Little-endian words of U | V << 8 are the byte pairs U, V.
    Store(out + 2 * done, _mm_or_si128(u, _mm_slli_epi16(v, 8)));
  }
  return done;
}
#endif

#if VIRETA_AVX2
// Each pixel's bytes 0, 1, 2 become (byte 0, G, byte 2, G); one unsigned-by-signed multiply-add
// then gives two 16-bit partial sums per pixel, and a second one adds them into 32 bits. The
// weight of G is split between the two partial sums so that neither leaves 16 bits.
#define VIRETA_TARGET_AVX2 __attribute__((target("avx2")))

VIRETA_TARGET_AVX2 inline __m256i Load256(const std::uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

VIRETA_TARGET_AVX2 inline __m256i WithGreenTwice(__m256i p) {
  return _mm256_shuffle_epi8(p, _mm256_setr_epi8(0, 1, 2, 1, 4, 5, 6, 5, 8, 9, 10, 9, 12, 13, 14, 13, 0, 1, 2, 1, 4,
                                                 5, 6, 5, 8, 9, 10, 9, 12, 13, 14, 13));
}

// Byte weights for (byte 0, G, byte 2, G): r and b for R and B, g0 the share of G that goes
// with R, g1 the share that goes with B.
VIRETA_TARGET_AVX2 inline __m256i Weights(RgbLayout layout, int r, int g0, int b, int g1) {
  const bool rgb = layout == RgbLayout::Rgb;
  const auto byte = [](int w) { return static_cast<std::uint32_t>(static_cast<std::uint8_t>(static_cast<std::int8_t>(w))); };
  const std::uint32_t lane = rgb ? byte(r) | byte(g0) << 8 | byte(b) << 16 | byte(g1) << 24
                                 : byte(b) | byte(g1) << 8 | byte(r) << 16 | byte(g0) << 24;
  return _mm256_set1_epi32(static_cast<int>(lane));
}

VIRETA_TARGET_AVX2 inline __m256i WeightedSum(__m256i twice, __m256i weights) {
  return _mm256_madd_epi16(_mm256_maddubs_epi16(twice, weights), _mm256_set1_epi16(1));
}

// (66R + 129G + 25B + 128) + (16 << 8) of 8 pixels, as 32-bit lanes below 65536: bits 8 to 15
// are ((66R + 129G + 25B + 128) >> 8) + 16. Partial sums: 66R + 62G <= 32640, 25B + 67G <= 23460.
VIRETA_TARGET_AVX2 inline __m256i LumaTimes256(__m256i p, __m256i weights) {
  return _mm256_add_epi32(WeightedSum(WithGreenTwice(p), weights), _mm256_set1_epi32(128 + (16 << 8)));
}

// U | V << 8 of 8 pixels, as 32-bit lanes. The sums plus 128 + (128 << 8) are positive, so the
// arithmetic shift of the formula is a plain one here.
VIRETA_TARGET_AVX2 inline __m256i Chroma8(__m256i p, __m256i weightsU, __m256i weightsV) {
  const __m256i twice = WithGreenTwice(p);
  const __m256i bias = _mm256_set1_epi32(128 + (128 << 8));
  const __m256i u = _mm256_add_epi32(WeightedSum(twice, weightsU), bias);
  const __m256i v = _mm256_add_epi32(WeightedSum(twice, weightsV), bias);
  return _mm256_or_si256(_mm256_srli_epi32(u, 8), _mm256_and_si256(v, _mm256_set1_epi32(0xFF00)));
}

// Packing works per 128-bit half: this puts the four groups of 8 back in order.
VIRETA_TARGET_AVX2 inline __m256i InOrder(__m256i packed) {
  return _mm256_permutevar8x32_epi32(packed, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
}

VIRETA_TARGET_AVX2 std::uint32_t RgbToLumaAvx2(std::uint8_t* out, const std::uint8_t* pixels, std::uint32_t count,
                                               RgbLayout layout) {
  const __m256i weights = Weights(layout, 66, 62, 25, 67);
  std::uint32_t done = 0;
  for (; done + 32 <= count; done += 32) {
    const std::uint8_t* p = pixels + 4 * std::size_t{done};
    // Narrow to 16 bits first (no value saturates), then keep each word's high byte.
    const __m256i a = _mm256_packus_epi32(LumaTimes256(Load256(p), weights), LumaTimes256(Load256(p + 32), weights));
    const __m256i b =
        _mm256_packus_epi32(LumaTimes256(Load256(p + 64), weights), LumaTimes256(Load256(p + 96), weights));
    const __m256i luma = _mm256_packus_epi16(_mm256_srli_epi16(a, 8), _mm256_srli_epi16(b, 8));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + done), InOrder(luma));
  }
  return done;
}

VIRETA_TARGET_AVX2 inline __m256i EvenPixels256(__m256i a, __m256i b) {
  return _mm256_castps_si256(
      _mm256_shuffle_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b), _MM_SHUFFLE(2, 0, 2, 0)));
}

VIRETA_TARGET_AVX2 std::uint32_t RgbToChromaAvx2(std::uint8_t* out, const std::uint8_t* pixels,
                                                 std::uint32_t pixelStep, std::uint32_t pairs, RgbLayout layout) {
  // Partial sums -38R - 37G and 112B - 37G; 112R - 47G and -18B - 47G.
  const __m256i evenU = Weights(layout, -38, -37, 112, -37);
  const __m256i evenV = Weights(layout, 112, -47, -18, -47);
  const std::uint32_t reserve = pixelStep == 8 ? 1 : 0;  // as in the SSE2 kernel
  std::uint32_t done = 0;
  for (; done + 16 + reserve <= pairs; done += 16) {
    const std::uint8_t* p = pixels + std::size_t{pixelStep} * done;
    __m256i first, second;
    if (pixelStep == 8) {
      // Pairs 0 1 4 5 | 2 3 6 7 and 8 9 12 13 | 10 11 14 15, which InOrder undoes.
      first = EvenPixels256(Load256(p), Load256(p + 32));
      second = EvenPixels256(Load256(p + 64), Load256(p + 96));
      const __m256i packed = _mm256_packus_epi32(Chroma8(first, evenU, evenV), Chroma8(second, evenU, evenV));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 2 * done), InOrder(packed));
    } else {
      first = Load256(p);
      second = Load256(p + 32);
      const __m256i packed = _mm256_packus_epi32(Chroma8(first, evenU, evenV), Chroma8(second, evenU, evenV));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 2 * done),
                          _mm256_permute4x64_epi64(packed, _MM_SHUFFLE(3, 1, 2, 0)));
    }
  }
  return done;
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

bool HasSsse3() {
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
}

__attribute__((target("ssse3"))) void GatherByShuffleSsse3(std::uint8_t* out, const std::uint8_t* row,
                                                           const std::uint32_t* windows,
                                                           const std::uint8_t (*masks)[16], std::uint32_t chunks) {
  for (std::uint32_t c = 0; c < chunks; ++c) {
    const __m128i window = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + windows[c]));
    const __m128i mask = _mm_loadu_si128(reinterpret_cast<const __m128i*>(masks[c]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * std::size_t{c}), _mm_shuffle_epi8(window, mask));
  }
}
#endif

}  // namespace

void UseBaselineKernelsForTesting(bool baseline) { g_baseline = baseline; }

bool CanGatherByShuffle() {
#if VIRETA_AVX2
  return !g_baseline && HasSsse3();
#else
  return false;
#endif
}

void GatherByShuffle(std::uint8_t* out, const std::uint8_t* row, const std::uint32_t* windows,
                     const std::uint8_t (*masks)[16], std::uint32_t chunks) {
#if VIRETA_AVX2
  GatherByShuffleSsse3(out, row, windows, masks, chunks);
#else
  for (std::uint32_t c = 0; c < chunks; ++c)
    for (int i = 0; i < 16; ++i) out[16 * c + i] = row[windows[c] + masks[c][i]];
#endif
}

void RgbToLuma(std::uint8_t* out, const std::uint8_t* pixels, std::uint32_t count, RgbLayout layout) {
  std::uint32_t done = 0;
#if VIRETA_AVX2
  if (!g_baseline && HasAvx2()) done = RgbToLumaAvx2(out, pixels, count, layout);
#endif
#if VIRETA_SSE2
  done += layout == RgbLayout::Rgb ? RgbToLumaSse2<RgbLayout::Rgb>(out + done, pixels + 4 * done, count - done)
                                   : RgbToLumaSse2<RgbLayout::Bgr>(out + done, pixels + 4 * done, count - done);
#endif
  for (; done < count; ++done) {
    int r, g, b;
    Channels(pixels + 4 * std::size_t{done}, layout, &r, &g, &b);
    out[done] = Luma(r, g, b);
  }
}

void RgbToChroma(std::uint8_t* out, const std::uint8_t* pixels, std::uint32_t pixelStep, std::uint32_t pairs,
                 RgbLayout layout) {
  std::uint32_t done = 0;
#if VIRETA_AVX2
  if (!g_baseline && HasAvx2()) done = RgbToChromaAvx2(out, pixels, pixelStep, pairs, layout);
#endif
#if VIRETA_SSE2
  const std::uint8_t* rest = pixels + std::size_t{pixelStep} * done;
  done += layout == RgbLayout::Rgb ? RgbToChromaSse2<RgbLayout::Rgb>(out + 2 * done, rest, pixelStep, pairs - done)
                                   : RgbToChromaSse2<RgbLayout::Bgr>(out + 2 * done, rest, pixelStep, pairs - done);
#endif
  for (; done < pairs; ++done) {
    int r, g, b;
    Channels(pixels + std::size_t{pixelStep} * done, layout, &r, &g, &b);
    out[2 * done] = ChromaU(r, g, b);
    out[2 * done + 1] = ChromaV(r, g, b);
  }
}

void InterleaveBytes(std::uint8_t* out, const std::uint8_t* u, const std::uint8_t* v, std::uint32_t count) {
  std::uint32_t done = 0;
#if VIRETA_SSE2
  for (; done + 16 <= count; done += 16) {
    const __m128i a = Load(u + done);
    const __m128i b = Load(v + done);
    Store(out + 2 * done, _mm_unpacklo_epi8(a, b));
    Store(out + 2 * done + 16, _mm_unpackhi_epi8(a, b));
  }
#endif
  for (; done < count; ++done) {
    out[2 * done] = u[done];
    out[2 * done + 1] = v[done];
  }
}

#if VIRETA_SSE2
namespace {

// Each round interleaves register i with register i + 8 (i + 4 for pairs); as many rounds as
// the element index has bits turn rows into columns.
void TransposeBytesInRegisters(__m128i r[16]) {
  for (int round = 0; round < 4; ++round) {
    __m128i t[16];
    for (int i = 0; i < 8; ++i) {
      t[2 * i] = _mm_unpacklo_epi8(r[i], r[i + 8]);
      t[2 * i + 1] = _mm_unpackhi_epi8(r[i], r[i + 8]);
    }
    for (int i = 0; i < 16; ++i) r[i] = t[i];
  }
}

}  // namespace

void TransposeBytes16(const std::uint8_t* const in[16], std::uint8_t* const out[16]) {
  __m128i r[16];
  for (int i = 0; i < 16; ++i) r[i] = Load(in[i]);
  TransposeBytesInRegisters(r);
  for (int i = 0; i < 16; ++i) Store(out[i], r[i]);
}

void TransposePairs8(const std::uint8_t* const in[8], std::uint8_t* const out[8]) {
  __m128i r[8];
  for (int i = 0; i < 8; ++i) r[i] = Load(in[i]);
  for (int round = 0; round < 3; ++round) {
    __m128i t[8];
    for (int i = 0; i < 4; ++i) {
      t[2 * i] = _mm_unpacklo_epi16(r[i], r[i + 4]);
      t[2 * i + 1] = _mm_unpackhi_epi16(r[i], r[i + 4]);
    }
    for (int i = 0; i < 8; ++i) r[i] = t[i];
  }
  for (int i = 0; i < 8; ++i) Store(out[i], r[i]);
}

void TransposeInterleave16(const std::uint8_t* const u[16], const std::uint8_t* const v[16],
                           std::uint8_t* const out[16]) {
  __m128i a[16], b[16];
  for (int i = 0; i < 16; ++i) {
    a[i] = Load(u[i]);
    b[i] = Load(v[i]);
  }
  TransposeBytesInRegisters(a);
  TransposeBytesInRegisters(b);
  for (int i = 0; i < 16; ++i) {
    Store(out[i], _mm_unpacklo_epi8(a[i], b[i]));
    Store(out[i] + 16, _mm_unpackhi_epi8(a[i], b[i]));
  }
}
#else
void TransposeBytes16(const std::uint8_t* const in[16], std::uint8_t* const out[16]) {
  for (int i = 0; i < 16; ++i)
    for (int j = 0; j < 16; ++j) out[i][j] = in[j][i];
}

void TransposePairs8(const std::uint8_t* const in[8], std::uint8_t* const out[8]) {
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j) std::memcpy(out[i] + 2 * j, in[j] + 2 * i, 2);
}

void TransposeInterleave16(const std::uint8_t* const u[16], const std::uint8_t* const v[16],
                           std::uint8_t* const out[16]) {
  for (int i = 0; i < 16; ++i) {
    for (int j = 0; j < 16; ++j) {
      out[i][2 * j] = u[j][i];
      out[i][2 * j + 1] = v[j][i];
    }
  }
}
#endif
