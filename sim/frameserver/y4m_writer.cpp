/*
 * Writes a text header once and then a marker and planar picture for each frame; Create must come
 * before Append, which uses its size.
 */
#include "sim/frameserver/y4m_writer.h"

#include <cstdio>
#include <cstring>

HRESULT Y4mWriter::Create(const std::wstring& path, std::uint32_t width, std::uint32_t height) {
  width_ = width;
  height_ = height;
  HRESULT hr = file_.Create(path);
  if (FAILED(hr)) return hr;
  char header[96];
  const int length = std::snprintf(header, sizeof header, "YUV4MPEG2 W%u H%u F30:1 Ip A1:1 C420jpeg\n",
                                   static_cast<unsigned>(width), static_cast<unsigned>(height));
  return file_.Write(header, static_cast<std::size_t>(length));
}

// `nv12` must hold a whole picture of the size given to Create.
HRESULT Y4mWriter::Append(const std::vector<std::uint8_t>& nv12) {
  const std::size_t luma = std::size_t{width_} * height_;
  const std::size_t quarter = luma / 4;
  planar_.resize(luma + 2 * quarter);
  std::memcpy(planar_.data(), nv12.data(), luma);
  // Splits the interleaved chroma pairs into a U plane followed by a V plane. At 1280x720 luma
  // takes 921600 bytes and each chroma plane 230400.
  for (std::size_t i = 0; i < quarter; ++i) {
    planar_[luma + i] = nv12[luma + 2 * i];
    planar_[luma + quarter + i] = nv12[luma + 2 * i + 1];
  }
  HRESULT hr = file_.Write("FRAME\n", 6);
  if (FAILED(hr)) return hr;
  return file_.Write(planar_.data(), planar_.size());
}
