#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// Writes `luma` (rows of `width` bytes, top row first) as the grey BMP
// "vireta-snapshot.bmp" in the temporary folder; `path` receives the file's path before
// the file is opened.
HRESULT WriteLumaBmp(const std::vector<std::uint8_t>& luma, std::uint32_t width, std::uint32_t height,
                     std::wstring* path);
