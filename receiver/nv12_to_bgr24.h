#pragma once
// NV12 (stride = width) to 24-bit BGR rows, the pixel layout WIC's 24bppBGR expects.
#include <cstdint>
#include <vector>

#include "common/hresult.h"

// BT.601 limited range, integer coefficients; each 2x2 block shares one U/V pair.
// E_INVALIDARG, output untouched, for null pointers, a zero or odd width or height, or fewer
// than width * height * 3 / 2 bytes; bytes past the picture are not read.
HRESULT ConvertNv12ToBgr24(const std::uint8_t* nv12, std::uint32_t byteCount, std::uint32_t width,
                           std::uint32_t height, std::vector<std::uint8_t>* bgr);
