// Snapshots through Wine's real shell folders and WIC JPEG codec.
#include <gtest/gtest.h>
#include <windows.h>
#include <knownfolders.h>
#include <objbase.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "receiver/capture_file_path.h"
#include "receiver/media_recorder.h"
#include "tests/windows/capture_folders.h"
#include "tests/windows/test_folder.h"

namespace {

using Microsoft::WRL::ComPtr;

// Y, U, V of a colour and the B, G, R that the conversion makes of it.
struct Colour {
  std::uint8_t y, u, v;
  std::uint8_t b, g, r;
};
// These are limited-range video levels: grey comes out as 1.164 * (128 - 16), about 130, in all
// three channels, since U and V at 128 add nothing.
constexpr Colour Red = {81, 90, 240, 0, 0, 255};
constexpr Colour Grey = {128, 128, 128, 130, 130, 130};

// Left half red, right half grey.
std::vector<std::uint8_t> SplitPicture(std::uint32_t width, std::uint32_t height) {
  // One byte of luma per pixel, then half as many bytes of chroma: 64 by 48 gives 3072 + 1536 =
  // 4608. Width and height must be even.
  std::vector<std::uint8_t> nv12(width * height * 3 / 2);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) nv12[y * width + x] = x < width / 2 ? Red.y : Grey.y;
  }
  std::uint8_t* chroma = nv12.data() + width * height;
  for (std::uint32_t row = 0; row < height / 2; ++row) {
    // Each U, V pair serves a block of 2 by 2 pixels, so x moves by two and there are half as many
    // rows, each still width bytes long. The halves meet cleanly only if width / 2 is even, as it
    // is for the widths used here.
    for (std::uint32_t x = 0; x < width; x += 2) {
      const Colour& c = x < width / 2 ? Red : Grey;
      chroma[row * width + x] = c.u;
      chroma[row * width + x + 1] = c.v;
    }
  }
  return nv12;
}

// Without a backslash find_last_of gives npos; adding 1 wraps to 0, so the whole string comes
// back. FolderOf returns the whole string in that case too.
std::wstring FileNameOf(const std::wstring& path) { return path.substr(path.find_last_of(L'\\') + 1); }
std::wstring FolderOf(const std::wstring& path) { return path.substr(0, path.find_last_of(L'\\')); }

struct DecodedPicture {
  UINT width = 0;
  UINT height = 0;
  std::vector<std::uint8_t> bgr;
};

// Needs COM initialised on the calling thread, which SetUp does. The first failing step's HRESULT
// is returned, and the picture may then be partly filled.
HRESULT DecodeAsBgr(const std::wstring& path, DecodedPicture* picture) {
  ComPtr<IWICImagingFactory> factory;
  HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory));
  if (FAILED(hr)) return hr;
  ComPtr<IWICBitmapDecoder> decoder;
  hr = factory->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand,
                                          &decoder);
  if (FAILED(hr)) return hr;
  GUID container = {};
  decoder->GetContainerFormat(&container);
  // WIC chooses the decoder by the file's content, so this proves that the bytes are JPEG and not
  // merely the extension.
  if (!IsEqualGUID(container, GUID_ContainerFormatJpeg)) return E_UNEXPECTED;
  ComPtr<IWICBitmapFrameDecode> frame;
  hr = decoder->GetFrame(0, &frame);
  if (FAILED(hr)) return hr;
  hr = frame->GetSize(&picture->width, &picture->height);
  if (FAILED(hr)) return hr;
  ComPtr<IWICFormatConverter> converter;
  hr = factory->CreateFormatConverter(&converter);
  if (FAILED(hr)) return hr;
  // Converting to 24-bit BGR fixes the layout at three bytes per pixel, whatever format the
  // decoder delivers.
  hr = converter->Initialize(frame.Get(), GUID_WICPixelFormat24bppBGR, WICBitmapDitherTypeNone, nullptr, 0,
                             WICBitmapPaletteTypeCustom);
  if (FAILED(hr)) return hr;
  // Rows are packed without padding, so the stride is width * 3. Resizing lets one DecodedPicture
  // serve for several files in turn.
  picture->bgr.resize(picture->width * picture->height * 3);
  return converter->CopyPixels(nullptr, picture->width * 3, static_cast<UINT>(picture->bgr.size()),
                               picture->bgr.data());
}

class SnapshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(root.created());
    ASSERT_HRESULT_SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  }
  // Runs after the test body has returned, when the COM pointers local to it are already released.
  void TearDown() override { CoUninitialize(); }

  CaptureRoot root;
};

