// MediaRecorder's recordings, with a fake sink writer and a fixed clock behind it, and once
// with Media Foundation's own sink writer.
#include <gtest/gtest.h>
#include <windows.h>
#include <mfapi.h>
#include <mferror.h>
#include <mfidl.h>
#include <mfreadwrite.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/wrl/wrl.h"
#include "receiver/media_recorder.h"
#include "tests/windows/capture_folders.h"
#include "tests/windows/test_folder.h"

namespace {

using Microsoft::WRL::ComPtr;

// The times start at -1 so that a sample without a time or duration is not mistaken for one
// stamped 0.
struct WrittenSample {
  DWORD stream = 0;
  LONGLONG time = -1;
  LONGLONG duration = -1;
  std::vector<std::uint8_t> bytes;
};

// What the fake writers saw, and what they answer; outlives them.
struct SinkWriterLog {
  std::vector<std::wstring> openedPaths;
  ComPtr<IMFMediaType> outputType;
  ComPtr<IMFMediaType> inputType;
  // Differs from FakeStreamIndex, so the index check passes only after SetInputMediaType has run.
  DWORD inputStream = 0xFFFFFFFF;
  bool inputParameters = false;
  int beginWritingCalls = 0;
  int finalizeCalls = 0;
  // Raised by the fake's constructor and lowered by its destructor, so a value above 0 after a
  // stop or a failed start means that a reference to the writer is still held.
  int writersAlive = 0;
  std::vector<WrittenSample> samples;

