// Arbitrary descriptor text and slot bytes through the parser and the conversion.
// Input: one control byte (bit 0: the 1920x1080 output), the descriptor up to the first
// '\n' (bytes 0xF0 to 0xFF stand for U+FF10 to U+FF1F, full-width digits and two more), then
// bytes that go to the start of the slot.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "receiver/frame_conversion.h"
#include "receiver/frame_descriptor.h"

namespace {

std::vector<std::uint8_t>& Slot() {
  static std::vector<std::uint8_t> slot = [] {
    std::vector<std::uint8_t> bytes(SlotBufferBytes);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 131 + (i >> 11));
    return bytes;
  }();
  return slot;
}

std::uint64_t Sample(const std::vector<std::uint8_t>& picture) {
  std::uint64_t sum = picture.size();
  for (std::size_t i = 0; i < picture.size(); i += 4099) sum = sum * 31 + picture[i];
  return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool large = (data[0] & 1) != 0;
  const std::uint32_t width = large ? 1920 : 1280, height = large ? 1080 : 720;
  std::size_t i = 1;
  std::wstring text;
  for (; i < size && data[i] != '\n'; ++i) {
    text.push_back(data[i] >= 0xF0 ? static_cast<wchar_t>(0xFF10 + (data[i] & 0x0F)) : static_cast<wchar_t>(data[i]));
  }
  std::vector<std::uint8_t>& slot = Slot();
  if (i < size) {
    const std::size_t bytes = size - i - 1;
    std::memcpy(slot.data(), data + i + 1, bytes < slot.size() ? bytes : slot.size());
  }

  FrameDescriptor descriptor;
  const bool parsed = ParseFrameDescriptor(text, &descriptor);
  if (parsed && (descriptor.planes.empty() || descriptor.codedWidth % 2 != 0 || descriptor.codedHeight > 2160)) {
    std::abort();
  }

  static std::vector<std::uint8_t> lastFrame;  // reused from input to input, as in the receiver
  const std::uint64_t before = Sample(lastFrame);
  const HRESULT hr = ConvertBrowserFrame(slot.data(), text, width, height, &lastFrame);
  const std::size_t expected = std::size_t{width} * height * 3 / 2;
  if (hr == E_INVALIDARG) {
    if (Sample(lastFrame) != before) std::abort();
  } else if (hr == S_OK || hr == MF_E_INVALIDMEDIATYPE) {
    if (!parsed || lastFrame.size() != expected) std::abort();
  } else {
    std::abort();
  }
  return 0;
}
