/*
 * Turns the argument list, without the program name, into frame server options. Arguments are read
 * strictly as name and value pairs, and parsing stops at the first error.
 */
#include "sim/frameserver/frame_server_options.h"

#include <cwchar>

bool ParseFrameServerOptions(const std::vector<std::wstring>& args, FrameServerOptions* options,
                             std::wstring* error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::wstring& name = args[i];
    // Checked before the name is, so an unknown option in last place is reported as lacking a
    // value.
    if (i + 1 >= args.size()) {
      *error = L"missing value for " + name;
      return false;
    }
    const std::wstring& value = args[++i];
    if (name == L"--frames") {
      wchar_t* end = nullptr;
      const unsigned long count = std::wcstoul(value.c_str(), &end, 10);
      // "12x" stops at the x and is refused, as is 0. A number too large for the type comes back
      // as ULONG_MAX and fails the upper limit.
      if (value.empty() || *end != L'\0' || count < 1 || count > 100000) {
        *error = L"bad frame count " + value;
        return false;
      }
      options->frames = static_cast<std::uint32_t>(count);
    } else if (name == L"--size") {
      if (value == L"1280x720") {
        options->width = 1280, options->height = 720;
      } else if (value == L"1920x1080") {
        options->width = 1920, options->height = 1080;
      } else {
        *error = L"bad size " + value;
        return false;
      }
    } else if (name == L"--y4m") {
      options->y4mPath = value;
    } else if (name == L"--bmp") {
      options->bmpPath = value;
    } else {
      *error = L"unknown option " + name;
      return false;
    }
  }
  return true;
}