TEST_F(SnapshotTest, WritesJpegOfThePictureInTheViretaPicturesFolder) {
  ScopedShellFolder pictures(L"My Pictures", root / L"Pictures");
  ASSERT_TRUE(pictures.plain());
  const std::uint32_t width = 1280, height = 720;
  const std::vector<std::uint8_t> nv12 = SplitPicture(width, height);
  MediaRecorder recorder;
  std::wstring path;
  ASSERT_EQ(recorder.SaveSnapshot(nv12.data(), static_cast<std::uint32_t>(nv12.size()), width, height, &path), S_OK);

  EXPECT_EQ(FolderOf(path), root / L"Pictures\\Vireta");
  EXPECT_TRUE(IsCaptureFileName(FileNameOf(path), L"jpg")) << FileNameOf(path).c_str();
  DecodedPicture decoded;
  ASSERT_HRESULT_SUCCEEDED(DecodeAsBgr(path, &decoded));
  EXPECT_EQ(decoded.width, width);
  EXPECT_EQ(decoded.height, height);
  // JPEG is lossy: away from the edge between the halves the colours stay close.
  const struct {
    // At 1280 by 720 the points are (10, 10), (320, 360), (960, 360) and (1270, 710), none nearer
    // than 320 pixels to the colour edge at x = 640, where JPEG blocks could blend the halves.
    std::uint32_t x, y;
    const Colour& colour;
  } probes[] = {{10, 10, Red}, {width / 4, height / 2, Red}, {width * 3 / 4, height / 2, Grey}, {width - 10, height - 10, Grey}};
  for (const auto& probe : probes) {
    // Three bytes per pixel in the order B, G, R: the point (960, 360) starts at byte (360 * 1280
    // + 960) * 3 = 1385280.
    const std::uint8_t* pixel = decoded.bgr.data() + (probe.y * width + probe.x) * 3;
    EXPECT_NEAR(pixel[0], probe.colour.b, 12) << probe.x << "," << probe.y;
    EXPECT_NEAR(pixel[1], probe.colour.g, 12) << probe.x << "," << probe.y;
    EXPECT_NEAR(pixel[2], probe.colour.r, 12) << probe.x << "," << probe.y;
  }
}

TEST_F(SnapshotTest, CreatesTheMissingViretaFolderAndReusesIt) {
  const std::wstring picturesFolder = root / L"Pictures";
  ScopedShellFolder pictures(L"My Pictures", picturesFolder);
  ASSERT_TRUE(pictures.plain());
  ASSERT_FALSE(FolderExists(picturesFolder + L"\\Vireta"));
  const std::vector<std::uint8_t> nv12 = SplitPicture(64, 48);
  MediaRecorder recorder;

  std::wstring first;
  ASSERT_EQ(recorder.SaveSnapshot(nv12.data(), static_cast<std::uint32_t>(nv12.size()), 64, 48, &first), S_OK);
  EXPECT_TRUE(FolderExists(picturesFolder + L"\\Vireta"));
  EXPECT_TRUE(FileExists(first));
  // Now the folder exists already, which must not count as an error.
  std::wstring second;
  ASSERT_EQ(recorder.SaveSnapshot(nv12.data(), static_cast<std::uint32_t>(nv12.size()), 64, 48, &second), S_OK);
  EXPECT_EQ(FolderOf(second), picturesFolder + L"\\Vireta");
  EXPECT_TRUE(FileExists(second));
}

// A missing known folder is created with its missing parents. Not shown with Pictures: Wine
// creates that one as a link to the Linux home. Favorites is an ordinary folder there.
TEST_F(SnapshotTest, CreatesAMissingKnownFolder) {
  const std::wstring favorites = root / L"profile\\Favorites";
  ScopedShellFolder redirected(L"Favorites", favorites, /*create=*/false);
  // The parent is missing as well, so the call below has to create three levels: profile,
  // Favorites and Vireta.
  ASSERT_FALSE(FolderExists(root / L"profile"));
  std::wstring path;
  ASSERT_EQ(BuildCaptureFilePath(FOLDERID_Favorites, L"jpg", ReadCaptureLocalTime(), &path), S_OK);
  EXPECT_EQ(FolderOf(path), favorites + L"\\Vireta");
  EXPECT_TRUE(FolderExists(favorites + L"\\Vireta"));
}

