#include "receiver/capture_file_name.h"

#include <cstddef>

namespace {

constexpr std::size_t MaxCaptureFileNameChars = 95;

// Decimal, zero-filled to at least `width` digits, like %0Nu.
void AppendZeroFilled(std::wstring& text, unsigned value, std::size_t width) {
  const std::wstring digits = std::to_wstring(value);
  // The size test also keeps the unsigned subtraction from wrapping: 7 at width 3 gains two zeros,
  // while 12345 at width 4 stays whole.
  if (digits.size() < width) text.append(width - digits.size(), L'0');
  text += digits;
}

}  // namespace

std::wstring FormatCaptureFileName(const CaptureLocalTime& time, const wchar_t* extension, unsigned number) {
  std::wstring name = L"Vireta-";
  AppendZeroFilled(name, time.year, 4);
  AppendZeroFilled(name, time.month, 2);
  AppendZeroFilled(name, time.day, 2);
  name += L'-';
  AppendZeroFilled(name, time.hour, 2);
  AppendZeroFilled(name, time.minute, 2);
  AppendZeroFilled(name, time.second, 2);
  name += L'-';
  AppendZeroFilled(name, time.milliseconds, 3);
  if (number >= 2) name += L'-' + std::to_wstring(number);
  name += L'.';
  if (extension != nullptr) name += extension;
  if (name.size() > MaxCaptureFileNameChars) name.resize(MaxCaptureFileNameChars);
  return name;
}
