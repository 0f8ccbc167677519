#pragma once
#include <mfobjects.h>

#include <cstdint>
#include <vector>

// Copies the NV12 picture of a sample's first buffer into `picture` (stride = width),
// through IMF2DBuffer when the buffer has one (its pitch may exceed the width).
HRESULT CopySamplePicture(IMFSample* sample, std::uint32_t width, std::uint32_t height,
                          std::vector<std::uint8_t>* picture);
