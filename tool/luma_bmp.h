#pragma once
#include <cstdint>
#include <vector>

#include "common/hresult.h"

inline constexpr std::uint32_t LumaBmpHeaderBytes = 54;

// Video-range luma (16..235) to a full-range grey level.
constexpr std::uint8_t LumaToGrey(std::uint8_t luma) {
  const int value = (static_cast<int>(luma) - 16) * 255 / 219;
  return static_cast<std::uint8_t>(value < 0 ? 0 : (value > 255 ? 255 : value));
}

// The bytes of an uncompressed 24-bit grey BMP of `luma` (rows of `width` bytes, top row
// first), stored bottom-up with three equal bytes per pixel and no row padding.
// E_INVALIDARG when `luma` holds fewer than width x height bytes or the file would not fit
// the format's 32-bit size fields.
HRESULT EncodeLumaBmp(const std::vector<std::uint8_t>& luma, std::uint32_t width, std::uint32_t height,
                      std::vector<std::uint8_t>* bmp);
