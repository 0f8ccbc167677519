#pragma once
// The security of product folders in tests: the DACL that the product folder helper passes
// (seen through its creation seam) and the one the file system keeps, both as SDDL text.
#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <string>
#include <vector>

#include "common/product_folder.h"

// The DACL of a descriptor as SDDL text, "<none>" for a null descriptor.
inline std::wstring DaclText(PSECURITY_DESCRIPTOR descriptor) {
  if (descriptor == nullptr) return L"<none>";
  LPWSTR text = nullptr;
  if (!ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION,
                                                            &text, nullptr)) {
    return L"<unreadable>";
  }
  std::wstring result = text;
  LocalFree(text);
  return result;
}

// The same text for an SDDL string, as the platform writes it back.
inline std::wstring DaclTextOf(const wchar_t* sddl) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor, nullptr)) {
    return L"<unparsed>";
  }
  std::wstring result = DaclText(descriptor);
  LocalFree(descriptor);
  return result;
}

// The entries alone, without the control flags that the file system may add (auto-inherited).
inline std::wstring AceText(const std::wstring& dacl) {
  const size_t first = dacl.find(L'(');
  return first == std::wstring::npos ? L"" : dacl.substr(first);
}

// The DACL that the file system keeps for a path.
inline std::wstring StoredDaclText(const std::wstring& path) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, nullptr,
                            nullptr, &descriptor) != ERROR_SUCCESS) {
    return L"<unreadable>";
  }
  std::wstring result = DaclText(descriptor);
  LocalFree(descriptor);
  return result;
}

// Windows keeps the descriptor a folder is created with. Wine keeps none: it answers a
// default made from the Unix mode, so there only the descriptor passed can be checked.
inline bool KeepsFolderSecurity(const std::wstring& probeFolder) {
  const wchar_t* probe = L"D:P(A;;FA;;;SY)(A;;FR;;;LS)";
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(probe, SDDL_REVISION_1, &descriptor, nullptr)) {
    return false;
  }
  SECURITY_ATTRIBUTES attributes = {sizeof(attributes), descriptor, FALSE};
  const bool created = CreateDirectoryW(probeFolder.c_str(), &attributes) != FALSE;
  LocalFree(descriptor);
  const bool kept = created && AceText(StoredDaclText(probeFolder)) == AceText(DaclTextOf(probe));
  RemoveDirectoryW(probeFolder.c_str());
  return kept;
}

// Records each folder that the product folder helper creates and the DACL it passes, while
// the creation still happens.
class FolderCreationRecorder {
 public:
  struct Creation {
    std::wstring folder;
    std::wstring dacl;
  };
  FolderCreationRecorder() {
    current_ = this;
    SetCreateDirectoryForTesting(&Create);
  }
  ~FolderCreationRecorder() {
    SetCreateDirectoryForTesting(nullptr);
    current_ = nullptr;
  }
  FolderCreationRecorder(const FolderCreationRecorder&) = delete;
  FolderCreationRecorder& operator=(const FolderCreationRecorder&) = delete;

  const std::vector<Creation>& creations() const { return creations_; }

 private:
  static BOOL WINAPI Create(LPCWSTR folder, LPSECURITY_ATTRIBUTES attributes) {
    current_->creations_.push_back({folder, DaclText(attributes ? attributes->lpSecurityDescriptor : nullptr)});
    return CreateDirectoryW(folder, attributes);
  }
  static inline FolderCreationRecorder* current_ = nullptr;
  std::vector<Creation> creations_;
};
