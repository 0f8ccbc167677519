// The product folder's descriptor: what it grants each account on the folder and on the
// files made in it, and the creation helper that every writer uses.
#include <gtest/gtest.h>
#include <windows.h>

#include <sddl.h>

#include "common/product_folder.h"
#include "tests/windows/folder_security.h"
#include "tests/windows/test_folder.h"

namespace {

struct Rights {
  ACCESS_MASK folder = 0;  // on the object itself (the folder, or a file's own DACL)
  ACCESS_MASK file = 0;    // what a new file inherits
};

// Allowed entries only (any other kind fails the test); generic rights mapped as for files.
Rights RightsOf(PACL dacl, WELL_KNOWN_SID_TYPE account) {
  BYTE sid[SECURITY_MAX_SID_SIZE];
  DWORD sidSize = sizeof(sid);
  EXPECT_TRUE(CreateWellKnownSid(account, nullptr, sid, &sidSize));
  GENERIC_MAPPING mapping = {FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE, FILE_ALL_ACCESS};
  Rights rights;
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    if (!GetAce(dacl, i, &ace)) continue;
    const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(ace);
    EXPECT_EQ(ACCESS_ALLOWED_ACE_TYPE, allowed->Header.AceType);
    if (!EqualSid(const_cast<DWORD*>(&allowed->SidStart), sid)) continue;
    ACCESS_MASK mask = allowed->Mask;
    MapGenericMask(&mask, &mapping);
    if (!(allowed->Header.AceFlags & INHERIT_ONLY_ACE)) rights.folder |= mask;
    if (allowed->Header.AceFlags & OBJECT_INHERIT_ACE) rights.file |= mask;
  }
  return rights;
}

TEST(ProductFolder, DescriptorGrantsEachAccountWhatItNeedsAndNoMore) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(ProductFolderSddl, SDDL_REVISION_1, &descriptor,
                                                                   nullptr));
  BOOL present = FALSE, defaulted = FALSE;
  PACL dacl = nullptr;
  ASSERT_TRUE(GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted));
  ASSERT_TRUE(present && dacl != nullptr);
  // Protected: ProgramData's inheritable entries (creator full control, Users read) stay out.
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  ASSERT_TRUE(GetSecurityDescriptorControl(descriptor, &control, &revision));
  EXPECT_TRUE(control & SE_DACL_PROTECTED);

  struct Case {
    const char* account;
    WELL_KNOWN_SID_TYPE sid;
    ACCESS_MASK folder;
    ACCESS_MASK file;
  } cases[] = {
      {"SYSTEM", WinLocalSystemSid, FILE_ALL_ACCESS, FILE_ALL_ACCESS},
      {"Administrators", WinBuiltinAdministratorsSid, FILE_ALL_ACCESS, FILE_ALL_ACCESS},
      // The receiver and the tool of any user: create the two files, then open them for
      // reading and writing (the writer) or overwrite one (the quality file).
      {"interactive users", WinInteractiveSid, FILE_ADD_FILE, FILE_GENERIC_READ | FILE_GENERIC_WRITE},
      // The camera service only opens the files for reading.
      {"Local Service", WinLocalServiceSid, 0, FILE_GENERIC_READ},
      {"Users", WinBuiltinUsersSid, 0, 0},
      {"Everyone", WinWorldSid, 0, 0},
      {"Authenticated Users", WinAuthenticatedUserSid, 0, 0},
      {"creator owner", WinCreatorOwnerSid, 0, 0},
      // Whoever created the folder or a file: what interactive users get, so none of the
      // owner's implicit READ_CONTROL and WRITE_DAC, and no WRITE_OWNER.
      {"owner rights", WinCreatorOwnerRightsSid, FILE_ADD_FILE, FILE_GENERIC_READ | FILE_GENERIC_WRITE},
  };
  for (const Case& c : cases) {
    const Rights rights = RightsOf(dacl, c.sid);
    EXPECT_EQ(c.folder, rights.folder) << c.account;
    EXPECT_EQ(c.file, rights.file) << c.account;
  }
  LocalFree(descriptor);
}

TEST(ProductFolder, CreatesAMissingFolderWithTheDescriptorAndLeavesAnExistingOne) {
  TestFolder parent;
  const std::wstring folder = parent / L"Vireta";
  FolderCreationRecorder recorder;
  EXPECT_EQ(S_OK, CreateProductFolder(folder.c_str()));
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(folder.c_str()));
  ASSERT_EQ(1u, recorder.creations().size());
  EXPECT_EQ(folder, recorder.creations()[0].folder);
  EXPECT_EQ(DaclTextOf(ProductFolderSddl), recorder.creations()[0].dacl);
  if (KeepsFolderSecurity(parent / L"probe")) {
    EXPECT_EQ(AceText(DaclTextOf(ProductFolderSddl)), AceText(StoredDaclText(folder)));
    // A new file inherits the owner's entry as it is written (not turned into its creator's
    // account): its creator may read and write it, and not change who else may.
    const std::wstring created = folder + L"\\new.bin";
    HANDLE file = CreateFileW(created.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    CloseHandle(file);
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR stored = nullptr;
    ASSERT_EQ(static_cast<DWORD>(ERROR_SUCCESS),
              GetNamedSecurityInfoW(created.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                    &dacl, nullptr, &stored));
    EXPECT_EQ(FILE_GENERIC_READ | FILE_GENERIC_WRITE, RightsOf(dacl, WinCreatorOwnerRightsSid).folder);
    LocalFree(stored);
  }

  // There already, as a folder or as anything else: S_FALSE, and the caller decides.
  EXPECT_EQ(S_FALSE, CreateProductFolder(folder.c_str()));
  HANDLE file = CreateFileW((parent / L"taken").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, file);
  CloseHandle(file);
  EXPECT_EQ(S_FALSE, CreateProductFolder((parent / L"taken").c_str()));

  // One level only: a missing parent is the creation's own error.
  EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND), CreateProductFolder((parent / L"no\\Vireta").c_str()));
}

}  // namespace