TEST_F(SnapshotTest, FailureAfterThePathWasBuiltStillHandsThePathBack) {
  ScopedShellFolder pictures(L"My Pictures", root / L"Pictures");
  ASSERT_TRUE(pictures.plain());
  const std::vector<std::uint8_t> nv12 = SplitPicture(64, 48);
  const struct {
    // Each row spoils one argument and leaves the others right: a width of 63, a null pointer with
    // a correct count, and 4607 bytes where 64 by 48 needs 4608.
    const char* name;
    const std::uint8_t* bytes;
    std::uint32_t count, width, height;
  } cases[] = {
      {"odd width", nv12.data(), static_cast<std::uint32_t>(nv12.size()), 63, 48},
      {"no bytes", nullptr, static_cast<std::uint32_t>(nv12.size()), 64, 48},
      {"one byte short", nv12.data(), static_cast<std::uint32_t>(nv12.size() - 1), 64, 48},
  };
  MediaRecorder recorder;
  for (const auto& c : cases) {
    std::wstring path;
    EXPECT_EQ(recorder.SaveSnapshot(c.bytes, c.count, c.width, c.height, &path), E_INVALIDARG) << c.name;
    // The path is handed back even though the call failed, so a caller can still name the file
    // that was not written.
    EXPECT_EQ(FolderOf(path), root / L"Pictures\\Vireta") << c.name;
    EXPECT_TRUE(IsCaptureFileName(FileNameOf(path), L"jpg")) << c.name;
    // BuildCaptureFilePath claims a name by creating an empty file, so a failed snapshot must not
    // leave such a file behind.
    EXPECT_FALSE(FileExists(path)) << c.name;
  }
}

