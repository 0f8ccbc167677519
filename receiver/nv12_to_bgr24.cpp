/*
 * Converts an NV12 picture to packed BGR rows, top row first and without padding. Arguments are
 * checked before the output is resized. The inner loop then works out the colour terms of one
 * chroma pair and hands them to StorePixel for two neighbouring pixels.
 */
#include "receiver/nv12_to_bgr24.h"

#include <cstddef>

namespace {

inline std::uint8_t ClampToByte(int value) {
  return static_cast<std::uint8_t>(value < 0 ? 0 : (value > 255 ? 255 : value));
}

// One pixel from its luma and the chroma terms of its block.
inline void StorePixel(std::uint8_t* out, int luma, int blueTerm, int greenTerm, int redTerm) {
  // 128 is half of the later division by 256, so results round to nearest: luma 16 gives 0, luma
  // 235 gives 65390 >> 8 = 255.
  const int c = (luma - 16) * 298 + 128;
  out[0] = ClampToByte((c + blueTerm) >> 8);
  out[1] = ClampToByte((c + greenTerm) >> 8);
  out[2] = ClampToByte((c + redTerm) >> 8);
}

}  // namespace

HRESULT ConvertNv12ToBgr24(const std::uint8_t* nv12, std::uint32_t byteCount, std::uint32_t width,
                           std::uint32_t height, std::vector<std::uint8_t>* bgr) {
  if (nv12 == nullptr || bgr == nullptr || width == 0 || height == 0 || (width % 2) != 0 ||
      (height % 2) != 0) {
    return E_INVALIDARG;
  }
  const std::uint64_t pixels = static_cast<std::uint64_t>(width) * height;
  if (byteCount < pixels * 3 / 2) return E_INVALIDARG;

  bgr->resize(static_cast<std::size_t>(pixels) * 3);
  const std::uint8_t* chromaPlane = nv12 + pixels;
  std::uint8_t* out = bgr->data();
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint8_t* luma = nv12 + static_cast<std::size_t>(y) * width;
    // Rows 0 and 1 both read chroma row 0; a chroma row is also width bytes long, so x indexes its
    // U byte directly.
    const std::uint8_t* chroma = chromaPlane + static_cast<std::size_t>(y / 2) * width;
    for (std::uint32_t x = 0; x < width; x += 2) {
      const int d = chroma[x] - 128;
      const int e = chroma[x + 1] - 128;
      const int blueTerm = 516 * d;
      const int greenTerm = -100 * d - 208 * e;
      const int redTerm = 409 * e;
      StorePixel(out, luma[x], blueTerm, greenTerm, redTerm);
      StorePixel(out + 3, luma[x + 1], blueTerm, greenTerm, redTerm);
      out += 6;
    }
  }
  return S_OK;
}
