/*
 * Opens, writes and closes the log within each call, so no handle stays open between lines.
 * ResetReceiverLog truncates the file and WriteLog appends to it, both through WriteLogText, which
 * encodes the text.
 */
#include "receiver/receiver_log.h"

#include <filesystem>
#include <fstream>

#include "receiver/receiver_log_format.h"

namespace {

// Text mode: each line feed is stored as CR LF. The C runtime opens with deny-none sharing.
void WriteLogText(std::ios_base::openmode mode, std::wstring_view text) {
  std::ofstream file(std::filesystem::path(LogFilePath()), mode);
  if (!file.is_open()) return;
  const std::string bytes = EncodeLogText(text);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

std::wstring LogFilePath() {
  wchar_t folder[MAX_PATH] = {};
  const DWORD length = GetTempPathW(MAX_PATH, folder);
  // GetTempPathW returns 0 on failure and the needed size when the buffer is too small, so in
  // neither case is the folder usable.
  if (length == 0 || length >= MAX_PATH) return LogFileName;
  return (std::filesystem::path(folder) / LogFileName).wstring();
}

void ResetReceiverLog() {
  std::wstring header = LogHeaderLine;
  header += L'\n';
  WriteLogText(std::ios_base::out | std::ios_base::trunc, header);
}

void WriteLog(std::wstring_view message, HRESULT hr) {
  SYSTEMTIME now = {};
  GetLocalTime(&now);
  const LogClock clock{now.wHour, now.wMinute, now.wSecond};
  WriteLogText(std::ios_base::out | std::ios_base::app, FormatLogLine(clock, message, hr));
}
