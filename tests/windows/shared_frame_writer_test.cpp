/*
 * Checks a SharedFrameWriter mainly by the bytes it leaves on disk: the fixture points ProgramData
 * at a temporary folder, a test runs Open, Publish or Close, and the file is read back and viewed
 * through the header struct. Where an existing file matters, hand-made bytes are planted first, so
 * the writer has to choose between keeping and resetting them. The last test works outside the
 * fixture, on the fixed path under C:\ProgramData.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "frame_buffer/shared_frame_header.h"
#include "frame_buffer/shared_frame_writer.h"
#include "tests/windows/folder_security.h"
#include "tests/windows/test_folder.h"

namespace {

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::vector<std::uint8_t> ReadAll(const std::wstring& path) {
  // Sharing both read and write lets this open succeed while a writer still has the file open, as
  // several tests do. A file that cannot be opened gives an empty vector, which the callers' size
  // checks catch.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  std::vector<std::uint8_t> bytes;
  if (file == INVALID_HANDLE_VALUE) return bytes;
  LARGE_INTEGER size{};
  GetFileSizeEx(file, &size);
  bytes.resize(static_cast<std::size_t>(size.QuadPart));
  DWORD read = 0;
  if (!bytes.empty()) ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
  CloseHandle(file);
  return bytes;
}

void WriteAll(const std::wstring& path, const std::vector<std::uint8_t>& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, file);
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

const SharedFrameHeader& HeaderOf(const std::vector<std::uint8_t>& bytes) {
  // The reference points into the vector, which must outlive it and hold at least a whole header.
  // HeaderOf(ReadAll(path)).sequence works because the temporary lasts to the end of the full
  // expression.
  return *reinterpret_cast<const SharedFrameHeader*>(bytes.data());
}

class SharedFrameWriterTest : public ::testing::Test {
 protected:
  TestFolder programData;
  ScopedEnvironment environment{L"ProgramData", programData.path().c_str()};
  std::wstring folder = programData / L"Vireta";
  std::wstring path = folder + L"\\frame-buffer.bin";
};

TEST_F(SharedFrameWriterTest, BadArgumentsCreateNothing) {
  SharedFrameWriter writer;
  // Larger than any count passed below, so a refusal comes from the arguments and not from a short
  // buffer.
  std::vector<std::uint8_t> frame(1920 * 1080 * 2, 1);
  EXPECT_EQ(E_INVALIDARG, writer.Publish(nullptr, 1382400, 1280, 720));
  // The byte count fits 1280 by 1080 exactly, so only the pair of dimensions can be at fault.
  EXPECT_EQ(E_INVALIDARG, writer.Publish(frame.data(), 1280 * 1080 * 3 / 2, 1280, 1080));
  EXPECT_EQ(E_INVALIDARG, writer.Publish(frame.data(), 1382401, 1280, 720));
  EXPECT_EQ(E_INVALIDARG, writer.Publish(frame.data(), 1382399, 1280, 720));
  // Arguments are checked before anything is created on disk.
  EXPECT_FALSE(Exists(folder));
}

TEST_F(SharedFrameWriterTest, FirstPublishCreatesFolderAndFile) {
  SharedFrameWriter writer;
  std::vector<std::uint8_t> frame(3110400, 0x5A);
  ASSERT_EQ(S_OK, writer.Publish(frame.data(), 3110400, 1920, 1080));
  const auto bytes = ReadAll(path);
  // 64 header bytes plus two slots of 3110400 bytes each, the size of a 1920 by 1080 NV12 frame.
  ASSERT_EQ(6220864u, bytes.size());
  const SharedFrameHeader& h = HeaderOf(bytes);
  EXPECT_EQ(SharedFrameMagic, h.magic);
  EXPECT_EQ(2u, h.version);
  EXPECT_EQ(1920u, h.width);
  EXPECT_EQ(1080u, h.height);
  EXPECT_EQ(1920u, h.stride);
  EXPECT_EQ(3110400u, h.frameBytes);
  EXPECT_EQ(1u, h.activeSlot);
  // One publish adds two: the counter is odd while a frame is being written and even once it is
  // complete.
  EXPECT_EQ(2u, h.sequence);
  EXPECT_NE(0u, h.timestampMs);
  // The whole slot 1 holds the frame.
  for (std::size_t i = 64 + 3110400; i < bytes.size(); ++i) ASSERT_EQ(0x5A, bytes[i]) << i;
  // Byte 64 is the first of slot 0, which the first publish leaves zero.
  EXPECT_EQ(0, bytes[64]);
}

// Whoever opens first makes the folder in which every user's writer can write the file.
TEST_F(SharedFrameWriterTest, FolderIsCreatedWithTheProductDescriptor) {
  // Has to exist before Open, since it records the folder creations made during its life.
  FolderCreationRecorder recorder;
  SharedFrameWriter writer;
  ASSERT_EQ(S_OK, writer.Open());
  ASSERT_EQ(1u, recorder.creations().size());
  EXPECT_EQ(folder, recorder.creations()[0].folder);
  EXPECT_EQ(DaclTextOf(ProductFolderSddl), recorder.creations()[0].dacl);
  if (KeepsFolderSecurity(programData / L"probe")) {
    EXPECT_EQ(AceText(DaclTextOf(ProductFolderSddl)), AceText(StoredDaclText(folder)));
  }
  writer.Close();

  // A folder that is there already is used as it is.
  SharedFrameWriter second;
  ASSERT_EQ(S_OK, second.Open());
  EXPECT_EQ(6220864u, ReadAll(path).size());
}

TEST_F(SharedFrameWriterTest, LongerValidFileIsCutAndKept) {
  CreateDirectoryW(folder.c_str(), nullptr);
  std::vector<std::uint8_t> bytes(10000000, 0x77);
  // A header whose fields agree: stride equals width, and 1280 * 720 * 3 / 2 is 1382400. Only the
  // file's length is wrong.
  SharedFrameHeader h{};
  h.magic = SharedFrameMagic;
  h.version = 2;
  h.width = 1280;
  h.height = 720;
  h.stride = 1280;
  h.frameBytes = 1382400;
  h.sequence = 42;
  h.activeSlot = 1;
  h.timestampMs = 1234;
  std::memcpy(bytes.data(), &h, sizeof h);
  WriteAll(path, bytes);

  SharedFrameWriter writer;
  ASSERT_EQ(S_OK, writer.Open());
  writer.Close();
  const auto after = ReadAll(path);
  ASSERT_EQ(6220864u, after.size());
  // Compares all that is left with the start of the planted bytes, so sequence 42 and the 0x77
  // filling must survive: the file is cut, not reset.
  EXPECT_TRUE(std::equal(after.begin(), after.end(), bytes.begin()));
}

TEST_F(SharedFrameWriterTest, InvalidHeaderIsResetAndSlotsZeroed) {
  CreateDirectoryW(folder.c_str(), nullptr);
  std::vector<std::uint8_t> bytes(6220864, 0x77);
  SharedFrameHeader h{};
  h.magic = SharedFrameMagic;
  h.version = 2;
  h.width = 1280;
  h.height = 720;
  h.stride = 1920;  // differs from the width
  h.frameBytes = 1382400;
  h.sequence = 42;
  std::memcpy(bytes.data(), &h, sizeof h);
  WriteAll(path, bytes);

  SharedFrameWriter writer;
  ASSERT_EQ(S_OK, writer.Open());
  writer.Close();
  const auto after = ReadAll(path);
  ASSERT_EQ(6220864u, after.size());
  EXPECT_EQ(1280u, HeaderOf(after).stride);
  EXPECT_EQ(0u, HeaderOf(after).sequence);
  // From byte 24 on, everything is zero after a reset: the rest of the header and both slots. The
  // non-zero fields, such as the stride of 1280, lie before it.
  for (std::size_t i = 24; i < after.size(); ++i) ASSERT_EQ(0, after[i]) << i;
}

TEST_F(SharedFrameWriterTest, OpenTwiceAndCloseTwice) {
  SharedFrameWriter writer;
  ASSERT_EQ(S_OK, writer.Open());
  std::vector<std::uint8_t> frame(1382400, 9);
  ASSERT_EQ(S_OK, writer.Publish(frame.data(), 1382400, 1280, 720));
  // The second Open must not re-check or reset anything.
  ASSERT_EQ(S_OK, writer.Open());
  writer.Close();
  writer.Close();
  const auto bytes = ReadAll(path);
  // A reset by the second Open would have put the counter back to 0.
  EXPECT_EQ(2u, HeaderOf(bytes).sequence);
  // Reopening after a Close works again.
  ASSERT_EQ(S_OK, writer.Publish(frame.data(), 1382400, 1280, 720));
  EXPECT_EQ(4u, HeaderOf(ReadAll(path)).sequence);
}

TEST_F(SharedFrameWriterTest, FolderThatCannotBeCreatedGivesItsError) {
  // Overrides the fixture's value for this test. Several parents are missing, and the writer does
  // not create them, so both Open and the Open inside Publish report the path error.
  ScopedEnvironment missing(L"ProgramData", (programData / L"no\\such\\place").c_str());
  SharedFrameWriter writer;
  EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND), writer.Open());
  std::vector<std::uint8_t> frame(1382400, 9);
  EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND), writer.Publish(frame.data(), 1382400, 1280, 720));
}

TEST(SharedFrameWriterFallback, MissingOrTooLongProgramDataUsesTheFixedPath) {
  const std::wstring fixed = L"C:\\ProgramData\\Vireta\\frame-buffer.bin";
  const std::wstring tooLong(260, L'x');
  // The cast gives both list elements one type; with a bare nullptr the loop's list type could not
  // be deduced.
  for (const wchar_t* value : {static_cast<const wchar_t*>(nullptr), tooLong.c_str()}) {
    // Starting each round without the file makes the size check below prove that this round's Open
    // created it.
    DeleteFileW(fixed.c_str());
    ScopedEnvironment environment(L"ProgramData", value);
    SharedFrameWriter writer;
    ASSERT_EQ(S_OK, writer.Open());
    writer.Close();
    EXPECT_EQ(6220864u, ReadAll(fixed).size());
  }
  DeleteFileW(fixed.c_str());
}

}  // namespace
