// The capture test's read loop on the project's own media source, activated in-process and
// given a sample allocator as the camera frame server would, read through a real source
// reader. Wine enumerates no camera, so this is the only way to run the loop here.
#include <gtest/gtest.h>
#include <windows.h>
#include <mfapi.h>
#include <mferror.h>
#include <mfidl.h>
#include <wrl/client.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include "common/camera_identity.h"
#include "platform/mf/mf.h"
#include "tests/windows/test_folder.h"
#include "tool/capture_test.h"
#include "tool/luma_bmp.h"

using Microsoft::WRL::ComPtr;

namespace {

// Holds COM and Media Foundation open for as long as the object lives. COM comes up first and goes
// down last, since Media Foundation objects are used on top of it.
class MediaFoundation {
 public:
  MediaFoundation() {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    MFStartup(MF_VERSION, MFSTARTUP_FULL);
  }
  ~MediaFoundation() {
    MFShutdown();
    CoUninitialize();
  }
};

// Standard output and standard error as text, for the scope of a test.
class CapturedStreams {
 public:
  // The initialisers use out_ and err_, which works because those members are declared, and so
  // constructed, before the saved pointers.
  CapturedStreams() : oldOut_(std::wcout.rdbuf(out_.rdbuf())), oldErr_(std::wcerr.rdbuf(err_.rdbuf())) {}
  // The destructor body runs before the members are destroyed, so the global streams never point
  // at a dead buffer.
  ~CapturedStreams() {
    std::wcout.rdbuf(oldOut_);
    std::wcerr.rdbuf(oldErr_);
  }
  std::wstring out() const { return out_.str(); }
  std::wstring err() const { return err_.str(); }

 private:
  std::wostringstream out_, err_;
  std::wstreambuf* oldOut_;
  std::wstreambuf* oldErr_;
};

// A file that cannot be opened gives an empty vector, which the size check in the snapshot test
// then catches.
std::vector<std::uint8_t> ReadFile(const std::wstring& path) {
  std::ifstream file(path.c_str(), std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), {});
}

// The member order matters. The folders must exist before the variables that take their paths, and
// destruction runs backwards: variables first, then folders, and Media Foundation last.
class CaptureFramesTest : public ::testing::Test {
 protected:
  MediaFoundation mediaFoundation;
  TestFolder programData;  // no publisher: the source draws its own moving test picture
  TestFolder temp;
  ScopedEnvironment programDataVariable{L"ProgramData", programData.path().c_str()};
  // Both names are set because Windows looks for the temporary folder in TMP first and then in
  // TEMP; the snapshot is expected in this folder.
  ScopedEnvironment tmpVariable{L"TMP", temp.path().c_str()};
  ScopedEnvironment tempVariable{L"TEMP", temp.path().c_str()};

  // The camera's media source with the frame server's allocator on its stream.
  void ActivateSource(ComPtr<IMFActivate>* activate, ComPtr<IMFMediaSource>* source) {
    ASSERT_EQ(S_OK, CoCreateInstance(VirtualCameraClsid, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(activate->GetAddressOf())));
    ASSERT_EQ(S_OK, (*activate)->ActivateObject(IID_PPV_ARGS(source->GetAddressOf())));
    ComPtr<IMFPresentationDescriptor> presentation;
    ASSERT_EQ(S_OK, (*source)->CreatePresentationDescriptor(&presentation));
    BOOL selected = FALSE;
    ComPtr<IMFStreamDescriptor> stream;
    ASSERT_EQ(S_OK, presentation->GetStreamDescriptorByIndex(0, &selected, &stream));
    DWORD streamId = 0;
    // The allocator is handed over per stream, so the identifier is needed for SetDefaultAllocator
    // at the end.
    ASSERT_EQ(S_OK, stream->GetStreamIdentifier(&streamId));
    // The frame server sizes its allocator for the type that the client will choose.
    ComPtr<IMFMediaTypeHandler> handler;
    ASSERT_EQ(S_OK, stream->GetMediaTypeHandler(&handler));
    ComPtr<IMFMediaType> type720p;
    DWORD count = 0;
    ASSERT_EQ(S_OK, handler->GetMediaTypeCount(&count));
    // Stops at the first type that is 1280 wide. Types without a frame size are skipped, and the
    // assertion after the loop fails if none fits.
    for (DWORD i = 0; i < count && !type720p; ++i) {
      ComPtr<IMFMediaType> type;
      ASSERT_EQ(S_OK, handler->GetMediaTypeByIndex(i, &type));
      UINT32 width = 0, height = 0;
      if (SUCCEEDED(MFGetAttributeSize(type.Get(), MF_MT_FRAME_SIZE, &width, &height)) && width == 1280) type720p = type;
    }
    ASSERT_TRUE(type720p);
    ComPtr<IMFVideoSampleAllocatorEx> allocator;
    ASSERT_EQ(S_OK, MFCreateVideoSampleAllocatorEx(IID_PPV_ARGS(&allocator)));
    // Gives the allocator ten samples of the chosen type to hand out.
    ASSERT_EQ(S_OK, allocator->InitializeSampleAllocator(10, type720p.Get()));
    ComPtr<IMFSampleAllocatorControl> control;
    ASSERT_EQ(S_OK, source->As(&control));
    // This has to happen before the reading starts, because the source takes its samples from this
    // allocator.
    ASSERT_EQ(S_OK, control->SetDefaultAllocator(streamId, allocator.Get()));
  }
};

