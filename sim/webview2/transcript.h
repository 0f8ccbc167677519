#pragma once
// The transcript: one JSON object per line (JSON Lines), UTF-8, written through as it happens
// so that a test reads a complete file even when the program is ended from outside.
#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace vireta::sim {

// One transcript line under construction: {"call":"Navigate","uri":"…","result":"0x00000000"}.
class Record {
 public:
  Record(const char* key, const char* value);
  Record& Text(const char* key, const wchar_t* value);  // null → null
  Record& Text(const char* key, std::wstring_view value);
  Record& Utf8Text(const char* key, std::string_view value);
  Record& Number(const char* key, std::int64_t value);
  Record& Unsigned(const char* key, std::uint64_t value);
  Record& Flag(const char* key, bool value);
  Record& Hresult(const char* key, HRESULT value);  // "0x80070057"
  Record& Json(const char* key, std::string_view json);  // an already formed JSON value
  // The finished line, ending with "t": milliseconds since the transcript was opened.
  std::string Line(std::uint64_t milliseconds) const { return text_ + ",\"t\":" + std::to_string(milliseconds) + "}"; }

 private:
  void Key(const char* key);
  std::string text_;
};

std::string HresultText(HRESULT value);

class Transcript {
 public:
  Transcript() = default;
  ~Transcript();
  Transcript(const Transcript&) = delete;
  Transcript& operator=(const Transcript&) = delete;

  // Appends to `path` (created when missing); an empty path records nothing.
  void Open(const std::wstring& path);
  void Write(const Record& record);

 private:
  HANDLE file_ = INVALID_HANDLE_VALUE;
  ULONGLONG start_ = 0;
};

}  // namespace vireta::sim
