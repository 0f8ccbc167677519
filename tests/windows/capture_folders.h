#pragma once
// Points the current user's Pictures and Videos folders somewhere fresh for one test: the
// shell resolves them from the "User Shell Folders" key, so the code under test keeps its
// real known-folder lookup. The old values come back at scope end.
#include <windows.h>
#include <objbase.h>

#include <string>
#include <vector>

#include "tests/windows/test_folder.h"

// A real folder, not a link (Wine reports its links as reparse points).
inline bool IsPlainFolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
         (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

// Keeps one value of a key under HKEY_CURRENT_USER and puts it back (or removes it) at scope end.
class ScopedRegistryValue {
 public:
  ScopedRegistryValue(const wchar_t* keyPath, const wchar_t* valueName) : valueName_(valueName) {
    RegCreateKeyExW(HKEY_CURRENT_USER, keyPath, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key_, nullptr);
    DWORD size = 0;
    if (RegQueryValueExW(key_, valueName, nullptr, &oldType_, nullptr, &size) == ERROR_SUCCESS) {
      old_.resize(size);
      had_ = RegQueryValueExW(key_, valueName, nullptr, &oldType_, old_.data(), &size) == ERROR_SUCCESS;
    }
  }
  ~ScopedRegistryValue() {
    if (had_) {
      RegSetValueExW(key_, valueName_.c_str(), 0, oldType_, old_.data(), static_cast<DWORD>(old_.size()));
    } else {
      RegDeleteValueW(key_, valueName_.c_str());
    }
    RegCloseKey(key_);
  }
  ScopedRegistryValue(const ScopedRegistryValue&) = delete;
  ScopedRegistryValue& operator=(const ScopedRegistryValue&) = delete;

  void Set(const std::wstring& text) {
    RegSetValueExW(key_, valueName_.c_str(), 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
  }

 private:
  HKEY key_ = nullptr;
  std::wstring valueName_;
  std::vector<BYTE> old_;
  DWORD oldType_ = 0;
  bool had_ = false;
};

class ScopedShellFolder {
 public:
  // `valueName`: "My Pictures", "Favorites"; Videos is "My Video" on Windows and "My Videos"
  // under Wine.
  // The folder is made first: when Wine creates a missing Pictures or Videos folder it makes
  // it a link to the Linux home, and captures would land there.
  ScopedShellFolder(const wchar_t* valueName, const std::wstring& folder, bool create = true)
      : redirected_(UserShellFolders, valueName), resolved_(ShellFolders, valueName) {
    if (create) CreateDirectoryW(folder.c_str(), nullptr);
    plain_ = IsPlainFolder(folder);
    redirected_.Set(folder);
  }
  // Whether the folder is a real one (not a link that could send captures elsewhere).
  bool plain() const { return plain_; }

 private:
  static constexpr wchar_t UserShellFolders[] =
      L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
  // Where the shell writes the resolved path; restored so no test folder stays behind in it.
  static constexpr wchar_t ShellFolders[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
  ScopedRegistryValue redirected_;
  ScopedRegistryValue resolved_;
  bool plain_ = false;
};

// Both names of the Videos value, so the redirection holds on Windows and under Wine.
class ScopedVideosFolder {
 public:
  explicit ScopedVideosFolder(const std::wstring& folder) : windows_(L"My Video", folder), wine_(L"My Videos", folder) {}
  bool plain() const { return wine_.plain(); }

 private:
  ScopedShellFolder windows_;
  ScopedShellFolder wine_;
};

// A new folder with a name never used before (a leftover test folder may hold a link that
// Wine made), removed with its content at scope end.
class CaptureRoot {
 public:
  CaptureRoot() {
    GUID id = {};
    CoCreateGuid(&id);
    wchar_t text[40] = {};
    StringFromGUID2(id, text, 40);
    path_ = folder_ / (L"capture-" + std::wstring(text + 1, 36));
    created_ = CreateDirectoryW(path_.c_str(), nullptr) != FALSE;
  }
  bool created() const { return created_; }
  const std::wstring& path() const { return path_; }
  std::wstring operator/(const std::wstring& name) const { return path_ + L"\\" + name; }

 private:
  TestFolder folder_;
  std::wstring path_;
  bool created_ = false;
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

// The whole content of a file; "<missing>" when it cannot be opened.
inline std::string ReadWholeFile(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "<missing>";
  std::string content;
  char buffer[65536];
  DWORD read = 0;
  while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0) content.append(buffer, read);
  CloseHandle(file);
  return content;
}

// A new file (the folder must exist) holding `content`.
inline bool WriteNewFile(const std::wstring& path, const std::string& content) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr) &&
                  written == content.size();
  CloseHandle(file);
  return ok;
}
