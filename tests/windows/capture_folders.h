#pragma once
// Points the current user's Pictures and Videos folders somewhere fresh for one test: the
// shell resolves them from the "User Shell Folders" key, so the code under test keeps its
// real known-folder lookup. The old values come back at scope end.
#include <windows.h>

#include <string>
#include <vector>

class ScopedShellFolder {
 public:
  // `valueName`: "My Pictures"; Videos is "My Video" on Windows and "My Videos" under Wine.
  ScopedShellFolder(const wchar_t* valueName, const std::wstring& folder) : valueName_(valueName) {
    RegCreateKeyExW(HKEY_CURRENT_USER, KeyPath, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key_, nullptr);
    DWORD size = 0;
    if (RegQueryValueExW(key_, valueName, nullptr, &oldType_, nullptr, &size) == ERROR_SUCCESS) {
      old_.resize(size);
      had_ = RegQueryValueExW(key_, valueName, nullptr, &oldType_, old_.data(), &size) == ERROR_SUCCESS;
    }
    RegSetValueExW(key_, valueName, 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                   static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t)));
  }
  ~ScopedShellFolder() {
    if (had_) {
      RegSetValueExW(key_, valueName_.c_str(), 0, oldType_, old_.data(), static_cast<DWORD>(old_.size()));
    } else {
      RegDeleteValueW(key_, valueName_.c_str());
    }
    RegCloseKey(key_);
  }
  ScopedShellFolder(const ScopedShellFolder&) = delete;
  ScopedShellFolder& operator=(const ScopedShellFolder&) = delete;

 private:
  static constexpr wchar_t KeyPath[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
  HKEY key_ = nullptr;
  std::wstring valueName_;
  std::vector<BYTE> old_;
  DWORD oldType_ = 0;
  bool had_ = false;
};

// Both names of the Videos value, so the redirection holds on Windows and under Wine.
class ScopedVideosFolder {
 public:
  explicit ScopedVideosFolder(const std::wstring& folder) : windows_(L"My Video", folder), wine_(L"My Videos", folder) {}

 private:
  ScopedShellFolder windows_;
  ScopedShellFolder wine_;
};

inline bool FolderExists(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

inline bool FileExists(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// "Vireta-YYYYMMDD-HHMMSS-mmm.<extension>"
inline bool IsCaptureFileName(const std::wstring& name, const std::wstring& extension) {
  const std::wstring pattern = L"Vireta-########-######-###." + extension;
  if (name.size() != pattern.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    if (pattern[i] == L'#' ? (name[i] < L'0' || name[i] > L'9') : name[i] != pattern[i]) return false;
  }
  return true;
}
