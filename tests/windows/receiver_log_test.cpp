// The receiver's log file and installation identifier file under the Windows runtime.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "receiver/installation_id.h"
#include "receiver/receiver_log.h"
#include "receiver/receiver_log_format.h"
#include "tests/windows/test_folder.h"

namespace {

// Binary mode keeps "\r\n" as two bytes, which the line-ending checks depend on. A file that
// cannot be opened gives an empty string.
std::string ReadBytes(const std::wstring& path) {
  std::ifstream file(path.c_str(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

void WriteBytes(const std::wstring& path, const std::string& bytes) {
  std::ofstream file(path.c_str(), std::ios::binary);
  file << bytes;
}

// TEMP and TMP both name the folder: GetTempPathW takes TMP first.
class ReceiverLogTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, so the folder exists before the two variables and the
  // log path take its name. They are destroyed in reverse, the folder last.
  TestFolder folder;
  ScopedEnvironment tmp{L"TMP", folder.path().c_str()};
  ScopedEnvironment temp{L"TEMP", folder.path().c_str()};
  std::wstring log = folder / L"vireta-receiver.log";
};

TEST_F(ReceiverLogTest, ResetKeepsOnlyTheHeaderAndLinesEndInCrLf) {
  // The old content is far longer than the header, so a reset that overwrote without truncating
  // would leave x bytes behind and fail the exact comparison.
  WriteBytes(log, std::string(5000, 'x'));
  EXPECT_EQ(LogFilePath(), log);
  ResetReceiverLog();
  EXPECT_EQ(ReadBytes(log), "Vireta receiver log\r\n");
  WriteLog(L"Receiver starting", S_OK);
  // An empty text still gets the two spaces after the time, and the suffix brings its own leading
  // space, hence three spaces in the pattern. S_OK in the line before adds no suffix.
  WriteLog(L"", E_INVALIDARG);
  const std::string bytes = ReadBytes(log);
  EXPECT_TRUE(std::regex_match(bytes, std::regex("Vireta receiver log\r\n"
                                                 "\\d\\d:\\d\\d:\\d\\d  Receiver starting\r\n"
                                                 "\\d\\d:\\d\\d:\\d\\d   \\(HRESULT 0x80070057\\)\r\n")))
      << bytes;
}

TEST_F(ReceiverLogTest, CharactersBeyondAsciiAreStoredAsUtf8AndLaterLinesStillWritten) {
  ResetReceiverLog();
  // The characters need two, three and four bytes in UTF-8. The last is a surrogate pair in
  // Windows wide strings, so it must be converted as one unit to give f0 9f 98 80.
  WriteLog(L"error: caf\u00e9 \u20ac \U0001F600", S_OK);
  WriteLog(L"next", S_OK);
  const std::string bytes = ReadBytes(log);
  EXPECT_NE(bytes.find("  error: caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\r\n"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("  next\r\n"), std::string::npos);
}

TEST_F(ReceiverLogTest, LinesAreLostWhileAnotherProgramDeniesWriting) {
  ResetReceiverLog();
  // The holder shares reading only, so an open for writing fails while it lives. The line is
  // dropped rather than queued, and the next call works again once the handle is closed.
  HANDLE holder = CreateFileW(log.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  WriteLog(L"lost", S_OK);
  CloseHandle(holder);
  WriteLog(L"kept", S_OK);
  const std::string bytes = ReadBytes(log);
  EXPECT_EQ(bytes.find("lost"), std::string::npos);
  EXPECT_NE(bytes.find("  kept\r\n"), std::string::npos);
}

TEST_F(ReceiverLogTest, AnotherReaderDoesNotStopTheLog) {
  ResetReceiverLog();
  // FILE_SHARE_WRITE is what differs from the denying holder above: it lets the log be opened for
  // writing beside this reader.
  HANDLE reader = CreateFileW(log.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              0, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  WriteLog(L"while read", S_OK);
  CloseHandle(reader);
  EXPECT_NE(ReadBytes(log).find("  while read\r\n"), std::string::npos);
}

TEST_F(ReceiverLogTest, ARunStopsAtTheBoundWithOneLimitLineAndTheNextResetStartsAfresh) {
  ResetReceiverLog();
  WriteLog(L"Receiver starting", S_OK);
  // Escapes and characters beyond ASCII: the bound counts the bytes as stored, not characters.
  const std::wstring line = L"Web message: " + FormatPageTextForLog(std::wstring(200, L'\x1b') + std::wstring(400, L'\u20ac'));
  const std::size_t lineBytes = EncodeLogText(line).size() + 12;
  for (std::size_t written = 0; written < LogSizeLimit + 10 * lineBytes; written += lineBytes) WriteLog(line, S_OK);
  WriteLog(L"later", S_OK);

  const std::string bytes = ReadBytes(log);
  EXPECT_LE(bytes.size(), LogSizeLimit);
  EXPECT_GT(bytes.size(), LogSizeLimit - lineBytes - 60) << "the bound was not used up";
  EXPECT_TRUE(std::regex_match(bytes.substr(0, 50), std::regex("Vireta receiver log\r\n\\d\\d:\\d\\d:\\d\\d  Receiver starting\r\n")));
  const std::string limitLine = "  Log size limit reached; later lines are left out\r\n";
  EXPECT_EQ(bytes.find(limitLine), bytes.size() - limitLine.size());
  EXPECT_EQ(bytes.find("  later\r\n"), std::string::npos);

  ResetReceiverLog();
  WriteLog(L"next run", S_OK);
  EXPECT_TRUE(std::regex_match(ReadBytes(log), std::regex("Vireta receiver log\r\n\\d\\d:\\d\\d:\\d\\d  next run\r\n")));
}

TEST(ReceiverLogPath, TooLongTemporaryFolderGivesTheBareFileName) {
  // The value exceeds MAX_PATH, so no folder is put in front and the name is relative to the
  // current directory.
  const std::wstring longFolder = L"C:\\" + std::wstring(300, L'a');
  ScopedEnvironment tmp(L"TMP", longFolder.c_str());
  ScopedEnvironment temp(L"TEMP", longFolder.c_str());
  EXPECT_EQ(LogFilePath(), L"vireta-receiver.log");
}

constexpr char kId[] = "0F8FAD5B-D9CB-469F-A165-70867728950E";

class InstallationIdTest : public ::testing::Test {
 protected:
  TestFolder folder;
  std::wstring file = folder / L"Vireta\\installation-id.txt";
  // Opening an output stream does not create directories, so the subfolder has to exist before
  // WriteBytes is called on the file.
  void SetUp() override { CreateDirectoryW((folder / L"Vireta").c_str(), nullptr); }
};

TEST_F(InstallationIdTest, ReadsTheFileUnderProgramData) {
  ScopedEnvironment programData(L"ProgramData", folder.path().c_str());
  // The line ending belongs to the file and not to the identifier: the expected value ends at the
  // last digit.
  WriteBytes(file, std::string(kId) + "\r\n");
  EXPECT_EQ(ReadInstallationId(), L"0F8FAD5B-D9CB-469F-A165-70867728950E");

  // Another program writing the file at the same time does not stop the read.
  HANDLE writer = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              0, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  EXPECT_EQ(ReadInstallationId(), L"0F8FAD5B-D9CB-469F-A165-70867728950E");
  CloseHandle(writer);

  std::wstring url = L"https://a.test/r";
  // The identifier is read again through the same variable, so the redirection must still be in
  // force here. It becomes the first parameter after "?", and the version follows with "&".
  AppendClientQuery(&url);
  EXPECT_EQ(url, L"https://a.test/r?installationId=0F8FAD5B-D9CB-469F-A165-70867728950E&clientVersion=0.1.3");
}

TEST_F(InstallationIdTest, ProgramDataEndingInASeparatorIsJoinedOnce) {
  const std::wstring withSeparator = folder.path() + L"\\";
  ScopedEnvironment programData(L"ProgramData", withSeparator.c_str());
  // Written without a line ending, so the identifier must also be accepted when it runs to the end
  // of the file.
  WriteBytes(file, kId);
  EXPECT_EQ(ReadInstallationId(), L"0F8FAD5B-D9CB-469F-A165-70867728950E");
}

TEST_F(InstallationIdTest, MissingVariableOrFileGivesNoIdentifier) {
  {
    ScopedEnvironment programData(L"ProgramData", nullptr);
    // The file is present in the test folder, so the empty result comes from the unset variable
    // and not from a missing file.
    WriteBytes(file, kId);
    EXPECT_EQ(ReadInstallationId(), L"");
  }
  {
    const std::wstring tooLong = L"C:\\" + std::wstring(300, L'a');
    ScopedEnvironment programData(L"ProgramData", tooLong.c_str());
    EXPECT_EQ(ReadInstallationId(), L"");
  }
  ScopedEnvironment programData(L"ProgramData", folder.path().c_str());
  // Now the variable is valid and only the file is gone, which separates this case from the two
  // above.
  DeleteFileW(file.c_str());
  EXPECT_EQ(ReadInstallationId(), L"");
  std::wstring url = L"https://a.test/r";
  AppendClientQuery(&url);
  // Without an identifier its parameter is left out entirely, and clientVersion takes the "?"
  // instead of "&".
  EXPECT_EQ(url, L"https://a.test/r?clientVersion=0.1.3");
}

}  // namespace
