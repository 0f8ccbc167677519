#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "common/hresult.h"

// Turns one browser frame in a slot buffer into the receiver's NV12 picture: fitted to the
// display aspect, centred on black, rotated, mirrored, nearest-neighbour, BT.601 limited range.

// The rectangle of the output that shows the picture; all four values are even.
struct FitBox {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

FitBox ComputeFitBox(std::uint32_t outputWidth, std::uint32_t outputHeight, std::uint32_t displayWidth,
                     std::uint32_t displayHeight);

// slot: the SlotBufferBytes of one slot buffer. lastFrame receives the picture of
// outputWidth x outputHeight (even, at most 4096 each); its storage is reused.
// E_POINTER: no slot (or no lastFrame); E_INVALIDARG: rejected descriptor or a plane outside
// the slot, lastFrame untouched; MF_E_INVALIDMEDIATYPE: unknown format or too few planes,
// lastFrame black; S_OK: lastFrame holds the converted picture.
HRESULT ConvertBrowserFrame(const std::uint8_t* slot, std::wstring_view descriptor, std::uint32_t outputWidth,
                            std::uint32_t outputHeight, std::vector<std::uint8_t>* lastFrame);
