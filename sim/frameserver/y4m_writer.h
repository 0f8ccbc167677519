#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "sim/frameserver/output_file.h"

// A YUV4MPEG2 video of NV12 pictures, stored as planar 4:2:0 at 30 frames per second.
class Y4mWriter {
 public:
  HRESULT Create(const std::wstring& path, std::uint32_t width, std::uint32_t height);
  HRESULT Append(const std::vector<std::uint8_t>& nv12);

 private:
  OutputFile file_;
  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
  std::vector<std::uint8_t> planar_;
};