TEST_F(CaptureFramesTest, ReadsTwelveChangingFramesAndWritesTheSnapshot) {
  ComPtr<IMFActivate> activate;
  ComPtr<IMFMediaSource> source;
  ActivateSource(&activate, &source);

  CapturedFrames captured;
  // The true asks for the luma plane to be kept for the snapshot, which is why its size is checked
  // below: one byte per pixel, 921600 in all.
  ASSERT_EQ(S_OK, ReadCaptureFrames(source.Get(), 1280, 720, true, &captured));
  source->Shutdown();
  activate->ShutdownObject();
  EXPECT_EQ(12u, captured.frames);
  // A read need not deliver a frame, so reads are counted apart from frames and have their own
  // upper limit.
  EXPECT_LE(captured.reads, 60u);
  ASSERT_EQ(1280u * 720u, captured.luma.size());

  // Created only after the reading, so the text holds nothing but the report.
  CapturedStreams streams;
  ASSERT_EQ(S_OK, ReportCapturedFrames(captured, true, 1280, 720));
  std::wistringstream lines(streams.out());
  std::wstring line;
  std::getline(lines, line);
  EXPECT_EQ(L"Captured 12 NV12 frames at 1280x720.", line);
  std::getline(lines, line);
  EXPECT_TRUE(line.starts_with(L"Frame hashes: 0x")) << line;
  // The hashes vary from run to run, so only their difference is checked; it is what makes the
  // dynamic frame test pass.
  EXPECT_NE(captured.firstHash, captured.lastHash);
  std::getline(lines, line);
  EXPECT_EQ(L"Dynamic frame test: OK", line);
  std::getline(lines, line);
  const std::wstring snapshotPath = temp / L"vireta-snapshot.bmp";
  EXPECT_EQ(L"Snapshot: " + snapshotPath, line);
  EXPECT_EQ(L"", streams.err());

  const auto bmp = ReadFile(snapshotPath);
  // 54 header bytes plus 1280 * 720 * 3 = 2764800 bytes of pixels. A row is 3840 bytes, a multiple
  // of four, so it needs no padding.
  ASSERT_EQ(2764854u, bmp.size());
  // The first pixel row of the file is the picture's bottom row.
  int wrong = 0;
  // Compares the first of the three colour bytes of each pixel: file byte 54 belongs to luma index
  // 719 * 1280 = 920320. Mismatches are added up so that a bad row gives one failure and not 1280.
  for (std::uint32_t x = 0; x < 1280; ++x) wrong += bmp[54 + 3 * x] != LumaToGrey(captured.luma[719 * 1280 + x]);
  EXPECT_EQ(0, wrong);
}

TEST_F(CaptureFramesTest, OnlyExactNv12SizesAreAccepted) {
  ComPtr<IMFActivate> activate;
  ComPtr<IMFMediaSource> source;
  ActivateSource(&activate, &source);
  CapturedFrames captured;
  // The source offers no type of 640 x 480, and the read must fail instead of settling for another
  // size.
  EXPECT_EQ(MF_E_INVALIDMEDIATYPE, ReadCaptureFrames(source.Get(), 640, 480, false, &captured));
  source->Shutdown();
  activate->ShutdownObject();
}

TEST_F(CaptureFramesTest, HashFormatIsLowerCaseWithoutLeadingZeros) {
  CapturedFrames captured;
  // Filled in by hand, since the report depends only on these values and needs no camera source.
  captured.frames = 12;
  // The leading zero must disappear and the letters turn lower case, giving 0x123abcd.
  captured.firstHash = 0x0123ABCDull;
  captured.lastHash = 0xFEDCBA9876543210ull;
  CapturedStreams streams;
  EXPECT_EQ(S_OK, ReportCapturedFrames(captured, false, 1920, 1080));
  std::wcout << 255;  // the stream is back to decimal
  EXPECT_EQ(L"Captured 12 NV12 frames at 1920x1080.\n"
            L"Frame hashes: 0x123abcd -> 0xfedcba9876543210\n"
            L"Dynamic frame test: OK\n255",
            streams.out());
}

TEST_F(CaptureFramesTest, FailedChecks) {
  struct Case {
    const char* name;
    std::uint32_t frames;
    std::uint64_t first, last;
    bool snapshot;
    HRESULT result;
    std::wstring out, err;
  };
  // Both lines come before the later checks, so the cases share them; the text stops after "0x" so
  // that each case can add its own last hash.
  const std::wstring lines = L"Captured 12 NV12 frames at 1280x720.\nFrame hashes: 0x5 -> 0x";
  // The cases follow the order of the checks. Too few frames ends the report before any output,
  // equal hashes end it after the hash line, and a missing luma plane is noticed only once the
  // dynamic test has passed.
  const Case cases[] = {
      {"fewer than 12 frames", 11, 5, 6, false, MF_E_END_OF_STREAM, L"", L""},
      {"frozen picture", 12, 5, 5, false, E_FAIL, lines + L"5\n", L"Frames were readable but did not change.\n"},
      {"no luma for the snapshot", 12, 5, 6, true, E_INVALIDARG, lines + L"6\nDynamic frame test: OK\n", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CapturedFrames captured;
    captured.frames = c.frames;
    captured.firstHash = c.first;
    captured.lastHash = c.last;
    // Made anew for each case, so output from an earlier case cannot mix in.
    CapturedStreams streams;
    EXPECT_EQ(c.result, ReportCapturedFrames(captured, c.snapshot, 1280, 720));
    EXPECT_EQ(c.out, streams.out());
    EXPECT_EQ(c.err, streams.err());
  }
  // Covers all three cases at once: even the one that asked for a snapshot must leave no file
  // behind.
  EXPECT_FALSE(GetFileAttributesW((temp / L"vireta-snapshot.bmp").c_str()) != INVALID_FILE_ATTRIBUTES);
}

}  // namespace
