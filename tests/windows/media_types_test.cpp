/*
 * Checks that CreateNv12MediaType builds a complete video type for two frame sizes and that
 * Prefers1080p follows the content of a small text file. The first test reads each attribute back
 * from the created type, so it needs no state outside the loop. The second points the ProgramData
 * variable at a temporary folder, then moves through no file, a file, a file held open by a
 * writer, and unusable variable values. WriteQualityFile has to run inside that redirection,
 * before the calls that expect true.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <mfapi.h>

#include <string>

#include "media_source/media_types.h"
#include "tests/windows/media_source_fixture.h"
#include "tests/windows/test_folder.h"

namespace {

using Microsoft::WRL::ComPtr;

class MediaTypesTest : public vireta_test::MediaFoundationTest {};

TEST_F(MediaTypesTest, Nv12TypeCarriesExactlyItsEightAttributes) {
  const struct {
    UINT32 width;
    UINT32 height;
    UINT64 frameSize;
    // Uncompressed bits per second at 30 frames: 1280 * 720 * 3 / 2 = 1382400 bytes, times 30
    // times 8 gives 331776000.
    UINT32 bitrate;
  } cases[] = {{1280, 720, 0x500000002D0ull, 331776000u}, {1920, 1080, 0x78000000438ull, 746496000u}};
  for (const auto& c : cases) {
    ComPtr<IMFMediaType> type;
    ASSERT_EQ(S_OK, vireta::CreateNv12MediaType(c.width, c.height, &type));
    UINT32 count = 0;
    type->GetCount(&count);
    EXPECT_EQ(8u, count);
    GUID major = GUID_NULL;
    GUID subtype = GUID_NULL;
    type->GetGUID(MF_MT_MAJOR_TYPE, &major);
    type->GetGUID(MF_MT_SUBTYPE, &subtype);
    EXPECT_TRUE(IsEqualGUID(MFMediaType_Video, major));
    EXPECT_TRUE(IsEqualGUID(MFVideoFormat_NV12, subtype));
    EXPECT_EQ(2u, MFGetAttributeUINT32(type.Get(), MF_MT_INTERLACE_MODE, 0));
    EXPECT_EQ(1u, MFGetAttributeUINT32(type.Get(), MF_MT_ALL_SAMPLES_INDEPENDENT, 0));
    // Width sits in the high 32 bits and height in the low ones: 1280 is 0x500 and 720 is 0x2D0.
    // The default of 0 makes an absent attribute fail too.
    EXPECT_EQ(c.frameSize, MFGetAttributeUINT64(type.Get(), MF_MT_FRAME_SIZE, 0));
    // The same packing holds numerator and denominator: 0x1E over 1 is 30 frames per second.
    EXPECT_EQ(0x1E00000001ull, MFGetAttributeUINT64(type.Get(), MF_MT_FRAME_RATE, 0));
    EXPECT_EQ(0x100000001ull, MFGetAttributeUINT64(type.Get(), MF_MT_PIXEL_ASPECT_RATIO, 0));
    EXPECT_EQ(c.bitrate, MFGetAttributeUINT32(type.Get(), MF_MT_AVG_BITRATE, 0));
  }
  EXPECT_EQ(E_POINTER, vireta::CreateNv12MediaType(1280, 720, nullptr));
}

void WriteQualityFile(const std::wstring& folder, const std::string& content) {
  CreateDirectoryW((folder + L"\\Vireta").c_str(), nullptr);
  // Share mode 0 denies other opens until CloseHandle, so the handle has to be closed before
  // Prefers1080p reads the file.
  HANDLE file = CreateFileW((folder + L"\\Vireta\\video-quality.txt").c_str(), GENERIC_WRITE, 0, nullptr,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, file);
  DWORD written = 0;
  WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
  CloseHandle(file);
}

TEST(Prefers1080pTest, ReadsTheFileUnderProgramData) {
  TestFolder folder;
  {
    ScopedEnvironment programData(L"ProgramData", folder.path().c_str());
    EXPECT_FALSE(vireta::Prefers1080p()) << "no file";
    WriteQualityFile(folder.path(), "1080p");
    EXPECT_TRUE(vireta::Prefers1080p());
    // Read while the receiver holds it open for writing.
    HANDLE writer = CreateFileW((folder / L"Vireta\\video-quality.txt").c_str(), GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_TRUE(vireta::Prefers1080p());
    CloseHandle(writer);
  }
  ScopedEnvironment missing(L"ProgramData", nullptr);
  EXPECT_FALSE(vireta::Prefers1080p());
  // 300 characters exceed MAX_PATH (260), and the answer is the same as for an unset variable.
  const std::wstring tooLong(300, L'x');
  ScopedEnvironment longValue(L"ProgramData", tooLong.c_str());
  EXPECT_FALSE(vireta::Prefers1080p());
}

}  // namespace
