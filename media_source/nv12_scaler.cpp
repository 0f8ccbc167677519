#include "media_source/nv12_scaler.h"

#include <cstddef>
#include <cstring>

#if defined(__SSSE3__) || (defined(_MSC_VER) && defined(_M_X64))
#define VIRETA_SCALER_SHUFFLE 1
#include <tmmintrin.h>
#endif

namespace vireta {
namespace {

constexpr std::uint32_t MaxWidth = 1920;

// Source byte of every destination byte of a row: luma by column, chroma by U/V pair.
struct ColumnTables {
  std::uint16_t luma[MaxWidth];
  std::uint16_t chroma[MaxWidth];

  ColumnTables(std::uint32_t srcWidth, std::uint32_t width) {
    for (std::uint64_t x = 0; x < width; ++x) {
      luma[x] = static_cast<std::uint16_t>(x * srcWidth / width);
    }
    for (std::uint64_t x = 0; x < width; x += 2) {
      const auto pair = static_cast<std::uint16_t>((x * srcWidth / width) & ~std::uint64_t{1});
      chroma[x] = pair;
      chroma[x + 1] = static_cast<std::uint16_t>(pair + 1);
    }
  }
};

void GatherRow(const std::uint8_t* src, std::uint8_t* dst, const std::uint16_t* columns, std::uint32_t width) {
  for (std::uint32_t x = 0; x < width; ++x) {
    dst[x] = src[columns[x]];
  }
}

#if defined(VIRETA_SCALER_SHUFFLE)
// The 2:3 and 3:2 column maps repeat every 48 or 32 destination bytes, so a row is a few
// byte shuffles per period. The shuffles are derived from the column table itself and
// used only when the whole row follows the period, so the result is the table's.
class RowShuffle {
 public:
  RowShuffle(const std::uint16_t* columns, std::uint32_t srcWidth, std::uint32_t width) {
    if (srcWidth * 3 == width * 2) {
      periodIn = 32, periodOut = 48;
    } else if (srcWidth * 2 == width * 3) {
      periodIn = 48, periodOut = 32;
    } else {
      return;
    }
    if (width % periodOut != 0 || srcWidth != width / periodOut * periodIn) {
      return;
    }
    for (std::uint32_t x = periodOut; x < width; ++x) {
      if (columns[x] != columns[x - periodOut] + periodIn) {
        return;
      }
    }
    blocks = periodOut / 16;
    for (std::uint32_t j = 0; j < blocks; ++j) {
      Block& block = block_[j];
      std::uint32_t low = columns[16 * j], high = columns[16 * j];
      for (std::uint32_t k = 0; k < 16; ++k) {
        low = columns[16 * j + k] < low ? columns[16 * j + k] : low;
        high = columns[16 * j + k] > high ? columns[16 * j + k] : high;
      }
      block.base = low & ~15u;
      if (high >= block.base + 32) {
        return;
      }
      block.useSecond = high >= block.base + 16;
      // A shuffle index with the top bit set yields 0, so the two halves combine by OR.
      alignas(16) std::uint8_t first[16], second[16];
      for (std::uint32_t k = 0; k < 16; ++k) {
        const std::uint32_t offset = columns[16 * j + k] - block.base;
        first[k] = offset < 16 ? static_cast<std::uint8_t>(offset) : 0x80;
        second[k] = offset >= 16 ? static_cast<std::uint8_t>(offset - 16) : 0x80;
      }
      block.first = _mm_load_si128(reinterpret_cast<const __m128i*>(first));
      block.second = _mm_load_si128(reinterpret_cast<const __m128i*>(second));
    }
    usable = true;
  }

  bool Usable() const { return usable; }

