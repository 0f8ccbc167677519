#include "media_source/nv12_scaler.h"

#include <cstddef>
#include <cstring>

namespace vireta {
namespace {

constexpr std::uint32_t MaxWidth = 1920;

// Source column of each destination luma byte, and source pair of each destination chroma pair.
struct ColumnTables {
  std::uint16_t luma[MaxWidth];
  std::uint16_t pairs[MaxWidth / 2];

  ColumnTables(std::uint32_t srcWidth, std::uint32_t width) {
    for (std::uint64_t x = 0; x < width; ++x) {
      luma[x] = static_cast<std::uint16_t>(x * srcWidth / width);
    }
    for (std::uint64_t x = 0; x < width; x += 2) {
      pairs[x / 2] = static_cast<std::uint16_t>((x * srcWidth / width) & ~std::uint64_t{1});
    }
  }
};

void GatherLuma(const std::uint8_t* src, std::uint8_t* dst, const std::uint16_t* columns, std::uint32_t width) {
  for (std::uint32_t x = 0; x < width; ++x) {
    dst[x] = src[columns[x]];
  }
}

void GatherPairs(const std::uint8_t* src, std::uint8_t* dst, const std::uint16_t* starts, std::uint32_t width) {
  for (std::uint32_t p = 0; p < width / 2; ++p) {
    std::memcpy(dst + 2 * p, src + starts[p], 2);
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
  // Consecutive destination rows that share a source row are copies of the row above.
  std::uint64_t acc = 0;
  std::uint64_t previous = UINT64_MAX;
  for (std::uint32_t j = 0; j < height; ++j, acc += srcHeight) {
    const std::uint64_t r = acc / height;
    std::uint8_t* row = dst + j * P;
    if (r == previous) {
      std::memcpy(row, row - P, width);
    } else {
      GatherLuma(src + r * W, row, columns.luma, width);
    }
    previous = r;
  }
  previous = UINT64_MAX;
  const std::uint64_t srcRows = srcHeight / 2;
  const std::uint64_t rows = height / 2;
  for (std::uint64_t k = 0; k < rows; ++k) {
    const std::uint64_t r = k * srcRows / rows;
    std::uint8_t* row = dstChroma + static_cast<std::ptrdiff_t>(k) * P;
    if (r == previous) {
      std::memcpy(row, row - P, width);
    } else {
      GatherPairs(srcChroma + r * W, row, columns.pairs, width);
    }
    previous = r;
  }
}

}  // namespace vireta
