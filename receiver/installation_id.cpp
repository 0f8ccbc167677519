/*
 * Reads the start of a small identifier file under the ProgramData directory and hands the raw
 * bytes to InstallationIdFromFileBytes; failures on the way there give an empty string.
 */
#include "receiver/installation_id.h"

#include <windows.h>

#include <filesystem>

#include "receiver/client_query.h"

namespace {

// Enough for the first line of any valid file; a longer first line is invalid anyway.
constexpr DWORD kReadLimit = 4096;

}  // namespace

std::wstring ReadInstallationId() {
  wchar_t programData[MAX_PATH] = {};
  const DWORD length = GetEnvironmentVariableW(L"ProgramData", programData, MAX_PATH);
  // Zero means failure; when the buffer is too small the call returns the size it needs, so
  // MAX_PATH or more means no usable value.
  if (length == 0 || length >= MAX_PATH) return {};
  const std::filesystem::path path =
      std::filesystem::path(std::wstring(programData, length)) / L"Vireta" / L"installation-id.txt";

  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  std::string bytes(kReadLimit, '\0');
  DWORD read = 0;
  const BOOL ok = ReadFile(file, bytes.data(), kReadLimit, &read, nullptr);
  CloseHandle(file);
  if (!ok) return {};
  // Drops the zero padding beyond the bytes really read.
  bytes.resize(read);
  return InstallationIdFromFileBytes(bytes);
}

void AppendClientQuery(std::wstring* url) { AppendClientQueryFrom(url, ReadInstallationId); }
