// The quality file under Wine: its exact bytes, the folders it makes, its sharing and its
// failures, with ProgramData pointed at a fresh folder.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "receiver/video_quality_file.h"
#include "tests/windows/folder_security.h"
#include "tests/windows/test_folder.h"

namespace {

// Checks WriteVideoQuality by pointing ProgramData at a temporary folder, calling it and reading
// the result back byte for byte. The tests create the folder before they change the variable, so
// scope end restores the old value first and removes the folder last. A file that cannot be opened
// reads as "<missing>", which matches none of the expected texts.
std::string ReadFileBytes(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "<missing>";
  char buffer[64] = {};
  DWORD read = 0;
  ReadFile(file, buffer, sizeof(buffer), &read, nullptr);
  CloseHandle(file);
  return std::string(buffer, read);
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

TEST(VideoQualityFile, HoldsExactlyTheTextOfTheLastWrite) {
  TestFolder folder;
  ScopedEnvironment programData(L"ProgramData", folder.path().c_str());
  const std::wstring file = folder / L"Vireta\\video-quality.txt";
  struct Case {
    const wchar_t* name;
    const char* bytes;
  } cases[] = {
      {L"1080p", "1080p"},
      {L"720p", "720p"},  // the fifth byte of the longer text is gone
      {L"1080p", "1080p"},
      {L"1080P", "720p"},  // anything but exactly "1080p" writes the default
      {L"", "720p"},
  };
  // The cases share one file, so their order matters: 720p written over 1080p without shortening
  // the file would read back as 720pp.
  for (const Case& c : cases) {
    ASSERT_TRUE(WriteVideoQuality(c.name));
    EXPECT_EQ(ReadFileBytes(file), c.bytes);
  }
}

TEST(VideoQualityFile, CreatesEveryMissingFolderAndJoinsOneSeparator) {
  TestFolder folder;
  // The first value lacks two levels, a and then b. The second ends in a backslash already, and
  // the third joins its last part with a forward slash.
  const std::wstring cases[] = {folder / L"a\\b", folder / L"c\\", folder.path() + L"/d"};
  for (const std::wstring& programDataValue : cases) {
    ScopedEnvironment programData(L"ProgramData", programDataValue.c_str());
    ASSERT_TRUE(WriteVideoQuality(L"1080p"));
    std::wstring expected = programDataValue;
    if (expected.back() != L'\\') expected += L'\\';
    EXPECT_EQ(ReadFileBytes(expected + L"Vireta\\video-quality.txt"), "1080p");
  }
}

// The quality file may come first: the product folder then gets the same descriptor as the
// frame buffer writer gives it; the folders above it are no product folders.
TEST(VideoQualityFile, ProductFolderIsCreatedWithTheProductDescriptor) {
  TestFolder folder;
  ScopedEnvironment programData(L"ProgramData", (folder / L"a\\b").c_str());
  FolderCreationRecorder recorder;
  ASSERT_TRUE(WriteVideoQuality(L"1080p"));
  ASSERT_EQ(1u, recorder.creations().size());
  EXPECT_EQ(folder / L"a\\b\\Vireta", recorder.creations()[0].folder);
  EXPECT_EQ(DaclTextOf(ProductFolderSddl), recorder.creations()[0].dacl);
  if (KeepsFolderSecurity(folder / L"probe")) {
    EXPECT_EQ(AceText(DaclTextOf(ProductFolderSddl)), AceText(StoredDaclText(folder / L"a\\b\\Vireta")));
  }
  // The next write finds the folder there and leaves it as it is.
  ASSERT_TRUE(WriteVideoQuality(L"720p"));
  EXPECT_EQ(ReadFileBytes(folder / L"a\\b\\Vireta\\video-quality.txt"), "720p");
}

// The media source may hold the file open for reading and writing while the receiver writes.
TEST(VideoQualityFile, WritesWhileAReaderHoldsTheFile) {
  TestFolder folder;
  ScopedEnvironment programData(L"ProgramData", folder.path().c_str());
  ASSERT_TRUE(WriteVideoQuality(L"720p"));
  // The reader shares reading and writing but not deletion, so a writer that deleted or renamed
  // over the file would fail while this handle is open.
  HANDLE reader = CreateFileW((folder / L"Vireta\\video-quality.txt").c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(WriteVideoQuality(L"1080p"));
  CloseHandle(reader);
  EXPECT_EQ(ReadFileBytes(folder / L"Vireta\\video-quality.txt"), "1080p");
}

TEST(VideoQualityFile, FailsWithoutAUsableProgramDataAndCreatesNothing) {
  TestFolder folder;
  {
    ScopedEnvironment programData(L"ProgramData", nullptr);
    EXPECT_FALSE(WriteVideoQuality(L"1080p"));
  }
  {
    ScopedEnvironment programData(L"ProgramData", L"");
    EXPECT_FALSE(WriteVideoQuality(L"1080p"));
  }
  {
    // The folder, one separator and the filler add up to 260 characters, which is MAX_PATH: a
    // folder of 40 gives 40 + 1 + 219.
    const std::wstring tooLong = folder.path() + L"\\" + std::wstring(259 - folder.path().size(), L'x');
    ASSERT_EQ(tooLong.size(), 260u);
    ScopedEnvironment programData(L"ProgramData", tooLong.c_str());
    EXPECT_FALSE(WriteVideoQuality(L"1080p"));
    EXPECT_FALSE(Exists(tooLong));
  }
  {
    // A file where the product folder belongs.
    HANDLE blocker = CreateFileW((folder / L"Vireta").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(blocker, INVALID_HANDLE_VALUE);
    // Closing the unshared handle first leaves the file's existence, not a sharing conflict, as
    // the cause of the failure.
    CloseHandle(blocker);
    ScopedEnvironment programData(L"ProgramData", folder.path().c_str());
    EXPECT_FALSE(WriteVideoQuality(L"1080p"));
  }
}

}  // namespace
