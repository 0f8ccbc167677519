// The receiver's own frame code over what the page posted, for the page tests.
//   frame_message_check parse        descriptor texts on stdin, one a line; per line "ok", the
//                                    parsed fields and the conversion's HRESULT over a zero
//                                    slot (which holds the plane bound check), or "rejected"
//   frame_message_check convert SLOT DESCRIPTOR OUT
//                                    converts a slot's bytes (the file, zero-padded to a whole
//                                    slot) to 1280 x 720 NV12 into OUT; prints the HRESULT
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "receiver/frame_conversion.h"
#include "receiver/frame_descriptor.h"

namespace {

std::wstring Widen(const std::string& text) {
  return std::wstring(text.begin(), text.end());  // the page's messages are ASCII
}

std::string Narrow(const std::wstring& text) {
  std::string out;
  for (wchar_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

std::string HresultText(HRESULT hr) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
  return text;
}

int Parse() {
  const std::vector<std::uint8_t> slot(SlotBufferBytes);
  std::vector<std::uint8_t> picture;
  std::string line;
  while (std::getline(std::cin, line)) {
    FrameDescriptor frame;
    if (!ParseFrameDescriptor(Widen(line), &frame)) {
      std::cout << "rejected\n";
      continue;
    }
    std::cout << "ok " << Narrow(frame.format) << ' ' << frame.codedWidth << ' ' << frame.codedHeight << ' '
              << frame.flipA << ' ' << frame.rotation << ' ' << frame.flipB << ' ' << frame.displayWidth << ' '
              << frame.displayHeight;
    for (const PlaneLayout& plane : frame.planes) std::cout << ' ' << plane.offset << ',' << plane.stride;
    std::cout << ' ' << HresultText(ConvertBrowserFrame(slot.data(), Widen(line), 1280, 720, &picture)) << '\n';
  }
  return 0;
}

int Convert(const char* slotPath, const char* descriptor, const char* outPath) {
  std::ifstream in(slotPath, std::ios::binary);
  std::vector<std::uint8_t> slot;
  if (in) slot.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (!in || slot.size() > SlotBufferBytes) {
    std::cerr << "cannot read a slot from " << slotPath << '\n';
    return 2;
  }
  slot.resize(SlotBufferBytes);
  std::vector<std::uint8_t> picture;
  const HRESULT hr = ConvertBrowserFrame(slot.data(), Widen(descriptor), 1280, 720, &picture);
  std::cout << HresultText(hr) << '\n';
  std::ofstream out(outPath, std::ios::binary);
  out.write(reinterpret_cast<const char*>(picture.data()), static_cast<std::streamsize>(picture.size()));
  return out ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "parse" && argc == 2) return Parse();
  if (command == "convert" && argc == 5) return Convert(argv[2], argv[3], argv[4]);
  std::cerr << "usage: frame_message_check parse | convert SLOT DESCRIPTOR OUT\n";
  return 2;
}
