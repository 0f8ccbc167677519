#include "receiver/receiver_log.h"

#include <filesystem>
#include <fstream>

#include "receiver/receiver_log_format.h"

namespace {

// This run's count against the bound, reset with the log. UI thread only, as every log line.
LogSizeBound logSize;

// Text mode: each line feed is stored as CR LF. The C runtime opens with deny-none sharing.
// False when the file could not be opened, so nothing reached it.
bool WriteLogBytes(std::ios_base::openmode mode, const std::string& bytes) {
  std::ofstream file(std::filesystem::path(LogFilePath()), mode);
  if (!file.is_open()) return false;
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return true;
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
  const std::string bytes = EncodeLogText(header);
  WriteLogBytes(std::ios_base::out | std::ios_base::trunc, bytes);
  logSize.Restart(StoredLogSize(bytes));
}

void WriteLog(std::wstring_view message, HRESULT hr) {
  SYSTEMTIME now = {};
  GetLocalTime(&now);
  const LogClock clock{now.wHour, now.wMinute, now.wSecond};
  std::string bytes = EncodeLogText(FormatLogLine(clock, message, hr));
  const LogSizeBound::Verdict verdict = logSize.Judge(StoredLogSize(bytes));
  if (verdict == LogSizeBound::Verdict::Nothing) return;
  if (verdict == LogSizeBound::Verdict::LimitLine) bytes = EncodeLogText(FormatLogLine(clock, LogLimitMessage, S_OK));
  if (WriteLogBytes(std::ios_base::out | std::ios_base::app, bytes)) logSize.Record(verdict, StoredLogSize(bytes));
}