  std::string headerWritten;  // what the writer puts into its file when it opens
  // Each result is the answer of one step. All start as S_OK, so a test sets just the step that it
  // wants to fail.
  HRESULT createResult = S_OK;
  HRESULT addStreamResult = S_OK;
  HRESULT setInputResult = S_OK;
  HRESULT beginWritingResult = S_OK;
  HRESULT writeSampleResult = S_OK;
  HRESULT finalizeResult = S_OK;
};

// Not 0, so a recorder that assumed the first stream instead of using the index from AddStream
// would fail the checks.
constexpr DWORD FakeStreamIndex = 3;

// Stands in for Media Foundation's writer: it notes what it is given in the shared log and answers
// the result set there. It keeps only a raw pointer to the log, which must therefore outlive it.
class FakeSinkWriter final
    : public Microsoft::WRL::RuntimeClass<Microsoft::WRL::RuntimeClassFlags<Microsoft::WRL::ClassicCom>, IMFSinkWriter> {
 public:
  explicit FakeSinkWriter(SinkWriterLog* log) : log_(log) { log_->writersAlive++; }
  ~FakeSinkWriter() override { log_->writersAlive--; }

  STDMETHODIMP AddStream(IMFMediaType* type, DWORD* index) override {
    // The ComPtr takes a reference of its own, so the tests can read the type after the recorder
    // has released it. It is the same object, not a copy.
    log_->outputType = type;
    *index = FakeStreamIndex;
    return log_->addStreamResult;
  }
  STDMETHODIMP SetInputMediaType(DWORD index, IMFMediaType* type, IMFAttributes* parameters) override {
    log_->inputStream = index;
    log_->inputType = type;
    log_->inputParameters = parameters != nullptr;
    return log_->setInputResult;
  }
  STDMETHODIMP BeginWriting() override {
    log_->beginWritingCalls++;
    return log_->beginWritingResult;
  }
  STDMETHODIMP WriteSample(DWORD index, IMFSample* sample) override {
    WrittenSample written;
    written.stream = index;
    sample->GetSampleTime(&written.time);
    sample->GetSampleDuration(&written.duration);
    ComPtr<IMFMediaBuffer> buffer;
    DWORD bufferCount = 0;
    sample->GetBufferCount(&bufferCount);
    // A sample with no buffer or with several leaves bytes empty, and the comparison with the
    // picture then fails.
    if (bufferCount == 1 && SUCCEEDED(sample->GetBufferByIndex(0, &buffer))) {
      BYTE* data = nullptr;
      DWORD length = 0;
      if (SUCCEEDED(buffer->Lock(&data, nullptr, &length))) {
        // Copied before Unlock, since the pointer holds only while the buffer is locked.
        written.bytes.assign(data, data + length);
        buffer->Unlock();
      }
    }
    // Logged before the result is answered, so refused samples are in the list as well. The test
    // of sample times relies on that.
    log_->samples.push_back(std::move(written));
    return log_->writeSampleResult;
  }
  STDMETHODIMP SendStreamTick(DWORD, LONGLONG) override { return E_NOTIMPL; }
  STDMETHODIMP PlaceMarker(DWORD, void*) override { return E_NOTIMPL; }
  STDMETHODIMP NotifyEndOfSegment(DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP Flush(DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP Finalize() override {
    log_->finalizeCalls++;
    return log_->finalizeResult;
  }
  STDMETHODIMP GetServiceForStream(DWORD, REFGUID, REFIID, void**) override { return E_NOTIMPL; }
  STDMETHODIMP GetStatistics(DWORD, MF_SINK_WRITER_STATISTICS*) override { return E_NOTIMPL; }

 private:
  SinkWriterLog* log_;
};

// An NV12 picture has one luma byte per pixel and half as many chroma bytes: 1280x720 gives 921600
// + 460800 = 1382400. Byte i is (i * 7 + seed) modulo 256, so neighbouring bytes differ and a copy
// shifted by one byte does not compare equal.
std::vector<std::uint8_t> Picture(std::uint32_t width, std::uint32_t height, std::uint8_t seed) {
  std::vector<std::uint8_t> nv12(static_cast<size_t>(width) * height * 3 / 2);
  for (size_t i = 0; i < nv12.size(); ++i) nv12[i] = static_cast<std::uint8_t>(i * 7 + seed);
  return nv12;
}

// Gives each test a recorder whose Videos folder lies in a temporary root, whose writer is a
// FakeSinkWriter and whose clock is the tick field. Tests steer the recorder by changing log and
// tick, and read the outcome from log.
class MediaRecorderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(root.created());
    ASSERT_HRESULT_SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    ASSERT_HRESULT_SUCCEEDED(MFStartup(MF_VERSION, MFSTARTUP_FULL));
    videos = std::make_unique<ScopedVideosFolder>(root / L"Videos");
    ASSERT_TRUE(videos->plain());
    recorder = std::make_unique<MediaRecorder>();
    UseFakes(*recorder);
  }
  void TearDown() override {
    // The recorder goes first: destroying it releases its writer, which still writes to log, and
    // its Media Foundation objects must be gone before MFShutdown. Only then does a writersAlive
    // of 0 show that nothing was leaked.
    recorder.reset();
    EXPECT_EQ(log.writersAlive, 0);
    videos.reset();
    MFShutdown();
    CoUninitialize();
  }

  // Both lambdas hold the fixture's this pointer and look at log and tick at each call, so a
  // change made between two calls takes effect at once. The target must not outlive the fixture.
  void UseFakes(MediaRecorder& target) {
    target.SetSinkWriterFactoryForTesting([this](const wchar_t* path, IMFSinkWriter** writer) {
      log.openedPaths.push_back(path);
      if (!log.headerWritten.empty()) {
        // As a real writer does: it replaces the claimed file by name.
        DeleteFileW(path);
        WriteNewFile(path, log.headerWritten);
      }
      // Checked after the path is logged and the header is written, so a failed creation still
      // tells which file had been claimed.
      if (FAILED(log.createResult)) return log.createResult;
      *writer = Microsoft::WRL::Make<FakeSinkWriter>(&log).Detach();
      return S_OK;
    });
    target.SetTickSourceForTesting([this] { return tick; });
  }

  HRESULT Write(const std::vector<std::uint8_t>& nv12) {
    return recorder->WriteFrame(nv12.data(), static_cast<std::uint32_t>(nv12.size()));
  }

  CaptureRoot root;
  std::unique_ptr<ScopedVideosFolder> videos;
  SinkWriterLog log;
  // Starts far from 0, so a recorder that stamped samples with the raw clock instead of the time
  // since the start would be noticed.
  std::uint64_t tick = 500000;
  std::unique_ptr<MediaRecorder> recorder;
};

// A failed read is reported here, and the odd starting value then makes the caller's comparison
// fail too.
UINT32 Uint32Of(IMFMediaType* type, REFGUID key) {
  UINT32 value = 0xDEADBEEF;
  EXPECT_HRESULT_SUCCEEDED(type->GetUINT32(key, &value));
  return value;
}
UINT64 Uint64Of(IMFMediaType* type, REFGUID key) {
  UINT64 value = 0;
  EXPECT_HRESULT_SUCCEEDED(type->GetUINT64(key, &value));
  return value;
}
GUID GuidOf(IMFMediaType* type, REFGUID key) {
  GUID value = GUID_NULL;
  EXPECT_HRESULT_SUCCEEDED(type->GetGUID(key, &value));
  return value;
}

// Runs both sizes through one recorder, which also shows that it can be used again after a stop
// with another size and bit rate.
TEST_F(MediaRecorderTest, OpensTheWriterWithTheOutputAndInputTypesOfThePictureSize) {
  const struct {
    std::uint32_t width, height, bitRate;
  } cases[] = {{1920, 1080, 10000000}, {1280, 720, 6000000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    std::wstring path;
    ASSERT_EQ(recorder->StartRecording(c.width, c.height, &path), S_OK);
    EXPECT_TRUE(recorder->IsRecording());
    ASSERT_FALSE(log.openedPaths.empty());
    EXPECT_EQ(path, log.openedPaths.back());
    EXPECT_EQ(path.substr(0, path.find_last_of(L'\\')), root / L"Videos\\Vireta");
    EXPECT_TRUE(IsCaptureFileName(path.substr(path.find_last_of(L'\\') + 1), L"mp4"));

    IMFMediaType* output = log.outputType.Get();
    ASSERT_NE(output, nullptr);
    UINT32 count = 0;
    output->GetCount(&count);
    // The seven attributes read below are the whole type; the count would show an extra one.
    EXPECT_EQ(count, 7u);
    EXPECT_EQ(GuidOf(output, MF_MT_MAJOR_TYPE), MFMediaType_Video);
    EXPECT_EQ(GuidOf(output, MF_MT_SUBTYPE), MFVideoFormat_H264);
    EXPECT_EQ(Uint32Of(output, MF_MT_AVG_BITRATE), c.bitRate);
    EXPECT_EQ(Uint32Of(output, MF_MT_INTERLACE_MODE), static_cast<UINT32>(MFVideoInterlace_Progressive));
    // The size is packed with the width in the upper 32 bits and the height in the lower:
    // 1920x1080 is 0x78000000438.
    EXPECT_EQ(Uint64Of(output, MF_MT_FRAME_SIZE), (static_cast<UINT64>(c.width) << 32) | c.height);
    // Packed in the same way as a ratio, 30 over 1; the pixel aspect ratio below is 1 over 1.
    EXPECT_EQ(Uint64Of(output, MF_MT_FRAME_RATE), (30ull << 32) | 1);
    EXPECT_EQ(Uint64Of(output, MF_MT_PIXEL_ASPECT_RATIO), (1ull << 32) | 1);

    IMFMediaType* input = log.inputType.Get();
    ASSERT_NE(input, nullptr);
    input->GetCount(&count);
    EXPECT_EQ(count, 6u);
    EXPECT_EQ(GuidOf(input, MF_MT_MAJOR_TYPE), MFMediaType_Video);
    EXPECT_EQ(GuidOf(input, MF_MT_SUBTYPE), MFVideoFormat_NV12);
    UINT32 unused = 0;
    // The raw input type has the output's attributes without the bit rate, hence six instead of
    // seven.
    EXPECT_EQ(input->GetUINT32(MF_MT_AVG_BITRATE, &unused), MF_E_ATTRIBUTENOTFOUND);
    EXPECT_EQ(Uint32Of(input, MF_MT_INTERLACE_MODE), static_cast<UINT32>(MFVideoInterlace_Progressive));
    EXPECT_EQ(Uint64Of(input, MF_MT_FRAME_SIZE), (static_cast<UINT64>(c.width) << 32) | c.height);
    EXPECT_EQ(Uint64Of(input, MF_MT_FRAME_RATE), (30ull << 32) | 1);
    EXPECT_EQ(Uint64Of(input, MF_MT_PIXEL_ASPECT_RATIO), (1ull << 32) | 1);
    EXPECT_EQ(log.inputStream, FakeStreamIndex);
    EXPECT_FALSE(log.inputParameters);

    const std::vector<std::uint8_t> nv12 = Picture(c.width, c.height, 1);
    EXPECT_EQ(Write(nv12), S_OK);
    ASSERT_EQ(log.samples.size(), 1u);
    EXPECT_EQ(log.samples[0].stream, FakeStreamIndex);
    EXPECT_EQ(log.samples[0].bytes, nv12);
    // Durations are in units of 100 ns: 10000000 / 30 is 333333 when cut to a whole number.
    EXPECT_EQ(log.samples[0].duration, 333333);
    // Emptied so that the next pass again finds exactly one sample.
    log.samples.clear();

    std::wstring stopped;
    EXPECT_EQ(recorder->StopRecording(&stopped), S_OK);
    EXPECT_EQ(stopped, path);
    EXPECT_FALSE(recorder->IsRecording());
  }
  // Nothing resets these counters between the passes: one call for each of the two sizes.
  EXPECT_EQ(log.beginWritingCalls, 2);
  EXPECT_EQ(log.finalizeCalls, 2);
}

// The expected code is the HRESULT form of ERROR_ALREADY_EXISTS (183, or 0xB7). The refused start
// must leave the caller's path string, the open file and the writer as they were.
TEST_F(MediaRecorderTest, SecondStartIsRefusedAndTheFirstRecordingGoesOn) {
  ASSERT_EQ(recorder->StartRecording(1280, 720, nullptr), S_OK);
  std::wstring path = L"kept";
  EXPECT_EQ(recorder->StartRecording(1280, 720, &path), static_cast<HRESULT>(0x800700B7));
  EXPECT_EQ(path, L"kept");
  EXPECT_EQ(log.openedPaths.size(), 1u);  // no second file
  EXPECT_EQ(log.writersAlive, 1);
  EXPECT_TRUE(recorder->IsRecording());
  EXPECT_EQ(Write(Picture(1280, 720, 2)), S_OK);
  EXPECT_EQ(log.samples.size(), 1u);
  EXPECT_EQ(log.finalizeCalls, 0);
}

// S_FALSE is a success code, so callers that look only at FAILED do not see that nothing was
// recorded. The path is written only by a stop that closes a recording, which is why "kept"
// survives.
TEST_F(MediaRecorderTest, IdleRecorderAnswersSFalse) {
  std::wstring path = L"kept";
  EXPECT_EQ(recorder->StopRecording(&path), S_FALSE);
  EXPECT_EQ(path, L"kept");
  EXPECT_EQ(Write(Picture(1280, 720, 3)), S_FALSE);

  ASSERT_EQ(recorder->StartRecording(1280, 720, nullptr), S_OK);
  EXPECT_EQ(recorder->StopRecording(nullptr), S_OK);
  path.clear();
  EXPECT_EQ(recorder->StopRecording(&path), S_FALSE);  // a second stop
  EXPECT_TRUE(path.empty());
  EXPECT_EQ(Write(Picture(1280, 720, 3)), S_FALSE);
  EXPECT_EQ(log.finalizeCalls, 1);
  EXPECT_TRUE(log.samples.empty());
}

TEST_F(MediaRecorderTest, WriteFrameTakesExactlyOnePictureOfTheRecordingSize) {
  ASSERT_EQ(recorder->StartRecording(1280, 720, nullptr), S_OK);
  const std::vector<std::uint8_t> nv12 = Picture(1280, 720, 4);
  const std::uint32_t n = static_cast<std::uint32_t>(nv12.size());
  ASSERT_EQ(n, 1382400u);
  // A buffer that really has n + 1 bytes, so the call with the longer length never claims memory
  // that is not there.
  std::vector<std::uint8_t> longer = nv12;
  longer.push_back(0);
  EXPECT_EQ(recorder->WriteFrame(nv12.data(), n - 1), E_INVALIDARG);
  EXPECT_EQ(recorder->WriteFrame(longer.data(), n + 1), E_INVALIDARG);
  EXPECT_EQ(recorder->WriteFrame(nullptr, n), E_INVALIDARG);
  // A valid picture of the other supported size, 3110400 bytes, is refused as well: the size given
  // at the start decides.
  const std::vector<std::uint8_t> otherSize = Picture(1920, 1080, 4);
  EXPECT_EQ(recorder->WriteFrame(otherSize.data(), static_cast<std::uint32_t>(otherSize.size())), E_INVALIDARG);
  EXPECT_TRUE(log.samples.empty());
  EXPECT_TRUE(recorder->IsRecording());
  EXPECT_EQ(recorder->WriteFrame(nv12.data(), n), S_OK);
  ASSERT_EQ(log.samples.size(), 1u);
  EXPECT_EQ(log.samples[0].bytes, nv12);
}

// A sample's time is the milliseconds since the start times 10000, but at least one more than the
// last accepted time. So 3 ms after an accepted 50000 gives 50001 instead of 30000. A refused
// sample does not move the last time, which is why 50002 and 400000 each appear twice.
TEST_F(MediaRecorderTest, SampleTimesRiseStrictlyAndSkipTheFailedWrite) {
  ASSERT_EQ(recorder->StartRecording(1280, 720, nullptr), S_OK);
  const std::vector<std::uint8_t> nv12 = Picture(1280, 720, 5);
  const std::uint64_t start = tick;
  const struct {
    std::uint64_t tickAfterStart;  // milliseconds; may go backwards
    HRESULT writeResult;
    LONGLONG expectedTime;
  } steps[] = {
      {0, S_OK, 0},                 // first picture in the start millisecond
      {0, S_OK, 1},                 // same millisecond: last + 1
      {5, S_OK, 50000},
      {3, S_OK, 50001},             // the clock stepped back
      {5, E_FAIL, 50002},           // refused: not taken as the last time
      {5, S_OK, 50002},             // stamped against the last accepted time
      {40, static_cast<HRESULT>(MF_E_SINK_NO_STREAMS), 400000},
      {40, S_FALSE, 400000},        // any non-negative result counts as accepted
      {40, S_OK, 400001},
  };
  for (const auto& step : steps) {
    tick = start + step.tickAfterStart;
    log.writeSampleResult = step.writeResult;
    // WriteFrame passes the writer's result through unchanged, S_FALSE included.
    EXPECT_EQ(Write(nv12), step.writeResult);
  }
  // The fake logs refused samples too, so there is one sample per step and the indices match.
  ASSERT_EQ(log.samples.size(), std::size(steps));
  for (size_t i = 0; i < std::size(steps); ++i) {
    EXPECT_EQ(log.samples[i].time, steps[i].expectedTime) << i;
    EXPECT_EQ(log.samples[i].duration, 333333) << i;
  }
  EXPECT_TRUE(recorder->IsRecording());  // a failed write leaves the recording open
}

// The first sample comes 900 ms after its start, 900 * 10000 = 9000000. The second recording
// counts from its own start, so its first sample is 0 and not 10000000.
TEST_F(MediaRecorderTest, StopThenStartOpensANewFileWithTimesFromZero) {
  ASSERT_EQ(recorder->StartRecording(1280, 720, nullptr), S_OK);
  tick += 900;
  ASSERT_EQ(Write(Picture(1280, 720, 6)), S_OK);
  ASSERT_EQ(recorder->StopRecording(nullptr), S_OK);
  tick += 100;
  ASSERT_EQ(recorder->StartRecording(1920, 1080, nullptr), S_OK);
  ASSERT_EQ(Write(Picture(1920, 1080, 6)), S_OK);
  ASSERT_EQ(log.openedPaths.size(), 2u);
  EXPECT_NE(log.openedPaths[0], log.openedPaths[1]);
  ASSERT_EQ(log.samples.size(), 2u);
  EXPECT_EQ(log.samples[0].time, 9000000);
  EXPECT_EQ(log.samples[1].time, 0);
}

// A finalize that fails is reported, but the recorder still lets go of the writer and becomes
// idle. The path is handed back all the same, so the caller can find the file.
TEST_F(MediaRecorderTest, FailedFinalizeStillClosesTheRecordingAndHandsThePathBack) {
  std::wstring started;
  ASSERT_EQ(recorder->StartRecording(1280, 720, &started), S_OK);
  log.finalizeResult = E_UNEXPECTED;
  std::wstring stopped;
  EXPECT_EQ(recorder->StopRecording(&stopped), E_UNEXPECTED);
  EXPECT_EQ(stopped, started);
  EXPECT_FALSE(recorder->IsRecording());
  EXPECT_EQ(log.writersAlive, 0);
  EXPECT_EQ(Write(Picture(1280, 720, 7)), S_FALSE);
}

// Fails one step of the start after another. Whatever step it is, the recorder must stay idle,
// release the writer without calling Finalize and leave the caller's path empty.
TEST_F(MediaRecorderTest, FailedStartStaysIdleAndDropsTheWriterUnfinalized) {
  const struct {
    const char* name;
    HRESULT SinkWriterLog::*result;
    HRESULT value;
    const char* header;  // what the writer wrote into its file before the failure
  } cases[] = {
      {"create", &SinkWriterLog::createResult, static_cast<HRESULT>(REGDB_E_CLASSNOTREG), ""},
      {"add stream", &SinkWriterLog::addStreamResult, static_cast<HRESULT>(MF_E_INVALIDMEDIATYPE), ""},
      {"input type", &SinkWriterLog::setInputResult, static_cast<HRESULT>(MF_E_TOPO_CODEC_NOT_FOUND), ""},
      {"begin", &SinkWriterLog::beginWritingResult, E_FAIL, ""},
      {"begin after a header", &SinkWriterLog::beginWritingResult, E_FAIL, "ftyp"},
  };
  for (const auto& c : cases) {
    SinkWriterLog fresh;
    // c.result is a pointer to a member, so this sets the one result field that the case names.
    fresh.*c.result = c.value;
    fresh.headerWritten = c.header;
    // Replaces all counters and results at once. No writer may be alive here, since its destructor
    // would lower the count of the new log.
    log = std::move(fresh);
    std::wstring path;
    EXPECT_EQ(recorder->StartRecording(1280, 720, &path), c.value) << c.name;
    EXPECT_TRUE(path.empty()) << c.name;
    EXPECT_FALSE(recorder->IsRecording()) << c.name;
    EXPECT_EQ(log.writersAlive, 0) << c.name;
    EXPECT_EQ(log.finalizeCalls, 0) << c.name;
    EXPECT_EQ(recorder->StopRecording(nullptr), S_FALSE) << c.name;
    // The empty claim goes; a file with data in it stays.
    ASSERT_EQ(log.openedPaths.size(), 1u) << c.name;
    // The start claims an empty file and removes it on failure. In the last case the writer has
    // put "ftyp" into it, so it stays with that content.
    EXPECT_EQ(ReadWholeFile(log.openedPaths[0]), *c.header ? c.header : "<missing>") << c.name;
  }
}

// A file of the recording's time-based name already there, as a quick stop and start on
// Windows' coarse clock makes it: the new recording takes the next name and leaves that file.
TEST_F(MediaRecorderTest, ARecordingWhoseNameIsTakenGetsTheNextFreeName) {
  // A fixed time makes the file name predictable, so the test can occupy it beforehand.
  recorder->SetCaptureTimeSourceForTesting([] { return CaptureLocalTime{2026, 7, 4, 9, 15, 30, 125}; });
  const std::wstring folder = root / L"Videos\\Vireta";
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  const std::wstring earlier = folder + L"\\Vireta-20260704-091530-125.mp4";
  ASSERT_TRUE(WriteNewFile(earlier, "an earlier recording"));

  std::wstring started, stopped;
  ASSERT_EQ(recorder->StartRecording(1280, 720, &started), S_OK);
  EXPECT_EQ(started, folder + L"\\Vireta-20260704-091530-125-2.mp4");
  // The writer was opened once, under the free name; the taken one was never given to it.
  EXPECT_EQ(log.openedPaths, std::vector<std::wstring>{started});
  ASSERT_EQ(recorder->StopRecording(&stopped), S_OK);
  EXPECT_EQ(stopped, started);
  // The time has not moved, so the plain name and the one ending in -2 are both taken now and the
  // suffix becomes -3.
  ASSERT_EQ(recorder->StartRecording(1280, 720, &started), S_OK);
  EXPECT_EQ(started, folder + L"\\Vireta-20260704-091530-125-3.mp4");
  EXPECT_EQ(ReadWholeFile(earlier), "an earlier recording");
}

// The inner blocks end the recorders' lives before the counters are read. The idle one must not
// call Finalize; the open one calls it once, and a failure there has no caller to go to.
TEST_F(MediaRecorderTest, DestructorFinalizesAnOpenRecordingOnly) {
  {
    MediaRecorder idle;
    UseFakes(idle);
  }
  EXPECT_EQ(log.finalizeCalls, 0);
  {
    MediaRecorder recording;
    UseFakes(recording);
    ASSERT_EQ(recording.StartRecording(1280, 720, nullptr), S_OK);
    log.finalizeResult = E_FAIL;  // ignored
  }
  EXPECT_EQ(log.finalizeCalls, 1);
  EXPECT_EQ(log.writersAlive, 0);
}

// The clock stands still, so the second sample is stamped 1, right after the first one's 0. A
// snapshot that restarted or disturbed the recording's times would change that.
TEST_F(MediaRecorderTest, SnapshotLeavesARunningRecordingAlone) {
  ScopedShellFolder pictures(L"My Pictures", root / L"Pictures");
  ASSERT_TRUE(pictures.plain());
  ASSERT_EQ(recorder->StartRecording(1280, 720, nullptr), S_OK);
  const std::vector<std::uint8_t> nv12 = Picture(1280, 720, 8);
  ASSERT_EQ(Write(nv12), S_OK);
  std::wstring snapshot;
  EXPECT_EQ(recorder->SaveSnapshot(nv12.data(), static_cast<std::uint32_t>(nv12.size()), 1280, 720, &snapshot), S_OK);
  EXPECT_TRUE(FileExists(snapshot));
  EXPECT_TRUE(recorder->IsRecording());
  ASSERT_EQ(Write(nv12), S_OK);
  ASSERT_EQ(log.samples.size(), 2u);
  EXPECT_EQ(log.samples[1].time, 1);
  EXPECT_EQ(log.finalizeCalls, 0);
}

// Wine's ntdll exports this function and Windows' own does not. The module is loaded in every
// process, so the handle can be used without a check.
bool RunningUnderWine() {
  return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

// Wine has no MP4 sink: the real writer fails there, and the recorder must report it.
TEST(MediaRecorderRealWriterTest, StartReportsTheSinkWriterResult) {
  ASSERT_HRESULT_SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  ASSERT_HRESULT_SUCCEEDED(MFStartup(MF_VERSION, MFSTARTUP_FULL));
  {
    // The inner block destroys the recorder, and with it its Media Foundation objects, before
    // MFShutdown and CoUninitialize run.
    CaptureRoot root;
    ScopedVideosFolder videos(root / L"Videos");
    ASSERT_TRUE(videos.plain());
    MediaRecorder recorder;
    std::wstring path;
    const HRESULT hr = recorder.StartRecording(1280, 720, &path);
    if (RunningUnderWine()) {
      EXPECT_EQ(hr, E_INVALIDARG);
      EXPECT_TRUE(path.empty());
      // Nothing was written, so the claimed file is gone again.
      EXPECT_TRUE(RemoveDirectoryW((root / L"Videos\\Vireta").c_str()));
      EXPECT_FALSE(recorder.IsRecording());
      EXPECT_EQ(recorder.StopRecording(nullptr), S_FALSE);
    } else {
      EXPECT_EQ(hr, S_OK);
      EXPECT_EQ(recorder.StopRecording(nullptr), S_OK);
    }
  }
  MFShutdown();
  CoUninitialize();
}

}  // namespace
