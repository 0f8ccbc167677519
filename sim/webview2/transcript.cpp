/*
 * Builds JSON objects as text and appends them, one per line, to a log file. A Record holds an
 * unfinished object in text_: the constructor writes the opening brace and first pair, each later
 * call adds one pair, and the closing brace comes only from Line(), which works on a copy. Write
 * adds the time since Open, and does nothing until Open has opened a file.
 */
#include "sim/webview2/transcript.h"

#include <cstdio>

#include "sim/webview2/json_text.h"

namespace vireta::sim {

Record::Record(const char* key, const char* value) {
  text_ = "{";
  Key(key);
  text_ += JsonQuote(Wide(value));
}

// A length of 1 means only the "{" is there, so the first key gets no comma. Keys are copied
// unescaped and must need no escaping.
void Record::Key(const char* key) {
  if (text_.size() > 1) text_ += ",";
  text_ += "\"";
  text_ += key;
  text_ += "\":";
}

Record& Record::Text(const char* key, const wchar_t* value) {
  if (value == nullptr) return Json(key, "null");
  return Text(key, std::wstring_view(value));
}

Record& Record::Text(const char* key, std::wstring_view value) {
  Key(key);
  text_ += JsonQuote(value);
  return *this;
}

Record& Record::Utf8Text(const char* key, std::string_view value) { return Text(key, Wide(value)); }

Record& Record::Number(const char* key, std::int64_t value) {
  Key(key);
  text_ += std::to_string(value);
  return *this;
}

Record& Record::Unsigned(const char* key, std::uint64_t value) {
  Key(key);
  text_ += std::to_string(value);
  return *this;
}

Record& Record::Flag(const char* key, bool value) { return Json(key, value ? "true" : "false"); }

Record& Record::Hresult(const char* key, HRESULT value) {
  Key(key);
  text_ += "\"" + HresultText(value) + "\"";
  return *this;
}

Record& Record::Json(const char* key, std::string_view json) {
  Key(key);
  text_ += json;
  return *this;
}

std::string HresultText(HRESULT value) {
  char text[16];
  // "0x", eight digits and the terminator fill 11 of the 16 characters.
  snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(value));
  return text;
}

Transcript::~Transcript() {
  if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
}

void Transcript::Open(const std::wstring& path) {
  start_ = GetTickCount64();
  if (path.empty()) return;
  // Append access without general write access puts every write at the current end of the file.
  file_ = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

void Transcript::Write(const Record& record) {
  if (file_ == INVALID_HANDLE_VALUE) return;
  const std::string line = record.Line(GetTickCount64() - start_) + "\n";
  DWORD written = 0;
  WriteFile(file_, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

}  // namespace vireta::sim
