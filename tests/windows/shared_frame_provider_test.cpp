/*
 * Drives a SharedFrameProvider against a real frame-buffer file in a temporary ProgramData folder
 * and compares what it fills into caller buffers with the published picture or with the generated
 * test pattern. Pictures go in through a SharedFrameWriter, while header fields and the file's
 * length are altered between fills through separate handles. Time is the global g_now: the
 * provider reads it through a test tick source and Publish stamps it into the header, so retries
 * and staleness move only when a test advances it.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <vector>

#include "frame_buffer/shared_frame_protocol.h"
#include "frame_buffer/shared_frame_writer.h"
#include "media_source/nv12_scaler.h"
#include "media_source/shared_frame_provider.h"
#include "tests/windows/test_folder.h"

namespace {

using vireta::SharedFrameProvider;

constexpr std::uint8_t Sentinel = 0xEE;
std::uint64_t g_now = 0;
std::uint64_t TestTick() { return g_now; }

std::vector<std::uint8_t> Gradient(std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> frame(std::size_t{width} * height * 3 / 2);
  // The value climbs by 1 or 2 per byte, so neighbours differ and a shifted copy shows up. Byte 0
  // is 0, not the 0x20 that IsTestPattern wants, so a gradient is never taken for the pattern.
  for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<std::uint8_t>(i * 13 / 7);
  return frame;
}

// A read-write view of the file for changing single header fields, as a foreign writer would.
class HeaderEditor {
 public:
  explicit HeaderEditor(const std::wstring& path) {
    file_ = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Size 0 takes the file's current length, and the view below needs SharedFrameFileBytes of it.
    // A failed step leaves view_ null, which header() does not check, so use this only on an
    // existing file of full length.
    mapping_ = CreateFileMappingW(file_, nullptr, PAGE_READWRITE, 0, 0, nullptr);
    view_ = static_cast<std::uint8_t*>(MapViewOfFile(mapping_, FILE_MAP_WRITE, 0, 0, SharedFrameFileBytes));
  }
  ~HeaderEditor() {
    if (view_) UnmapViewOfFile(view_);
    if (mapping_) CloseHandle(mapping_);
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
  }
  std::uint8_t* view() const { return view_; }
  SharedFrameHeader& header() const { return *reinterpret_cast<SharedFrameHeader*>(view_); }

 private:
  HANDLE file_ = INVALID_HANDLE_VALUE;
  HANDLE mapping_ = nullptr;
  std::uint8_t* view_ = nullptr;
};

class SharedFrameProviderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_now = GetTickCount64();
    provider.SetTickSourceForTesting(&TestTick);
  }

  // Publishes and stamps the frame with the test's clock, so freshness follows g_now.
  void Publish(const std::vector<std::uint8_t>& picture, std::uint32_t width, std::uint32_t height) {
    {
      // The inner scope ends the writer before the stamp is changed, so a later FileIsFree sees
      // only handles that the provider holds.
      SharedFrameWriter writer;
      ASSERT_EQ(S_OK, writer.Publish(picture.data(), static_cast<std::uint32_t>(picture.size()), width, height));
    }
    // The temporary editor lives until the semicolon, so its view and handles are gone before the
    // next statement.
    HeaderEditor(path).header().timestampMs = g_now;
  }

  // Fills a fresh buffer of the given size through the provider.
  std::vector<std::uint8_t> Fill(std::uint32_t width, std::uint32_t height, std::int32_t pitch = 0,
                                 std::uint64_t frameIndex = 0) {
    // Pitch 0 stands for tightly packed rows. A larger pitch, such as 2048 for a width of 1920,
    // leaves 128 bytes after each row that keep the Sentinel unless something writes there.
    const std::int32_t p = pitch ? pitch : static_cast<std::int32_t>(width);
    std::vector<std::uint8_t> out(std::size_t(p) * height * 3 / 2, Sentinel);
    EXPECT_EQ(S_OK, provider.FillFrame(out.data(), p, static_cast<std::uint32_t>(out.size()), frameIndex, width,
                                       height));
    return out;
  }

  // The generator's frame 0: the first bar at the top left and neutral chroma throughout.
  static bool IsTestPattern(const std::vector<std::uint8_t>& out, std::uint32_t width, std::uint32_t height) {
    if (out[0] != 0x20) return false;
    for (std::size_t i = std::size_t{width} * height; i < out.size(); ++i) {
      if (out[i] != 128) return false;
    }
    return true;
  }

  // True when no handle of ours keeps the file open (an exclusive open succeeds).
  bool FileIsFree() const {
    // Share mode 0 makes the open fail while another handle to the file is open. A missing file
    // gives false as well, so a true result also proves that the file exists.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
  }

  // Sets the file's length (none when negative) through a handle of its own; returns the length.
  LONGLONG SetFileLength(LONGLONG length) const {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return -1;
    LARGE_INTEGER size{};
    size.QuadPart = length;
    // When the cut or extension succeeds, control goes on to GetFileSizeEx, so the result is the
    // length the file really has. A negative argument skips the change and only queries; -1
    // reports a failure.
    if (length >= 0 && !(SetFilePointerEx(file, size, nullptr, FILE_BEGIN) && SetEndOfFile(file))) {
      size.QuadPart = -1;
    } else if (!GetFileSizeEx(file, &size)) {
      size.QuadPart = -1;
    }
    CloseHandle(file);
    return size.QuadPart;
  }

  // The order of these members matters: environment and path are built from programData, and the
  // provider, declared last, is destroyed first, before the environment and the folder.
  TestFolder programData;
  ScopedEnvironment environment{L"ProgramData", programData.path().c_str()};
  std::wstring path = programData / L"Vireta\\frame-buffer.bin";
  std::vector<std::uint8_t> frame = Gradient(1280, 720);
  SharedFrameProvider provider;
};

TEST_F(SharedFrameProviderTest, MissingFileIsRetriedOnlyAfter1000Ms) {
  // This fill finds no file and starts the wait. The later ones come 500, 999 and 1000 ms after
  // it, so only the last may look again, and the picture, by then 1000 ms old, must still count as
  // fresh.
  EXPECT_TRUE(IsTestPattern(Fill(1280, 720), 1280, 720));
  Publish(frame, 1280, 720);
  g_now += 500;
  EXPECT_TRUE(IsTestPattern(Fill(1280, 720), 1280, 720)) << "no second attempt within 1000 ms";
  g_now += 499;
  EXPECT_TRUE(IsTestPattern(Fill(1280, 720), 1280, 720));
  g_now += 1;
  EXPECT_EQ(frame, Fill(1280, 720));
}

TEST_F(SharedFrameProviderTest, PublishedFrameArrivesByteForByteAndScaled) {
  Publish(frame, 1280, 720);
  EXPECT_EQ(frame, Fill(1280, 720));
  // Both buffers start as Sentinel, so comparing them whole also covers the 128 bytes of padding
  // after each 1920-byte row.
  std::vector<std::uint8_t> want(std::size_t{2048} * 1080 * 3 / 2, Sentinel);
  vireta::CopyNv12Nearest(frame.data(), 1280, 720, want.data(), 2048, 1920, 1080);
  EXPECT_EQ(want, Fill(1920, 1080, 2048));
}

TEST_F(SharedFrameProviderTest, FileOneByteShortIsClosedAtOnce) {
  Publish(frame, 1280, 720);
  ASSERT_EQ(LONGLONG{SharedFrameFileBytes} - 1, SetFileLength(SharedFrameFileBytes - 1));
  EXPECT_TRUE(IsTestPattern(Fill(1280, 720), 1280, 720));
  EXPECT_FALSE(provider.EnsureMapped());
  // The refused attempt must not leave a handle behind, or the writer could be hindered in
  // repairing the file.
  EXPECT_TRUE(FileIsFree());
  Publish(frame, 1280, 720);  // the writer restores the length
  g_now += 1000;
  EXPECT_EQ(frame, Fill(1280, 720));
}

// A file longer than the protocol's (left by another program) is mapped at exactly the
// protocol's bytes: NTFS refuses to cut a file below a mapped section, and the writer cuts it.
TEST_F(SharedFrameProviderTest, LongerFileIsMappedAtTheProtocolsSize) {
  Publish(frame, 1280, 720);
  ASSERT_EQ(10000000, SetFileLength(10000000));
  ASSERT_EQ(frame, Fill(1280, 720));
  // A view of the whole section shows its size.
  const void* whole = MapViewOfFile(provider.MappingForTesting(), FILE_MAP_READ, 0, 0, 0);
  ASSERT_NE(nullptr, whole) << GetLastError();
  MEMORY_BASIC_INFORMATION region{};
  ASSERT_NE(0u, VirtualQuery(whole, &region, sizeof region));
  UnmapViewOfFile(whole);
  SYSTEM_INFO system{};
  GetSystemInfo(&system);
  const SIZE_T page = system.dwPageSize;
  // The region is counted in whole pages. With 4096-byte pages the protocol's 6220864 bytes round
  // up to 1519 pages, or 6221824 bytes; a section over all 10000000 bytes would show 10002432.
  EXPECT_EQ((SharedFrameFileBytes + page - 1) / page * page, region.RegionSize);
}

TEST_F(SharedFrameProviderTest, WriterCutsALongerFileWhileItIsMapped) {
  if (GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr) {
    GTEST_SKIP() << "Wine refuses to cut a file below any mapping of it, whatever the section's size";
  }
  Publish(frame, 1280, 720);
  ASSERT_EQ(10000000, SetFileLength(10000000));
  ASSERT_EQ(frame, Fill(1280, 720));
  SharedFrameWriter writer;
  EXPECT_EQ(S_OK, writer.Open());
  // The argument -1 only reads the length, so the cut seen here was made by Open.
  EXPECT_EQ(LONGLONG{SharedFrameFileBytes}, SetFileLength(-1));
  writer.Close();
  Publish(frame, 1280, 720);
  EXPECT_EQ(frame, Fill(1280, 720)) << "the mapping outlives the cut";
}

TEST_F(SharedFrameProviderTest, ResetFileGivesThePatternAndKeepsTheMapping) {
  Publish(frame, 1280, 720);
  ASSERT_EQ(frame, Fill(1280, 720));
  ResetSharedFrameBuffer(HeaderEditor(path).view());
  EXPECT_TRUE(IsTestPattern(Fill(1280, 720), 1280, 720));
  // The handle is still held, and since g_now stands still below, the next picture can only come
  // through this same mapping.
  EXPECT_FALSE(FileIsFree());
  // Still mapped: the next publish shows without waiting for a reopen.
  Publish(frame, 1280, 720);
  EXPECT_EQ(frame, Fill(1280, 720));
}

TEST_F(SharedFrameProviderTest, VersionChangeClosesTheMappingUntilAWriterResets) {
  Publish(frame, 1280, 720);
  ASSERT_EQ(frame, Fill(1280, 720));
  HeaderEditor(path).header().version = 3;
  EXPECT_TRUE(IsTestPattern(Fill(1280, 720), 1280, 720));
  EXPECT_TRUE(FileIsFree());
  // Passing the retry wait makes the provider really try the file again; the refused reopen must
  // then release its handle too.
  g_now += 1000;
  EXPECT_TRUE(IsTestPattern(Fill(1280, 720), 1280, 720)) << "reopen fails on the version";
  EXPECT_TRUE(FileIsFree());
  Publish(frame, 1280, 720);  // resets the header, then publishes
  g_now += 1000;
  EXPECT_EQ(frame, Fill(1280, 720));
}

TEST_F(SharedFrameProviderTest, ActiveSlotFiveGivesThePattern) {
  Publish(frame, 1280, 720);
  HeaderEditor(path).header().activeSlot = 5;
  EXPECT_TRUE(IsTestPattern(Fill(1280, 720), 1280, 720));
  // Unlike a changed version, a bad slot number costs only the picture, not the mapping.
  EXPECT_FALSE(FileIsFree());
}

TEST_F(SharedFrameProviderTest, FallbackGetsTheSameArguments) {
  Publish(frame, 1280, 720);
  std::vector<std::uint8_t> buffer(2048 * 1080 * 3 / 2, Sentinel);
  // Each call breaks one thing: a buffer one byte under 2048 * 1080 * 3 / 2, a negative pitch, and
  // the size pair 1280 by 1080. The picture is fresh here, so the errors do not depend on having
  // nothing to show.
  EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER),
            provider.FillFrame(buffer.data(), 2048, 2048 * 1080 * 3 / 2 - 1, 0, 1920, 1080));
  EXPECT_EQ(E_INVALIDARG, provider.FillFrame(buffer.data(), -1280, 1382400, 0, 1280, 720));
  EXPECT_EQ(MF_E_INVALIDMEDIATYPE, provider.FillFrame(buffer.data(), 1280, 1382400, 0, 1280, 1080));
  for (std::uint8_t b : buffer) ASSERT_EQ(Sentinel, b);

  // With a stale picture the frame index reaches the generator: compare below the clock.
  g_now += 2001;
  const auto viaProvider = Fill(1280, 720, 0, 133);
  std::vector<std::uint8_t> direct(viaProvider.size(), Sentinel);
  vireta::TestFrameGenerator generator;
  ASSERT_EQ(S_OK, generator.FillFrame(direct.data(), 1280, static_cast<std::uint32_t>(direct.size()), 133, 1280, 720));
  // Skips the first 300 luma rows, which hold the clock and may differ between the two calls.
  EXPECT_TRUE(std::equal(viaProvider.begin() + 1280 * 300, viaProvider.end(), direct.begin() + 1280 * 300));
}

}  // namespace
