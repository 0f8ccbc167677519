#include "receiver/nv12_row_kernels.h"

#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define VIRETA_SSE2 1
#endif

namespace {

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

template <RgbLayout layout>
std::uint32_t RgbToLumaSse2(std::uint8_t* out, const std::uint8_t* pixels, std::uint32_t count) {
  std::uint32_t done = 0;
  for (; done + 16 <= count; done += 16) {
    const std::uint8_t* p = pixels + 4 * done;
    const __m128i first = LumaLanes(Split<layout>(Load(p), Load(p + 16)));
    const __m128i second = LumaLanes(Split<layout>(Load(p + 32), Load(p + 48)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + done), _mm_packus_epi16(first, second));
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
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * done), _mm_or_si128(u, _mm_slli_epi16(v, 8)));
  }
  return done;
}
#endif

}  // namespace

void RgbToLuma(std::uint8_t* out, const std::uint8_t* pixels, std::uint32_t count, RgbLayout layout) {
  std::uint32_t done = 0;
#if VIRETA_SSE2
  done = layout == RgbLayout::Rgb ? RgbToLumaSse2<RgbLayout::Rgb>(out, pixels, count)
                                  : RgbToLumaSse2<RgbLayout::Bgr>(out, pixels, count);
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
#if VIRETA_SSE2
  done = layout == RgbLayout::Rgb ? RgbToChromaSse2<RgbLayout::Rgb>(out, pixels, pixelStep, pairs)
                                  : RgbToChromaSse2<RgbLayout::Bgr>(out, pixels, pixelStep, pairs);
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
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * done), _mm_unpacklo_epi8(a, b));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * done + 16), _mm_unpackhi_epi8(a, b));
  }
#endif
  for (; done < count; ++done) {
    out[2 * done] = u[done];
    out[2 * done + 1] = v[done];
  }
}
