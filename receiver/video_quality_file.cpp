#include "receiver/video_quality_file.h"

#include <windows.h>

#include <string>

#include "common/product_folder.h"
#include "receiver/video_quality.h"

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

std::wstring JoinPath(std::wstring folder, std::wstring_view name) {
  if (!folder.empty() && !IsSeparator(folder.back())) folder += L'\\';
  folder += name;
  return folder;
}

// Every missing folder of the path, from the top down; the last one is the product folder.
bool CreateFolders(const std::wstring& folder) {
  for (size_t end = 0; end <= folder.size(); ++end) {
    if (end < folder.size() && !IsSeparator(folder[end])) continue;
    const std::wstring prefix = folder.substr(0, end);
    if (prefix.empty() || prefix.back() == L':' || IsSeparator(prefix.back())) continue;  // a root or "\\"
    const bool created = end == folder.size() ? CreateProductFolder(prefix.c_str()) == S_OK
                                              : CreateDirectoryW(prefix.c_str(), nullptr) != FALSE;
    if (created) continue;
    // Already there (or not ours to make, as a share or a protected parent): fine when it is a folder.
    const DWORD attributes = GetFileAttributesW(prefix.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return false;
  }
  return true;
}

}  // namespace

bool WriteVideoQuality(std::wstring_view name) {
  wchar_t programData[260] = {};
  const DWORD length = GetEnvironmentVariableW(L"ProgramData", programData, 260);
  if (length == 0 || length > 259) return false;
  const std::wstring folder = JoinPath(std::wstring(programData, length), L"Vireta");
  if (!CreateFolders(folder)) return false;
  const std::wstring path = JoinPath(folder, L"video-quality.txt");
  // Shared for everything: the media source may read it in the middle of this write.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const std::string_view text = VideoQualityFileText(name);
  DWORD written = 0;
  const bool ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                  written == text.size();
  CloseHandle(file);
  return ok;
}
