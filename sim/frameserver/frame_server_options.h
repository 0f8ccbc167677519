#pragma once
#include <cstdint>
#include <string>
#include <vector>

// FrameServerSim's command line: --frames N, --size 1280x720|1920x1080, --y4m FILE, --bmp FILE.
struct FrameServerOptions {
  std::uint32_t frames = 30;
  std::uint32_t width = 0;  // 0: keep the stream's preferred type
  std::uint32_t height = 0;
  std::wstring y4mPath;
  std::wstring bmpPath;
};

// False, with a message in `error`, for an unknown option or a bad value.
bool ParseFrameServerOptions(const std::vector<std::wstring>& args, FrameServerOptions* options, std::wstring* error);