TEST_F(SnapshotTest, FolderFailuresLeaveTheStringUntouched) {
  ScopedShellFolder pictures(L"My Pictures", root / L"Pictures");
  ASSERT_TRUE(pictures.plain());
  const std::vector<std::uint8_t> nv12 = SplitPicture(64, 48);
  MediaRecorder recorder;
  // The picture itself is valid here, so the null path alone causes the error.
  EXPECT_EQ(recorder.SaveSnapshot(nv12.data(), static_cast<std::uint32_t>(nv12.size()), 64, 48, nullptr), E_POINTER);

  // A file where the "Vireta" folder belongs.
  CreateDirectoryW((root / L"Pictures").c_str(), nullptr);
  // An ordinary file under this name keeps the folder from being created, so the failure comes
  // before there is any path to hand out.
  HANDLE blocker = CreateFileW((root / L"Pictures\\Vireta").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(blocker, INVALID_HANDLE_VALUE);
  CloseHandle(blocker);
  std::wstring path = L"kept";
  const HRESULT hr = recorder.SaveSnapshot(nv12.data(), static_cast<std::uint32_t>(nv12.size()), 64, 48, &path);
  // The upper half 0x8007 marks a failure that wraps a Win32 error; which error it is stays open,
  // so the low 16 bits are masked off.
  EXPECT_EQ(static_cast<std::uint32_t>(hr) & 0xFFFF0000u, 0x80070000u) << std::hex << hr;
  // The string is assigned only once a path has been built, in contrast to the bad picture
  // arguments of the test before.
  EXPECT_EQ(path, L"kept");
}

TEST_F(SnapshotTest, CapturePathUsesTheGivenFolderAndExtension) {
  ScopedVideosFolder videos(root / L"Videos");
  ASSERT_TRUE(videos.plain());
  std::wstring path;
  ASSERT_EQ(BuildCaptureFilePath(FOLDERID_Videos, L"mp4", ReadCaptureLocalTime(), &path), S_OK);
  EXPECT_EQ(FolderOf(path), root / L"Videos\\Vireta");
  EXPECT_TRUE(IsCaptureFileName(FileNameOf(path), L"mp4")) << FileNameOf(path).c_str();
  EXPECT_EQ(BuildCaptureFilePath(FOLDERID_Videos, L"mp4", ReadCaptureLocalTime(), nullptr), E_POINTER);
}

// Each row a minute of its own, so the rows share the folder without meeting.
TEST_F(SnapshotTest, CapturePathClaimsTheFirstFreeNameOfItsTime) {
  ScopedVideosFolder videos(root / L"Videos");
  ASSERT_TRUE(videos.plain());
  const std::wstring folder = root / L"Videos\\Vireta";
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  const struct {
    std::vector<unsigned> taken;  // 1: the plain name
    const wchar_t* expected;      // the name after "Vireta-20260704-09MM00-250"
  } cases[] = {
      {{}, L".mp4"},
      {{1}, L"-2.mp4"},
      {{1, 2, 3}, L"-4.mp4"},
      {{2, 3}, L".mp4"},  // the plain name whenever it is free
      {{1, 3}, L"-2.mp4"},
  };
  for (size_t row = 0; row < std::size(cases); ++row) {
    const auto& c = cases[row];
    // The row number becomes the minute, so files left by one row cannot take names from another.
    const CaptureLocalTime time = {2026, 7, 4, 9, static_cast<std::uint16_t>(row), 0, 250};
    // Row 2, for example, gives 09:02:00.250 and the stem "Vireta-20260704-090200-250". The
    // literal "090" leaves room for one digit, so the table can have at most ten rows.
    const std::wstring stem = folder + L"\\Vireta-20260704-090" + std::to_wstring(row) + L"00-250";
    for (unsigned number : c.taken) {
      // Number 1 has no suffix; number 3 ends in "-3.mp4".
      const std::wstring taken = stem + (number == 1 ? L"" : L"-" + std::to_wstring(number)) + L".mp4";
      ASSERT_TRUE(WriteNewFile(taken, "earlier capture " + std::to_string(number)));
    }
    std::wstring path;
    ASSERT_EQ(BuildCaptureFilePath(FOLDERID_Videos, L"mp4", time, &path), S_OK) << row;
    // The search takes the first gap and not the number after the highest: with 1 and 3 taken the
    // result is "-2.mp4".
    EXPECT_EQ(path, stem + c.expected) << row;
    EXPECT_EQ(ReadWholeFile(path), "") << row;  // claimed, empty
    for (unsigned number : c.taken) {
      const std::wstring taken = stem + (number == 1 ? L"" : L"-" + std::to_wstring(number)) + L".mp4";
      // Every earlier file must still hold its own text, which would be lost if a claim opened an
      // existing file and emptied it.
      EXPECT_EQ(ReadWholeFile(taken), "earlier capture " + std::to_string(number)) << row;
    }
  }
}

TEST_F(SnapshotTest, CapturePathFailsWhenEveryNameOfItsTimeIsTaken) {
  ScopedVideosFolder videos(root / L"Videos");
  ASSERT_TRUE(videos.plain());
  const std::wstring folder = root / L"Videos\\Vireta";
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  const CaptureLocalTime time = {2026, 7, 4, 9, 30, 0, 250};
  // Uses up every name the search may try, so it has to give up with an error instead of running
  // on or overwriting a file.
  for (unsigned number = 1; number <= CaptureFileNamesPerTime; ++number) {
    ASSERT_TRUE(WriteNewFile(folder + L"\\" + FormatCaptureFileName(time, L"mp4", number), "x")) << number;
  }
  std::wstring path = L"kept";
  EXPECT_EQ(BuildCaptureFilePath(FOLDERID_Videos, L"mp4", time, &path), HRESULT_FROM_WIN32(ERROR_FILE_EXISTS));
  // As with a blocked folder, a failure to find a name leaves the caller's string alone.
  EXPECT_EQ(path, L"kept");
  // A millisecond later the plain name is free again.
  const CaptureLocalTime later = {2026, 7, 4, 9, 30, 0, 251};
  EXPECT_EQ(BuildCaptureFilePath(FOLDERID_Videos, L"mp4", later, &path), S_OK);
  EXPECT_EQ(FileNameOf(path), L"Vireta-20260704-093000-251.mp4");
}

// Two snapshots in one millisecond, as GetLocalTime's coarse steps give them on Windows.
TEST_F(SnapshotTest, ASnapshotInTheSameMillisecondKeepsTheEarlierOne) {
  ScopedShellFolder pictures(L"My Pictures", root / L"Pictures");
  ASSERT_TRUE(pictures.plain());
  MediaRecorder recorder;
  // A frozen clock makes both snapshots ask for the same name, which real time would do only by
  // chance.
  recorder.SetCaptureTimeSourceForTesting([] { return CaptureLocalTime{2026, 7, 4, 9, 15, 30, 125}; });
  // The two sizes differ so that the decoded widths, 128 and 64, tell which picture ended up in
  // which file.
  const std::vector<std::uint8_t> large = SplitPicture(128, 96);
  const std::vector<std::uint8_t> small = SplitPicture(64, 48);

  std::wstring first;
  ASSERT_EQ(recorder.SaveSnapshot(large.data(), static_cast<std::uint32_t>(large.size()), 128, 96, &first), S_OK);
  // Read before the second snapshot, so the comparison below notices any change to the first file
  // and not just its loss.
  const std::string firstBytes = ReadWholeFile(first);
  std::wstring second;
  ASSERT_EQ(recorder.SaveSnapshot(small.data(), static_cast<std::uint32_t>(small.size()), 64, 48, &second), S_OK);

  EXPECT_EQ(FileNameOf(first), L"Vireta-20260704-091530-125.jpg");
  EXPECT_EQ(FileNameOf(second), L"Vireta-20260704-091530-125-2.jpg");
  EXPECT_EQ(ReadWholeFile(first), firstBytes);
  DecodedPicture decoded;
  ASSERT_HRESULT_SUCCEEDED(DecodeAsBgr(first, &decoded));
  EXPECT_EQ(decoded.width, 128u);
  ASSERT_HRESULT_SUCCEEDED(DecodeAsBgr(second, &decoded));
  EXPECT_EQ(decoded.width, 64u);
}

}  // namespace