  void Apply(const std::uint8_t* src, std::uint8_t* dst, std::uint32_t width) const {
    // Locals, so that the masks stay in registers despite the byte stores.
    const Block b0 = block_[0], b1 = block_[1], b2 = block_[2];
    const std::uint32_t stepIn = periodIn, stepOut = periodOut;
    if (blocks == 2 && b0.base == 0 && b0.useSecond && b1.base == 16 && b1.useSecond) {
      // 3:2, the common case of a 1080p picture on a 720p stream: three loads per period.
      for (std::uint32_t out = 0, in = 0; out < width; out += stepOut, in += stepIn) {
        const __m128i a = Load(src + in), b = Load(src + in + 16), c = Load(src + in + 32);
        Store(dst + out, _mm_or_si128(_mm_shuffle_epi8(a, b0.first), _mm_shuffle_epi8(b, b0.second)));
        Store(dst + out + 16, _mm_or_si128(_mm_shuffle_epi8(b, b1.first), _mm_shuffle_epi8(c, b1.second)));
      }
    } else if (blocks == 2) {
      for (std::uint32_t out = 0, in = 0; out < width; out += stepOut, in += stepIn) {
        Store(dst + out, Shuffle(src + in, b0));
        Store(dst + out + 16, Shuffle(src + in, b1));
      }
    } else {
      for (std::uint32_t out = 0, in = 0; out < width; out += stepOut, in += stepIn) {
        Store(dst + out, Shuffle(src + in, b0));
        Store(dst + out + 16, Shuffle(src + in, b1));
        Store(dst + out + 32, Shuffle(src + in, b2));
      }
    }
  }

 private:
  struct Block {
    std::uint32_t base = 0;
    bool useSecond = false;
    __m128i first, second;
  };

  static __m128i Shuffle(const std::uint8_t* period, const Block& block) {
    const std::uint8_t* from = period + block.base;
    const __m128i value = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from)), block.first);
    if (!block.useSecond) {
      return value;  // the next 16 bytes may lie past the row
    }
    return _mm_or_si128(value,
                        _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16)), block.second));
  }
  static __m128i Load(const std::uint8_t* from) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)); }
  static void Store(std::uint8_t* to, __m128i value) { _mm_storeu_si128(reinterpret_cast<__m128i*>(to), value); }
  std::uint32_t periodIn = 0, periodOut = 0, blocks = 0;
  Block block_[3];
  bool usable = false;
};
#else
// Without byte shuffles every row goes through the table.
class RowShuffle {
 public:
  RowShuffle(const std::uint16_t*, std::uint32_t, std::uint32_t) {}
  bool Usable() const { return false; }
  void Apply(const std::uint8_t*, std::uint8_t*, std::uint32_t) const {}
};
#endif

// One plane: destination row j comes from source row j * srcRows / rows; consecutive
// destination rows of the same source row are copies of the row above.
void ScalePlane(const std::uint8_t* src, std::size_t srcStride, std::uint64_t srcRows, std::uint8_t* dst,
                std::ptrdiff_t pitch, std::uint64_t rows, std::uint32_t width, const std::uint16_t* columns,
                std::uint32_t srcWidth) {
  const RowShuffle shuffle(columns, srcWidth, width);
  std::uint64_t acc = 0;
  std::uint64_t previous = UINT64_MAX;
  for (std::uint64_t j = 0; j < rows; ++j, acc += srcRows) {
    const std::uint64_t r = acc / rows;
    std::uint8_t* row = dst + static_cast<std::ptrdiff_t>(j) * pitch;
    if (r == previous) {
      std::memcpy(row, row - pitch, width);
    } else if (shuffle.Usable()) {
      shuffle.Apply(src + r * srcStride, row, width);
    } else {
      GatherRow(src + r * srcStride, row, columns, width);
    }
    previous = r;
  }
}

}  // namespace

void CopyNv12Nearest(const std::uint8_t* src, std::uint32_t srcWidth, std::uint32_t srcHeight, std::uint8_t* dst,
                     std::int32_t pitch, std::uint32_t width, std::uint32_t height) {
  const std::ptrdiff_t P = pitch;
  const std::size_t W = srcWidth;
  const std::uint8_t* srcChroma = src + W * srcHeight;
  std::uint8_t* dstChroma = dst + P * static_cast<std::ptrdiff_t>(height);

  if (srcWidth == width) {
    // Equal widths mean equal sizes here: row for row.
    for (std::uint32_t j = 0; j < height; ++j) {
      std::memcpy(dst + j * P, src + j * W, width);
    }
    for (std::uint32_t k = 0; k < height / 2; ++k) {
      std::memcpy(dstChroma + k * P, srcChroma + k * W, width);
    }
    return;
  }

  const ColumnTables columns(srcWidth, width);
  ScalePlane(src, W, srcHeight, dst, P, height, width, columns.luma, srcWidth);
  ScalePlane(srcChroma, W, srcHeight / 2, dstChroma, P, height / 2, width, columns.chroma, srcWidth);
}

}  // namespace vireta
