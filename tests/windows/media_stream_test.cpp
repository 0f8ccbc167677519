/*
 * Checks MediaStream mostly through a MediaSource that owns it: starting and stopping, the state
 * transitions, the samples handed out and the behaviour after Shutdown. A test sets an allocator,
 * starts the source, requests samples and then drains the stream's event queue to see what was
 * delivered. Recording providers and allocators show what the stream passed on, while g_now
 * replaces the clock where timing matters. Further tests make allocations fail, watch the usage
 * event and read the stream descriptor. The fixture compares the number of live objects before and
 * after, so each of its tests also looks for leaks.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <mfapi.h>
#include <mferror.h>
#include <ks.h>
#include <ksmedia.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "frame_buffer/shared_frame_writer.h"
#include "media_source/media_source.h"
#include "media_source/media_stream.h"
#include "media_source/shared_frame_provider.h"
#include "tests/windows/failing_allocation.h"
#include "tests/windows/media_source_fixture.h"
#include "tests/windows/test_folder.h"

namespace {

using Microsoft::WRL::ComPtr;
using Microsoft::WRL::Make;
using vireta::MediaSource;
using vireta::MediaStream;
using vireta_test::DrainEvents;
using vireta_test::FillCall;
using vireta_test::Nv12Type;
using vireta_test::PlainBufferAllocator;
using vireta_test::RecordingProvider;

// A clock in milliseconds that moves only when a test sets it. It is global because the tick
// sources are given as a plain function, and it keeps its value from one test to the next, so each
// test that uses it sets it first.
std::uint64_t g_now = 0;
std::uint64_t TestTick() { return g_now; }

// Creates a source and takes its stream for direct calls. Tests may go through either; both act on
// the same stream.
class MediaStreamTest : public vireta_test::MediaFoundationTest {
 protected:
  void SetUp() override {
    MediaFoundationTest::SetUp();
    // Counted before the source is made, so that TearDown can expect exactly this number again.
    objectsBefore = vireta_test::ObjectCount();
    source = Make<MediaSource>();
    ASSERT_HRESULT_SUCCEEDED(source->Initialize(nullptr));
    stream = source->StreamForTesting();
    ASSERT_TRUE(stream);
  }
  void TearDown() override {
    // Source and stream hold each other, so releasing the two pointers alone would free neither.
    // Shutdown has to come first.
    source->Shutdown();
    stream.Reset();
    source.Reset();
    // Shutdown broke the source-stream cycle: nothing of ours outlives the test.
    EXPECT_EQ(objectsBefore, vireta_test::ObjectCount());
    MediaFoundationTest::TearDown();
  }

  // The stream owns the provider, which reports into calls through a pointer. TearDown releases
  // the stream while calls still exists.
  void UseRecordingProvider(HRESULT result = S_OK) {
    stream->SetProviderForTesting(std::make_unique<RecordingProvider>(&calls, result));
  }

  // Starts the source with the presentation's current type. With a null allocator, the one set
  // earlier stays in use, or none if there was none.
  HRESULT StartSource(IUnknown* allocator) {
    if (allocator != nullptr) {
      const HRESULT hr = source->SetDefaultAllocator(0, allocator);
      if (FAILED(hr)) return hr;
    }
    ComPtr<IMFPresentationDescriptor> descriptor;
    HRESULT hr = source->CreatePresentationDescriptor(&descriptor);
    if (FAILED(hr)) return hr;
    // The descriptor offers its stream unselected, so without this the start would not include it.
    descriptor->SelectStream(0);
    PROPVARIANT start;
    // Leaves the value as VT_EMPTY, which for Start means from the current position.
    PropVariantInit(&start);
    return source->Start(descriptor.Get(), nullptr, &start);
  }

  MF_STREAM_STATE State() {
    // Not a valid state, so a call that wrote nothing cannot look like STOPPED, whose value is 0.
    MF_STREAM_STATE state = static_cast<MF_STREAM_STATE>(-1);
    EXPECT_EQ(S_OK, stream->GetStreamState(&state));
    return state;
  }

  // The samples of the MEMediaSample events queued so far.
  std::vector<ComPtr<IMFSample>> DeliveredSamples() {
    std::vector<ComPtr<IMFMediaEvent>> events;
    // Draining empties the queue, so a second call returns only what was delivered in between.
    // Other events, such as MEStreamStarted, are dropped here.
    DrainEvents(stream.Get(), &events);
    std::vector<ComPtr<IMFSample>> samples;
    for (const auto& event : events) {
      MediaEventType type = MEUnknown;
      event->GetType(&type);
      if (type != MEMediaSample) continue;
      PROPVARIANT value;
      PropVariantInit(&value);
      EXPECT_HRESULT_SUCCEEDED(event->GetValue(&value));
      EXPECT_EQ(VT_UNKNOWN, value.vt);
      ComPtr<IMFSample> sample;
      // Takes a reference of its own before PropVariantClear gives up the one held by the value.
      if (value.vt == VT_UNKNOWN) value.punkVal->QueryInterface(IID_PPV_ARGS(&sample));
      PropVariantClear(&value);
      samples.push_back(sample);
    }
    return samples;
  }

  unsigned long objectsBefore = 0;
  ComPtr<MediaSource> source;
  ComPtr<MediaStream> stream;
  std::vector<FillCall> calls;
};

TEST_F(MediaStreamTest, RequestSampleBeforeStartIsAnInvalidRequest) {
  EXPECT_EQ(MF_E_INVALIDREQUEST, stream->RequestSample(nullptr));
  EXPECT_EQ(MF_STREAM_STATE_STOPPED, State());
}

// A start that fails must leave no trace: the state stays STOPPED and not even a started event is
// queued.
TEST_F(MediaStreamTest, StartWithoutAllocatorFailsAndDeliversNothing) {
  EXPECT_EQ(MF_E_NOT_INITIALIZED, StartSource(nullptr));
  EXPECT_EQ(MF_STREAM_STATE_STOPPED, State());
  EXPECT_EQ(MF_E_INVALIDREQUEST, stream->RequestSample(nullptr));
  EXPECT_TRUE(DrainEvents(stream.Get()).empty());
}

TEST_F(MediaStreamTest, StartRejectsTypesOtherThanTheTwoNv12Sizes) {
  // With the allocator in place, the media type is the only thing that can make the starts below
  // fail.
  ASSERT_HRESULT_SUCCEEDED(source->SetDefaultAllocator(0, vireta_test::WineAllocator().Get()));
  ComPtr<IMFMediaType> rgb = Nv12Type(1280, 720);
  rgb->SetGUID(MF_MT_SUBTYPE, MFVideoFormat_RGB32);
  ComPtr<IMFMediaType> noSize = Nv12Type(1280, 720);
  noSize->DeleteItem(MF_MT_FRAME_SIZE);
  // The swapped 720x1280 has the same number of bytes as 1280x720, so a check of the length alone
  // would let it through.
  const struct {
    const char* name;
    ComPtr<IMFMediaType> type;
  } cases[] = {{"NV12 640x480", Nv12Type(640, 480)},
               {"NV12 720x1280", Nv12Type(720, 1280)},
               {"RGB32 1280x720", rgb},
               {"NV12 without a size", noSize}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MF_E_INVALIDMEDIATYPE, stream->Start(c.type.Get(), true));
    EXPECT_EQ(MF_STREAM_STATE_STOPPED, State());
  }
  EXPECT_EQ(E_INVALIDARG, stream->Start(nullptr, true));
  EXPECT_TRUE(DrainEvents(stream.Get()).empty());
  // The refused types have not harmed the stream: a good type still starts it, with one started
  // event.
  EXPECT_EQ(S_OK, stream->Start(Nv12Type(1920, 1080).Get(), true));
  EXPECT_EQ((std::vector<MediaEventType>{MEStreamStarted}), DrainEvents(stream.Get()));
}

// Setting an allocator is refused in the running state only, whether asked of the stream or of its
// source. Paused is enough to exchange it.
TEST_F(MediaStreamTest, AllocatorCanBeReplacedOnlyWhileNotRunning) {
  ComPtr<IMFVideoSampleAllocator> allocator;
  ASSERT_HRESULT_SUCCEEDED(vireta_test::WineAllocator().As(&allocator));
  EXPECT_EQ(E_INVALIDARG, stream->SetAllocator(nullptr));
  EXPECT_EQ(S_OK, stream->SetAllocator(allocator.Get()));
  ASSERT_EQ(S_OK, StartSource(nullptr));
  EXPECT_EQ(MF_E_INVALIDREQUEST, stream->SetAllocator(allocator.Get()));
  EXPECT_EQ(MF_E_INVALIDREQUEST, source->SetDefaultAllocator(0, allocator.Get()));
  ASSERT_EQ(S_OK, stream->SetStreamState(MF_STREAM_STATE_PAUSED));
  EXPECT_EQ(S_OK, stream->SetAllocator(allocator.Get()));
  ASSERT_EQ(S_OK, stream->SetStreamState(MF_STREAM_STATE_STOPPED));
  EXPECT_EQ(S_OK, stream->SetAllocator(allocator.Get()));
}

TEST_F(MediaStreamTest, SetStreamStateFollowsItsTransitionTable) {
  auto allocator = Make<PlainBufferAllocator>();
  ASSERT_EQ(S_OK, source->SetDefaultAllocator(0, allocator.Get()));
  const struct {
    // An int, so that the table can also hold 3, which is none of the enum's values.
    int value;
    HRESULT expected;
    MF_STREAM_STATE after;
  } steps[] = {
      {MF_STREAM_STATE_STOPPED, S_OK, MF_STREAM_STATE_STOPPED},
      {MF_STREAM_STATE_PAUSED, MF_E_INVALID_STATE_TRANSITION, MF_STREAM_STATE_STOPPED},
      {3, E_INVALIDARG, MF_STREAM_STATE_STOPPED},
      {MF_STREAM_STATE_RUNNING, S_OK, MF_STREAM_STATE_RUNNING},
      {MF_STREAM_STATE_RUNNING, S_OK, MF_STREAM_STATE_RUNNING},
      {MF_STREAM_STATE_PAUSED, S_OK, MF_STREAM_STATE_PAUSED},
      {MF_STREAM_STATE_RUNNING, S_OK, MF_STREAM_STATE_RUNNING},
      {MF_STREAM_STATE_STOPPED, S_OK, MF_STREAM_STATE_STOPPED},
  };
  // The steps build on each other, as each starts from the state that the one before left. Three
  // of them ask for RUNNING, but the second finds the stream running already, so only two
  // initialise the allocator.
  for (const auto& step : steps) {
    SCOPED_TRACE(step.value);
    EXPECT_EQ(step.expected, stream->SetStreamState(static_cast<MF_STREAM_STATE>(step.value)));
    EXPECT_EQ(step.after, State());
  }
  // Each resume initialises the allocator again; none of it queues an event.
  EXPECT_EQ(2, allocator->initializeCalls);
  EXPECT_EQ(6u, allocator->lastCount);
  EXPECT_TRUE(DrainEvents(stream.Get()).empty());

  // Running again after Stop does not make the stream active: no samples until the next Start.
  ASSERT_EQ(S_OK, StartSource(nullptr));
  // Stop ends the activity that Start began. SetStreamState can bring back the state but not the
  // activity, so the request below is refused although the state reads RUNNING.
  ASSERT_EQ(S_OK, source->Stop());
  EXPECT_EQ(S_OK, stream->SetStreamState(MF_STREAM_STATE_RUNNING));
  EXPECT_EQ(MF_STREAM_STATE_RUNNING, State());
  EXPECT_EQ(MF_E_INVALIDREQUEST, stream->RequestSample(nullptr));
  EXPECT_EQ(E_POINTER, stream->GetStreamState(nullptr));
}

// Two requests get 0 and 1; the one without a free sample never reaches the provider, so the next
// gets 2. The resume after the pause starts again at 0, and so does the second start, followed by
// 1.
TEST_F(MediaStreamTest, FrameIndexRestartsAtEachStartOrResumeAndFailedRequestsDoNotCount) {
  UseRecordingProvider();
  auto allocator = Make<PlainBufferAllocator>();
  ASSERT_EQ(S_OK, StartSource(allocator.Get()));
  ASSERT_EQ(S_OK, stream->RequestSample(nullptr));
  ASSERT_EQ(S_OK, stream->RequestSample(nullptr));
  allocator->allocateResult = MF_E_SAMPLEALLOCATOR_EMPTY;
  EXPECT_EQ(MF_E_SAMPLEALLOCATOR_EMPTY, stream->RequestSample(nullptr));
  allocator->allocateResult = S_OK;
  ASSERT_EQ(S_OK, stream->RequestSample(nullptr));
  ASSERT_EQ(S_OK, stream->SetStreamState(MF_STREAM_STATE_PAUSED));
  EXPECT_EQ(MF_E_INVALIDREQUEST, stream->RequestSample(nullptr));
  ASSERT_EQ(S_OK, stream->SetStreamState(MF_STREAM_STATE_RUNNING));
  ASSERT_EQ(S_OK, stream->RequestSample(nullptr));
  // A start without a Stop in between also resets the index; the allocator from the first start
  // stays.
  ASSERT_EQ(S_OK, StartSource(nullptr));
  ASSERT_EQ(S_OK, stream->RequestSample(nullptr));
  ASSERT_EQ(S_OK, stream->RequestSample(nullptr));

  std::vector<std::uint64_t> indices;
  for (const auto& call : calls) indices.push_back(call.frameIndex);
  EXPECT_EQ((std::vector<std::uint64_t>{0, 1, 2, 0, 0, 1}), indices);
  // One sample for each provider call. The request without a free sample and the one made while
  // paused delivered nothing.
  EXPECT_EQ(6u, DeliveredSamples().size());
}

// The sample has been allocated by the time the provider fails, so this shows that a half-made
// sample is dropped instead of queued.
TEST_F(MediaStreamTest, ProviderFailureIsReturnedAndNothingIsDelivered) {
  UseRecordingProvider(E_INVALIDARG);
  ASSERT_EQ(S_OK, StartSource(Make<PlainBufferAllocator>().Get()));
  EXPECT_EQ(E_INVALIDARG, stream->RequestSample(nullptr));
  EXPECT_TRUE(DeliveredSamples().empty());
}

TEST_F(MediaStreamTest, SampleCarriesTokenTimeAndDuration) {
  ASSERT_EQ(S_OK, StartSource(vireta_test::WineAllocator().Get()));
  // Any object serves as a token; not one of ours, as Wine's allocator keeps recycled samples.
  ComPtr<IMFAttributes> token;
  ASSERT_EQ(S_OK, MFCreateAttributes(&token, 1));
  // The same clock, in units of 100 ns, that the sample times come from. The two readings enclose
  // both requests, so the times must lie between them.
  const MFTIME before = MFGetSystemTime();
  ASSERT_EQ(S_OK, stream->RequestSample(token.Get()));
  ASSERT_EQ(S_OK, stream->RequestSample(nullptr));
  const MFTIME after = MFGetSystemTime();

  const auto samples = DeliveredSamples();
  ASSERT_EQ(2u, samples.size());
  ComPtr<IUnknown> carried;
  ASSERT_EQ(S_OK, samples[0]->GetUnknown(MFSampleExtension_Token, IID_PPV_ARGS(&carried)));
  // COM promises one fixed pointer per object only for IUnknown, so both sides are compared
  // through that interface.
  ComPtr<IUnknown> tokenUnknown;
  token.As(&tokenUnknown);
  EXPECT_EQ(tokenUnknown.Get(), carried.Get());
  // The second request gave no token, so its sample must not carry the first one's.
  EXPECT_EQ(MF_E_ATTRIBUTENOTFOUND, samples[1]->GetUnknown(MFSampleExtension_Token, IID_PPV_ARGS(&carried)));
  for (const auto& sample : samples) {
    LONGLONG time = 0;
    LONGLONG duration = 0;
    ASSERT_EQ(S_OK, sample->GetSampleTime(&time));
    ASSERT_EQ(S_OK, sample->GetSampleDuration(&duration));
    EXPECT_GE(time, before);
    EXPECT_LE(time, after);
    EXPECT_EQ(333333, duration);
  }
}

// The allocator may choose rows wider than the picture, so only lower bounds are checked. At a
// pitch of 1280 the length must be at least 1280 * 720 * 3 / 2 = 1382400 bytes.
TEST_F(MediaStreamTest, TwoDimensionalBufferIsFilledThroughItsOwnPitchAndLength) {
  UseRecordingProvider();
  ASSERT_EQ(S_OK, StartSource(vireta_test::WineAllocator().Get()));
  ASSERT_EQ(S_OK, stream->RequestSample(nullptr));
  ASSERT_EQ(1u, calls.size());
  EXPECT_GE(calls[0].pitch, 1280);
  EXPECT_GE(calls[0].bufferLength, static_cast<std::uint32_t>(calls[0].pitch) * 720 * 3 / 2);
  EXPECT_EQ(1280u, calls[0].width);
  EXPECT_EQ(720u, calls[0].height);
}

TEST_F(MediaStreamTest, PlainBufferIsFilledWithWidthAsPitchAndItsMaximumLength) {
  UseRecordingProvider();
  auto allocator = Make<PlainBufferAllocator>();
  // 100 bytes more than the picture needs, which tells the two lengths apart: the provider is
  // given the whole 3110500, while the finished buffer reports 3110400.
  allocator->bufferBytes = 1920 * 1080 * 3 / 2 + 100;
  ASSERT_HRESULT_SUCCEEDED(source->SetDefaultAllocator(0, allocator.Get()));
  // Started on the stream itself, because StartSource would take the descriptor's current type
  // instead of choosing 1920x1080.
  ASSERT_EQ(S_OK, stream->Start(Nv12Type(1920, 1080).Get(), true));
  ASSERT_EQ(S_OK, stream->RequestSample(nullptr));

  ASSERT_EQ(1u, calls.size());
  EXPECT_EQ(1920, calls[0].pitch);
  EXPECT_EQ(allocator->bufferBytes, calls[0].bufferLength);
  EXPECT_EQ(1920u, calls[0].width);
  EXPECT_EQ(1080u, calls[0].height);
  const auto samples = DeliveredSamples();
  ASSERT_EQ(1u, samples.size());
  ComPtr<IMFMediaBuffer> buffer;
  ASSERT_EQ(S_OK, samples[0]->GetBufferByIndex(0, &buffer));
  BYTE* data = nullptr;
  DWORD current = 0;
  ASSERT_EQ(S_OK, buffer->Lock(&data, nullptr, &current));
  EXPECT_EQ(0x5A, data[0]);
  EXPECT_EQ(1920u * 1080 * 3 / 2, current);
  buffer->Unlock();
}

TEST_F(MediaStreamTest, DefaultProviderPaintsTheTestPatternWhenNothingIsPublished) {
  TestFolder folder;
  // Points the provider at an empty folder, so a frame published on the machine that runs the test
  // cannot be picked up.
  ScopedEnvironment programData(L"ProgramData", folder.path().c_str());
  ASSERT_EQ(S_OK, StartSource(vireta_test::WineAllocator().Get()));
  ASSERT_EQ(S_OK, stream->RequestSample(nullptr));
  const auto samples = DeliveredSamples();
  ASSERT_EQ(1u, samples.size());
  ComPtr<IMFMediaBuffer> buffer;
  ASSERT_EQ(S_OK, samples[0]->GetBufferByIndex(0, &buffer));
  ComPtr<IMF2DBuffer> buffer2d;
  ASSERT_EQ(S_OK, buffer.As(&buffer2d));
  BYTE* scanline = nullptr;
  LONG pitch = 0;
  ASSERT_EQ(S_OK, buffer2d->Lock2D(&scanline, &pitch));
  std::vector<std::uint8_t> actual(std::size_t{1280} * 720 * 3 / 2);
  // 720 rows of luma and 360 of chroma make 1080 rows. They are copied one by one because the
  // pitch may be larger than 1280, and the padding must not get into the picture.
  for (int row = 0; row < 720 * 3 / 2; ++row) {
    std::copy(scanline + row * pitch, scanline + row * pitch + 1280, actual.begin() + row * 1280);
  }
  buffer2d->Unlock2D();
  // Not the allocator's initial content: the chroma plane's interleaving shows a real picture.
  std::size_t nonBlack = 0;
  // 16 is black in video-range luma, so this counts the pixels that show something.
  for (std::size_t i = 0; i < std::size_t{1280} * 720; ++i) nonBlack += actual[i] != 16;
  EXPECT_GT(nonBlack, 1000u);
}

// The first luma byte of each sample delivered since the last look.
std::vector<std::uint8_t> FirstBytes(const std::vector<ComPtr<IMFSample>>& samples) {
  // A sample that cannot be locked is left out, so the list comes out shorter and the caller's
  // comparison fails.
  std::vector<std::uint8_t> bytes;
  for (const auto& sample : samples) {
    ComPtr<IMFMediaBuffer> buffer;
    BYTE* data = nullptr;
    if (FAILED(sample->GetBufferByIndex(0, &buffer)) || FAILED(buffer->Lock(&data, nullptr, nullptr))) continue;
    bytes.push_back(data[0]);
    buffer->Unlock();
  }
  return bytes;
}

// Each allocation of ours in a request fails in turn. While the shared frame buffer is not
// mapped, the provider builds its path at each attempt; a failure there counts as a missing
// file (the reader reports nothing), so the request still delivers the test pattern. A read of
// the mapped file allocates nothing at all.
TEST_F(MediaStreamTest, RequestSampleThrowsNothingWhenAllocationsFail) {
  constexpr std::uint8_t PatternFirstByte = 0x20;
  constexpr std::uint8_t PublishedLuma = 0x77;
  TestFolder folder;
  ScopedEnvironment programData(L"ProgramData", folder.path().c_str());
  auto provider = std::make_unique<vireta::SharedFrameProvider>();
  // The provider decides by this clock when it may try the file again, so the test can make an
  // attempt due without waiting.
  provider->SetTickSourceForTesting(&TestTick);
  stream->SetProviderForTesting(std::move(provider));
  ASSERT_EQ(S_OK, StartSource(Make<PlainBufferAllocator>().Get()));
  // Counted with the stream already running, so an object leaked by one of the failing requests
  // shows in the comparison at the end.
  const unsigned long objects = vireta_test::ObjectCount();

  g_now = 0;
  unsigned long failures = 0;
  // Fails the first allocation, then the second, and so on, until a request ends without reaching
  // the chosen one. If a request made three, n = 1 to 3 would fail and n = 4 would leave the loop
  // with three failures. The limit of 20 only keeps the loop finite.
  for (unsigned long n = 1; n <= 20; ++n) {
    g_now += 1000;  // each request tries to open the file again
    HRESULT hr = E_FAIL;
    bool failed = false;
    {
      // Lives for the request alone, as the checks and the draining below allocate on this thread
      // too. The outcome is copied to hr and failed before it ends.
      vireta_test::FailingAllocation failing(n);
      hr = stream->RequestSample(nullptr);
      failed = failing.Failed();
    }
    EXPECT_EQ(S_OK, hr) << "allocation " << n;
    EXPECT_EQ(std::vector<std::uint8_t>{PatternFirstByte}, FirstBytes(DeliveredSamples())) << "allocation " << n;
    if (!failed) break;
    failures++;
  }
  // Without a single failure, the loop would have shown nothing about failing allocations.
  EXPECT_GE(failures, 1u) << "the path of the missing file was built";

  // 0x80 is neutral chroma; the first 921600 bytes are then overwritten with the luma value that
  // marks the published picture.
  std::vector<std::uint8_t> picture(std::size_t{1280} * 720 * 3 / 2, 0x80);
  std::fill_n(picture.begin(), 1280 * 720, PublishedLuma);
  SharedFrameWriter writer;
  ASSERT_EQ(S_OK, writer.Publish(picture.data(), static_cast<std::uint32_t>(picture.size()), 1280, 720));
  // The test's clock is about to jump to the real one. It must go forward by at least a second, or
  // the provider would not yet try the file again.
  ASSERT_GE(GetTickCount64(), g_now + 1000);
  g_now = GetTickCount64();  // the writer's stamp is fresh and the next attempt is due
  // This request opens and maps the file, so the one under the guard below meets a mapping that is
  // already there.
  ASSERT_EQ(S_OK, stream->RequestSample(nullptr));
  ASSERT_EQ(std::vector<std::uint8_t>{PublishedLuma}, FirstBytes(DeliveredSamples()));
  HRESULT mappedRead = E_FAIL;
  unsigned long allocations = 0;
  {
    // Set to fail the very first allocation. That the request succeeds and Seen is 0 shows
    // together that it made none.
    vireta_test::FailingAllocation failing(1);
    mappedRead = stream->RequestSample(nullptr);
    allocations = failing.Seen();
  }
  EXPECT_EQ(S_OK, mappedRead);
  EXPECT_EQ(0u, allocations);
  EXPECT_EQ(std::vector<std::uint8_t>{PublishedLuma}, FirstBytes(DeliveredSamples()));
  EXPECT_EQ(objects, vireta_test::ObjectCount());
}

// Adds a named event to the running stream, which the stream sets as samples are requested. Each
// test creates the event itself, since one of them needs it to be absent at first.
class UsageEventTest : public MediaStreamTest {
 protected:
  void SetUp() override {
    MediaStreamTest::SetUp();
    // The process id keeps test runs at the same time from sharing an event.
    name = L"Local\\ViretaUsageTest-" + std::to_wstring(GetCurrentProcessId());
    stream->SetUsageEventNameForTesting(name.c_str());
    stream->SetTickSourceForTesting(&TestTick);
    UseRecordingProvider();
    ASSERT_EQ(S_OK, StartSource(Make<PlainBufferAllocator>().Get()));
  }
  void TearDown() override {
    // The stream is released first, and only then the test's own handle.
    MediaStreamTest::TearDown();
    if (event != nullptr) CloseHandle(event);
  }

  // An auto-reset event that starts unset. The wait in SampleSignals resets it, so each call sees
  // only a signal made by its own request.
  void CreateUsageEvent() { event = CreateEventW(nullptr, FALSE, FALSE, name.c_str()); }

  // Requests one sample at `tick` and tells whether the event was set by it.
  bool SampleSignals(std::uint64_t tick) {
    g_now = tick;
    EXPECT_EQ(S_OK, stream->RequestSample(nullptr));
    // A timeout of 0 only looks at the event, without waiting for it.
    return event != nullptr && WaitForSingleObject(event, 0) == WAIT_OBJECT_0;
  }

  std::wstring name;
  HANDLE event = nullptr;
};

// The second is counted from the last signal. 50999 is 999 ms after 50000 and too soon, 51000 is
// exactly 1000 ms after and sets it again; 51500 is too soon once more, and 52600 is 1600 ms after
// 51000.
TEST_F(UsageEventTest, EventIsSetAtMostOncePerSecond) {
  CreateUsageEvent();
  ASSERT_NE(nullptr, event);
  EXPECT_TRUE(SampleSignals(50000));
  EXPECT_FALSE(SampleSignals(50300));
  EXPECT_FALSE(SampleSignals(50999));
  EXPECT_TRUE(SampleSignals(51000));
  EXPECT_FALSE(SampleSignals(51500));
  EXPECT_TRUE(SampleSignals(52600));
}

// A look that finds nothing starts the one-second wait just as a signal does. The event made right
// after 50000 is therefore noticed at 51000 and not before.
TEST_F(UsageEventTest, MissingEventIsLookedForAtMostOncePerSecond) {
  EXPECT_FALSE(SampleSignals(50000));  // attempt at 50000: not there
  CreateUsageEvent();
  EXPECT_FALSE(SampleSignals(50400));  // too soon to look again
  EXPECT_FALSE(SampleSignals(50999));
  EXPECT_TRUE(SampleSignals(51000));  // looked again, found, set
  EXPECT_FALSE(SampleSignals(51200));
  // Samples are delivered whether or not the event exists.
  EXPECT_EQ(5u, calls.size());
}

// A second Shutdown is still answered with S_OK, while every other operation with valid arguments
// reports MF_E_SHUTDOWN.
TEST_F(MediaStreamTest, ShutdownEndsEveryGuardedOperation) {
  EXPECT_EQ(S_OK, stream->Shutdown());
  EXPECT_EQ(S_OK, stream->Shutdown());
  MF_STREAM_STATE state;
  EXPECT_EQ(MF_E_SHUTDOWN, stream->GetStreamState(&state));
  // Deliberately not null, so that the check below can tell whether the failing call cleared it.
  IMFMediaSource* parent = reinterpret_cast<IMFMediaSource*>(1);
  EXPECT_EQ(MF_E_SHUTDOWN, stream->GetMediaSource(&parent));
  EXPECT_EQ(nullptr, parent);
  // The null pointer is noticed before the shutdown, so the answer is E_POINTER here as well.
  EXPECT_EQ(E_POINTER, stream->GetMediaSource(nullptr));
  ComPtr<IMFStreamDescriptor> descriptor;
  EXPECT_EQ(MF_E_SHUTDOWN, stream->GetStreamDescriptor(&descriptor));
  EXPECT_EQ(MF_E_SHUTDOWN, stream->RequestSample(nullptr));
  EXPECT_EQ(MF_E_SHUTDOWN, stream->SetStreamState(MF_STREAM_STATE_RUNNING));
  EXPECT_EQ(MF_E_SHUTDOWN, stream->Start(Nv12Type(1280, 720).Get(), true));
  EXPECT_EQ(MF_E_SHUTDOWN, stream->Stop(true));
  ComPtr<IMFMediaEvent> event;
  EXPECT_EQ(MF_E_SHUTDOWN, stream->GetEvent(MF_EVENT_FLAG_NO_WAIT, &event));
  EXPECT_EQ(MF_E_SHUTDOWN, stream->QueueEvent(MEUnknown, GUID_NULL, S_OK, nullptr));
}

TEST_F(MediaStreamTest, ParentIsHeldUntilShutdown) {
  ComPtr<IMFMediaSource> parent;
  ASSERT_EQ(S_OK, stream->GetMediaSource(&parent));
  ComPtr<IMFMediaSource> self;
  // Asks for the same interface that GetMediaSource returns, so that the two pointers can be
  // compared.
  source.As(&self);
  EXPECT_EQ(self.Get(), parent.Get());
}

class StreamDescriptorTest : public vireta_test::MediaFoundationTest {};

TEST_F(StreamDescriptorTest, OffersBothTypesWithTheSavedQualityFirst) {
  TestFolder folder;
  ScopedEnvironment programData(L"ProgramData", folder.path().c_str());
  CreateDirectoryW((folder / L"Vireta").c_str(), nullptr);
  // The sizes are packed with the width in the upper half: 0x500 and 0x2D0 are 1280 and 720, 0x780
  // and 0x438 are 1920 and 1080. The case without a file has to come first, as the later ones
  // leave theirs behind; it expects the same order as "720p".
  const struct {
    const char* content;
    UINT64 first;
    UINT64 second;
  } cases[] = {{nullptr, 0x500000002D0ull, 0x78000000438ull},
               {"720p", 0x500000002D0ull, 0x78000000438ull},
               {"1080p", 0x78000000438ull, 0x500000002D0ull}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content == nullptr ? "no file" : c.content);
    if (c.content != nullptr) {
      // CREATE_ALWAYS empties the file left by the case before. It is opened without sharing, so
      // it must be closed before the source can read it.
      HANDLE file = CreateFileW((folder / L"Vireta\\video-quality.txt").c_str(), GENERIC_WRITE, 0, nullptr,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
      DWORD written = 0;
      WriteFile(file, c.content, static_cast<DWORD>(strlen(c.content)), &written, nullptr);
      CloseHandle(file);
    }
    // A new source for each case, made after the file is written, so that it meets the saved
    // quality of this case.
    auto source = Make<MediaSource>();
    ASSERT_EQ(S_OK, source->Initialize(nullptr));
    ComPtr<IMFPresentationDescriptor> presentation;
    ASSERT_EQ(S_OK, source->CreatePresentationDescriptor(&presentation));
    // Starts as TRUE, so the FALSE expected below must come from the call.
    BOOL selected = TRUE;
    ComPtr<IMFStreamDescriptor> descriptor;
    ASSERT_EQ(S_OK, presentation->GetStreamDescriptorByIndex(0, &selected, &descriptor));
    EXPECT_FALSE(selected);
    DWORD id = 99;
    EXPECT_EQ(S_OK, descriptor->GetStreamIdentifier(&id));
    EXPECT_EQ(0u, id);
    ComPtr<IMFMediaTypeHandler> handler;
    ASSERT_EQ(S_OK, descriptor->GetMediaTypeHandler(&handler));
    DWORD count = 0;
    ASSERT_EQ(S_OK, handler->GetMediaTypeCount(&count));
    ASSERT_EQ(2u, count);
    UINT64 sizes[2] = {};
    for (DWORD i = 0; i < 2; ++i) {
      ComPtr<IMFMediaType> type;
      ASSERT_EQ(S_OK, handler->GetMediaTypeByIndex(i, &type));
      type->GetUINT64(MF_MT_FRAME_SIZE, &sizes[i]);
    }
    EXPECT_EQ(c.first, sizes[0]);
    EXPECT_EQ(c.second, sizes[1]);
    ComPtr<IMFMediaType> current;
    ASSERT_EQ(S_OK, handler->GetCurrentMediaType(&current));
    UINT64 currentSize = 0;
    current->GetUINT64(MF_MT_FRAME_SIZE, &currentSize);
    // The first type offered is also the current one, so a client that chooses nothing gets the
    // saved quality.
    EXPECT_EQ(c.first, currentSize);

    // The descriptor and the stream attributes carry the four stream attributes.
    ComPtr<IMFAttributes> streamAttributes;
    ASSERT_EQ(S_OK, source->GetStreamAttributes(0, &streamAttributes));
    // Clients can read these attributes from either place, so both are held to the same values.
    // The default of 99 stands for a missing attribute and matches none of them.
    for (IMFAttributes* store : {static_cast<IMFAttributes*>(descriptor.Get()), streamAttributes.Get()}) {
      GUID category = GUID_NULL;
      EXPECT_EQ(S_OK, store->GetGUID(MF_DEVICESTREAM_STREAM_CATEGORY, &category));
      EXPECT_TRUE(IsEqualGUID(PINNAME_VIDEO_CAPTURE, category));
      EXPECT_EQ(0u, MFGetAttributeUINT32(store, MF_DEVICESTREAM_STREAM_ID, 99));
      EXPECT_EQ(1u, MFGetAttributeUINT32(store, MF_DEVICESTREAM_FRAMESERVER_SHARED, 99));
      EXPECT_EQ(1u, MFGetAttributeUINT32(store, MF_DEVICESTREAM_ATTRIBUTE_FRAMESOURCE_TYPES, 99));
    }
    // This fixture keeps no source of its own, so the cycle between source and stream has to be
    // broken here in each pass.
    source->Shutdown();
  }
}

}  // namespace
