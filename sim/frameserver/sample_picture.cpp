/*
 * Copies a sample's picture out of its media buffer, so that it remains usable after the sample is
 * released.
 */
#include "sim/frameserver/sample_picture.h"

#include <wrl/client.h>

#include <cstring>

using Microsoft::WRL::ComPtr;

HRESULT CopySamplePicture(IMFSample* sample, std::uint32_t width, std::uint32_t height,
                          std::vector<std::uint8_t>* picture) {
  ComPtr<IMFMediaBuffer> buffer;
  HRESULT hr = sample->GetBufferByIndex(0, &buffer);
  if (FAILED(hr)) return hr;
  // NV12 has `height` luma rows and half as many interleaved chroma rows, all `width` bytes long:
  // 720 lines give 1080 rows.
  const std::size_t rows = std::size_t{height} * 3 / 2;
  picture->assign(rows * width, 0);

  ComPtr<IMF2DBuffer> buffer2d;
  if (SUCCEEDED(buffer.As(&buffer2d))) {
    BYTE* scan0 = nullptr;
    LONG pitch = 0;
    hr = buffer2d->Lock2D(&scan0, &pitch);
    if (FAILED(hr)) return hr;
    // This also refuses a negative pitch, which marks a bottom-up picture.
    if (pitch < static_cast<LONG>(width)) {
      buffer2d->Unlock2D();
      return E_UNEXPECTED;
    }
    for (std::size_t row = 0; row < rows; ++row) {
      std::memcpy(picture->data() + row * width, scan0 + static_cast<std::ptrdiff_t>(row) * pitch, width);
    }
    return buffer2d->Unlock2D();
  }

  BYTE* data = nullptr;
  DWORD length = 0;
  hr = buffer->Lock(&data, nullptr, &length);
  if (FAILED(hr)) return hr;
  // A plain buffer is read as rows without padding; extra bytes at its end are ignored.
  if (length < picture->size()) {
    buffer->Unlock();
    return E_UNEXPECTED;
  }
  std::memcpy(picture->data(), data, picture->size());
  return buffer->Unlock();
}
