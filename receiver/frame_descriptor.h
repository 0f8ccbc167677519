#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The page's description of one browser frame in a "frame:" message, and its parser.

// Bytes of one shared slot buffer (1920 x 1080 x 4); every plane lies inside it.
inline constexpr std::uint64_t SlotBufferBytes = 1920ull * 1080 * 4;

struct PlaneLayout {
  std::uint64_t offset = 0;  // of the plane's first row from the start of the slot
  std::uint64_t stride = 0;  // from one row's start to the next's
};

struct FrameDescriptor {
  std::wstring format;
  std::uint32_t codedWidth = 0;
  std::uint32_t codedHeight = 0;
  bool flipA = false;
  std::uint32_t rotation = 0;  // clockwise degrees
  bool flipB = false;          // differing flags mirror left to right
  std::uint32_t displayWidth = 0;
  std::uint32_t displayHeight = 0;
  std::vector<PlaneLayout> planes;
};

// format:cW:cH:flipA:rotation:flipB:dW:dH:offset,stride[;offset,stride...][;]
// False on a null out or a rejected text; out may then be partly written.
bool ParseFrameDescriptor(std::wstring_view text, FrameDescriptor* out);

// One whole token read as wcstoull(base 10) of the Windows runtime reads it: leading white
// space, one sign ('-' negates modulo 2^64), saturation at 2^64 - 1, the decimal digits of
// every script that the runtime knows. Fixed tables, so both trees agree whatever the locale.
bool ParseDecimal(std::wstring_view token, std::uint64_t* value);
