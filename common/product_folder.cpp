#include "common/product_folder.h"

#include <sddl.h>

#include "common/hresult.h"

namespace {

CreateDirectoryFunction g_createDirectory = &CreateDirectoryW;

}  // namespace

HRESULT CreateProductFolder(const wchar_t* folder) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(ProductFolderSddl, SDDL_REVISION_1, &descriptor,
                                                            nullptr)) {
    // Never default security instead: that is what leaves the files read-only for others.
    return HresultFromWin32(GetLastError());
  }
  SECURITY_ATTRIBUTES attributes = {};
  attributes.nLength = sizeof(attributes);
  attributes.lpSecurityDescriptor = descriptor;
  attributes.bInheritHandle = FALSE;
  HRESULT hr = S_OK;
  if (!g_createDirectory(folder, &attributes)) {
    const DWORD error = GetLastError();
    hr = error == ERROR_ALREADY_EXISTS ? S_FALSE : HresultFromWin32(error);
  }
  LocalFree(descriptor);
  return hr;
}

void SetCreateDirectoryForTesting(CreateDirectoryFunction function) {
  g_createDirectory = function != nullptr ? function : &CreateDirectoryW;
}
