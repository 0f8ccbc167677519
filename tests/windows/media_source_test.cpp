/*
 * Drives a MediaSource through its Media Foundation interfaces and checks the returned codes, the
 * queued events and the number of live objects. The fixture gives a test an initialised source
 * without an allocator, then shuts it down and compares the object count. A test that needs a
 * running source must call SetDefaultAllocator before Start, which hands over a fresh descriptor
 * with stream 0 selected. Source and stream have separate event queues, and draining one also
 * clears it for the next check. A table of calls runs twice on the same source, before and after
 * Shutdown, to pin down which error takes precedence.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <mfapi.h>
#include <mferror.h>

#include <functional>
#include <string>
#include <vector>

#include "media_source/media_source.h"
#include "sim/mfsensorgroup/sim_sensor_profile.h"
#include "tests/windows/media_source_fixture.h"
#include "tests/windows/test_folder.h"

namespace {

using Microsoft::WRL::ComPtr;
using Microsoft::WRL::Make;
using vireta::MediaSource;
using vireta_test::DrainEvents;

class MediaSourceTest : public vireta_test::MediaFoundationTest {
 protected:
  // The count is taken before the source exists, so that TearDown can expect the same number. If
  // Initialize fails here, gtest skips the test body but still runs TearDown.
  void SetUp() override {
    MediaFoundationTest::SetUp();
    objectsBefore = vireta_test::ObjectCount();
    source = Make<MediaSource>();
    ASSERT_EQ(S_OK, source->Initialize(nullptr));
  }
  // Shutdown comes before the release, and the release before the count. Tests that have already
  // shut the source down rely on a repeated Shutdown being harmless. Locals of the test body are
  // gone by now, so a reference they leaked shows up as a higher count.
  void TearDown() override {
    source->Shutdown();
    source.Reset();
    EXPECT_EQ(objectsBefore, vireta_test::ObjectCount());
    MediaFoundationTest::TearDown();
  }

  // The selection is made on the returned copy. The source's own descriptor does not change until
  // Start is called with it.
  ComPtr<IMFPresentationDescriptor> SelectedDescriptor() {
    ComPtr<IMFPresentationDescriptor> descriptor;
    EXPECT_EQ(S_OK, source->CreatePresentationDescriptor(&descriptor));
    if (descriptor) descriptor->SelectStream(0);
    return descriptor;
  }

  // An empty PROPVARIANT means "from the current position", and a null time format stands for the
  // default 100-nanosecond units. The temporary descriptor lives until the call returns, so
  // passing its raw pointer is enough.
  HRESULT Start() {
    PROPVARIANT start;
    PropVariantInit(&start);
    return source->Start(SelectedDescriptor().Get(), nullptr, &start);
  }

  // Reads the source's own selection by way of a fresh clone, so that looking at it changes
  // nothing.
  bool OwnStreamSelected() {
    // A clone reflects the selection of the own descriptor at the moment it is made.
    ComPtr<IMFPresentationDescriptor> copy;
    EXPECT_EQ(S_OK, source->CreatePresentationDescriptor(&copy));
    BOOL selected = FALSE;
    ComPtr<IMFStreamDescriptor> stream;
    copy->GetStreamDescriptorByIndex(0, &selected, &stream);
    return selected != FALSE;
  }

  // Number of live objects before the source was made; TearDown must find the same number again.
  unsigned long objectsBefore = 0;
  ComPtr<MediaSource> source;
};

TEST_F(MediaSourceTest, QueryInterfaceAnswersItsSevenInterfaces) {
  const IID answered[] = {__uuidof(IUnknown),        __uuidof(IMFMediaSourceEx), __uuidof(IMFMediaSource),
                          __uuidof(IMFMediaEventGenerator), __uuidof(IMFGetService), __uuidof(IKsControl),
                          __uuidof(IMFSampleAllocatorControl)};
  // The pointer is declared inside the loop, so each returned reference is dropped before the next
  // query and none distorts the object count.
  for (const IID& iid : answered) {
    ComPtr<IUnknown> out;
    EXPECT_EQ(S_OK, source->QueryInterface(iid, &out));
  }
  // The stream is a separate object with its own interface, so the source must not answer for it.
  // Nor is it an activation object.
  ComPtr<IUnknown> out;
  EXPECT_EQ(E_NOINTERFACE, source->QueryInterface(__uuidof(IMFMediaStream), &out));
  EXPECT_EQ(E_NOINTERFACE, source->QueryInterface(__uuidof(IMFActivate), &out));
}

// A second Start without a Stop in between reports the existing stream as updated, not as new. The
// stream itself goes through two starts and one stop in its own queue.
TEST_F(MediaSourceTest, StartStartStopQueueTheirEventsInOrder) {
  ASSERT_EQ(S_OK, source->SetDefaultAllocator(0, vireta_test::WineAllocator().Get()));
  // These two readings bracket the calls, so the times carried by the started and stopped events
  // must lie between them.
  const MFTIME before = MFGetSystemTime();
  ASSERT_EQ(S_OK, Start());
  ASSERT_EQ(S_OK, Start());
  ASSERT_EQ(S_OK, source->Stop());
  const MFTIME after = MFGetSystemTime();

  std::vector<ComPtr<IMFMediaEvent>> events;
  EXPECT_EQ((std::vector<MediaEventType>{MENewStream, MESourceStarted, MEUpdatedStream, MESourceStarted,
                                         MESourceStopped}),
            DrainEvents(source.Get(), &events));
  // COM guarantees a stable address only for IUnknown, so the stream is asked for that interface
  // before its pointer is compared with the one in the events.
  ComPtr<IUnknown> stream;
  source->StreamForTesting().As(&stream);
  for (const auto& event : events) {
    GUID extended = GUID_NULL;
    HRESULT status = E_FAIL;
    event->GetExtendedType(&extended);
    event->GetStatus(&status);
    EXPECT_TRUE(IsEqualGUID(GUID_NULL, extended));
    EXPECT_EQ(S_OK, status);
    MediaEventType type = MEUnknown;
    event->GetType(&type);
    PROPVARIANT value;
    PropVariantInit(&value);
    event->GetValue(&value);
    // Stream events carry the stream object, while the source's started and stopped events carry a
    // system time as a 64-bit integer.
    if (type == MENewStream || type == MEUpdatedStream) {
      ASSERT_EQ(VT_UNKNOWN, value.vt);
      EXPECT_EQ(stream.Get(), value.punkVal);
    } else {
      ASSERT_EQ(VT_I8, value.vt);
      EXPECT_GE(value.hVal.QuadPart, before);
      EXPECT_LE(value.hVal.QuadPart, after);
    }
    // Releases the stream reference held by the value; without it the stream would outlive the
    // test and the object count would not match.
    PropVariantClear(&value);
  }
  EXPECT_EQ((std::vector<MediaEventType>{MEStreamStarted, MEStreamStarted, MEStreamStopped}),
            DrainEvents(source->StreamForTesting().Get()));
  // Stop has also taken back the selection that Start made on the source's own descriptor.
  EXPECT_FALSE(OwnStreamSelected());
}

// The missing allocator is noticed late: the stream has already been selected and announced by
// then, and neither step is undone. The state does not advance, which is why Stop is still
// refused.
TEST_F(MediaSourceTest, StartWithoutAllocatorQueuesOnlyTheNewStream) {
  EXPECT_EQ(MF_E_NOT_INITIALIZED, Start());
  EXPECT_EQ((std::vector<MediaEventType>{MENewStream}), DrainEvents(source.Get()));
  EXPECT_TRUE(OwnStreamSelected());
  // Still Stopped.
  EXPECT_EQ(MF_E_INVALID_STATE_TRANSITION, source->Stop());
}

TEST_F(MediaSourceTest, StartChecksItsArgumentsAndTheDescriptor) {
  PROPVARIANT start;
  PropVariantInit(&start);
  // Serves as a format that is neither null nor GUID_NULL. GUID_NULL itself is accepted, since the
  // call that uses it gets as far as the selection check.
  const GUID otherFormat = MFVideoFormat_NV12;
  const GUID nullFormat = GUID_NULL;
  EXPECT_EQ(E_INVALIDARG, source->Start(nullptr, nullptr, &start));
  EXPECT_EQ(E_INVALIDARG, source->Start(SelectedDescriptor().Get(), nullptr, nullptr));
  EXPECT_EQ(MF_E_UNSUPPORTED_TIME_FORMAT, source->Start(SelectedDescriptor().Get(), &otherFormat, &start));

  // Left as the source returns it, with no stream selected.
  ComPtr<IMFPresentationDescriptor> deselected;
  ASSERT_EQ(S_OK, source->CreatePresentationDescriptor(&deselected));
  EXPECT_EQ(MF_E_MEDIA_SOURCE_NO_STREAMS_SELECTED, source->Start(deselected.Get(), &nullFormat, &start));

  // Two streams.
  ComPtr<IMFMediaType> type = vireta_test::Nv12Type(1280, 720);
  IMFMediaType* types[1] = {type.Get()};
  ComPtr<IMFStreamDescriptor> first;
  ComPtr<IMFStreamDescriptor> second;
  ASSERT_EQ(S_OK, MFCreateStreamDescriptor(0, 1, types, &first));
  ASSERT_EQ(S_OK, MFCreateStreamDescriptor(1, 1, types, &second));
  IMFStreamDescriptor* streams[2] = {first.Get(), second.Get()};
  ComPtr<IMFPresentationDescriptor> two;
  ASSERT_EQ(S_OK, MFCreatePresentationDescriptor(2, streams, &two));
  // Selected so that the refusal can come from the number of streams and not from a missing
  // selection.
  two->SelectStream(0);
  EXPECT_EQ(E_INVALIDARG, source->Start(two.Get(), nullptr, &start));
  // Covers all the refused calls above: none of them may have queued an event.
  EXPECT_TRUE(DrainEvents(source.Get()).empty());
}

TEST_F(MediaSourceTest, StopOnlyFromStarted) {
  EXPECT_EQ(MF_E_INVALID_STATE_TRANSITION, source->Stop());
  ASSERT_EQ(S_OK, source->SetDefaultAllocator(0, vireta_test::WineAllocator().Get()));
  ASSERT_EQ(S_OK, Start());
  ASSERT_EQ(S_OK, source->Stop());
  // Clears the events of the successful start and stop, so the next drain shows just what the
  // refused Stop might have queued.
  DrainEvents(source.Get());
  EXPECT_EQ(MF_E_INVALID_STATE_TRANSITION, source->Stop());
  EXPECT_TRUE(DrainEvents(source.Get()).empty());
}

// A refused second call must leave the first initialisation intact, hence the normal answer from
// GetCharacteristics. The cast is there because HRESULT is signed and the literal is not.
TEST_F(MediaSourceTest, SecondInitializeIsRefused) {
  EXPECT_EQ(static_cast<HRESULT>(0xC00D4650u), source->Initialize(nullptr));
  DWORD characteristics = 0;
  EXPECT_EQ(S_OK, source->GetCharacteristics(&characteristics));
  EXPECT_EQ(static_cast<DWORD>(MFMEDIASOURCE_IS_LIVE), characteristics);
}

// A selection made on one copy must not reach the source. The first copy is still held while the
// second is made, so differing addresses prove two objects.
TEST_F(MediaSourceTest, PresentationDescriptorIsAClone) {
  ComPtr<IMFPresentationDescriptor> copy;
  ASSERT_EQ(S_OK, source->CreatePresentationDescriptor(&copy));
  ASSERT_EQ(S_OK, copy->SelectStream(0));
  EXPECT_FALSE(OwnStreamSelected());
  ComPtr<IMFPresentationDescriptor> other;
  ASSERT_EQ(S_OK, source->CreatePresentationDescriptor(&other));
  EXPECT_NE(copy.Get(), other.Get());
  EXPECT_EQ(E_POINTER, source->CreatePresentationDescriptor(nullptr));
}

TEST_F(MediaSourceTest, SourceAttributesHoldTheLegacyProfileWithItsFilter) {
  ComPtr<IMFAttributes> attributes;
  ASSERT_EQ(S_OK, source->GetSourceAttributes(&attributes));
  ComPtr<IMFSensorProfileCollection> collection;
  ASSERT_EQ(S_OK, attributes->GetUnknown(MF_DEVICEMFT_SENSORPROFILE_COLLECTION, IID_PPV_ARGS(&collection)));
  ASSERT_EQ(1u, collection->GetProfileCount());
  ComPtr<IMFSensorProfile> profile;
  ASSERT_EQ(S_OK, collection->GetProfile(0, &profile));
  SENSORPROFILEID id{};
  ASSERT_EQ(S_OK, profile->GetProfileId(&id));
  EXPECT_TRUE(IsEqualGUID(KSCAMERAPROFILE_Legacy, id.Type));
  EXPECT_EQ(0u, id.Index);

  // The simulator's own interface lets the test read back the filter text that was stored in the
  // profile.
  ComPtr<ISimSensorProfile> stored;
  ASSERT_EQ(S_OK, profile.As(&stored));
  LPWSTR filter = nullptr;
  ASSERT_EQ(S_OK, stored->GetProfileFilter(0, &filter));
  EXPECT_STREQ(L"((RES==;FRT<=30,1;SUT==))", filter);
  // The string is allocated for the caller, who frees it with the COM task allocator.
  CoTaskMemFree(filter);
  // Index 1 is not found, so the profile holds exactly one filter.
  EXPECT_EQ(MF_E_NOT_FOUND, stored->GetProfileFilter(1, &filter));
  LPWSTR constraints = nullptr;
  // S_FALSE with a null string is the answer for a profile that has no constraints; it still
  // counts as success.
  EXPECT_EQ(S_FALSE, stored->GetConstraints(&constraints));
  EXPECT_EQ(nullptr, constraints);
}

TEST_F(MediaSourceTest, AllocatorControlChecksStreamAndObject) {
  EXPECT_EQ(E_INVALIDARG, source->SetDefaultAllocator(0, nullptr));
  EXPECT_EQ(MF_E_INVALIDSTREAMNUMBER, source->SetDefaultAllocator(1, vireta_test::WineAllocator().Get()));
  // A genuine COM object that lacks the allocator interface, so the refusal comes from the
  // interface query.
  ComPtr<IMFAttributes> notAnAllocator;
  ASSERT_EQ(S_OK, MFCreateAttributes(&notAnAllocator, 1));
  EXPECT_EQ(E_NOINTERFACE, source->SetDefaultAllocator(0, notAnAllocator.Get()));
  // None of the refused calls may have left an allocator behind, so Start fails as if none had
  // been offered.
  EXPECT_EQ(MF_E_NOT_INITIALIZED, Start());

  // Both start with values that the successful call does not return, which shows that a refused
  // call leaves them untouched.
  DWORD input = 77;
  MFSampleAllocatorUsage usage = MFSampleAllocatorUsage_DoesNotAllocate;
  EXPECT_EQ(MF_E_INVALIDSTREAMNUMBER, source->GetAllocatorUsage(1, &input, &usage));
  EXPECT_EQ(77u, input);
  EXPECT_EQ(MFSampleAllocatorUsage_DoesNotAllocate, usage);
  EXPECT_EQ(E_POINTER, source->GetAllocatorUsage(0, nullptr, &usage));
  EXPECT_EQ(E_POINTER, source->GetAllocatorUsage(0, &input, nullptr));
  EXPECT_EQ(S_OK, source->GetAllocatorUsage(0, &input, &usage));
  EXPECT_EQ(0u, input);
  EXPECT_EQ(MFSampleAllocatorUsage_UsesProvidedAllocator, usage);
}

TEST_F(MediaSourceTest, StreamAttributesOnlyForStreamZero) {
  // A non-null dummy address shows that the failing call writes null to the output. It must never
  // be dereferenced.
  IMFAttributes* attributes = reinterpret_cast<IMFAttributes*>(1);
  EXPECT_EQ(MF_E_INVALIDSTREAMNUMBER, source->GetStreamAttributes(1, &attributes));
  EXPECT_EQ(nullptr, attributes);
  EXPECT_EQ(E_POINTER, source->GetStreamAttributes(0, nullptr));
  EXPECT_EQ(S_OK, source->GetStreamAttributes(0, &attributes));
  // A raw pointer does not release itself, and the reference would otherwise stay open.
  attributes->Release();
}

// Each row: a call and its result on a fresh source, and after Shutdown.
struct ResultRow {
  const char* name;
  // Takes the source as a parameter, so the same row can run on it before and after Shutdown.
  std::function<HRESULT(MediaSource*)> call;
  HRESULT initialised;
  HRESULT shutDown;
};

// A one-stream descriptor of its own, for the argument checks that come before the state.
ComPtr<IMFPresentationDescriptor> AnyDescriptor() {
  // No stream is selected, since the rows using this descriptor expect to be refused for the
  // position or the time format first.
  ComPtr<IMFMediaType> type = vireta_test::Nv12Type(1280, 720);
  IMFMediaType* types[1] = {type.Get()};
  ComPtr<IMFStreamDescriptor> stream;
  MFCreateStreamDescriptor(0, 1, types, &stream);
  IMFStreamDescriptor* streams[1] = {stream.Get()};
  ComPtr<IMFPresentationDescriptor> descriptor;
  MFCreatePresentationDescriptor(1, streams, &descriptor);
  return descriptor;
}

// The rows share one source, so they must not change its state, and their order matters: GetEvent
// expects an empty queue and has to come before QueueEvent, which leaves an event behind. Where
// both results of a row are equal, the argument check or the fixed answer wins over the shutdown
// check.
std::vector<ResultRow> ResultRows() {
  // Static, so that the lambdas can use it without a capture and it outlives the returned rows.
  static PROPVARIANT start = [] {
    PROPVARIANT value;
    PropVariantInit(&value);
    return value;
  }();
  static const GUID nv12 = MFVideoFormat_NV12;
  const HRESULT setNotFound = HresultFromWin32(ERROR_SET_NOT_FOUND);
  return {
      {"GetCharacteristics", [](MediaSource* s) { DWORD c; return s->GetCharacteristics(&c); }, S_OK,
       MF_E_SHUTDOWN},
      {"GetCharacteristics(null)", [](MediaSource* s) { return s->GetCharacteristics(nullptr); }, E_POINTER,
       E_POINTER},
      {"Pause", [](MediaSource* s) { return s->Pause(); }, MF_E_INVALID_STATE_TRANSITION,
       MF_E_INVALID_STATE_TRANSITION},
      {"Stop", [](MediaSource* s) { return s->Stop(); }, MF_E_INVALID_STATE_TRANSITION, MF_E_SHUTDOWN},
      {"Start(null position)", [](MediaSource* s) { return s->Start(AnyDescriptor().Get(), nullptr, nullptr); },
       E_INVALIDARG, E_INVALIDARG},
      {"Start(time format)", [](MediaSource* s) { return s->Start(AnyDescriptor().Get(), &nv12, &start); },
       MF_E_UNSUPPORTED_TIME_FORMAT, MF_E_UNSUPPORTED_TIME_FORMAT},
      {"GetSourceAttributes", [](MediaSource* s) { ComPtr<IMFAttributes> a; return s->GetSourceAttributes(&a); },
       S_OK, MF_E_SHUTDOWN},
      {"GetSourceAttributes(null)", [](MediaSource* s) { return s->GetSourceAttributes(nullptr); }, E_POINTER,
       E_POINTER},
      {"GetStreamAttributes", [](MediaSource* s) { ComPtr<IMFAttributes> a;
         return s->GetStreamAttributes(0, &a); }, S_OK, MF_E_SHUTDOWN},
      {"CreatePresentationDescriptor", [](MediaSource* s) { ComPtr<IMFPresentationDescriptor> d;
         return s->CreatePresentationDescriptor(&d); }, S_OK, MF_E_SHUTDOWN},
      {"GetEvent", [](MediaSource* s) { ComPtr<IMFMediaEvent> e; return s->GetEvent(MF_EVENT_FLAG_NO_WAIT, &e); },
       MF_E_NO_EVENTS_AVAILABLE, MF_E_SHUTDOWN},
      {"QueueEvent", [](MediaSource* s) { return s->QueueEvent(MEUnknown, GUID_NULL, S_OK, nullptr); }, S_OK,
       MF_E_SHUTDOWN},
      {"SetDefaultAllocator(null)", [](MediaSource* s) { return s->SetDefaultAllocator(0, nullptr); },
       E_INVALIDARG, E_INVALIDARG},
      {"GetAllocatorUsage", [](MediaSource* s) { DWORD i; MFSampleAllocatorUsage u;
         return s->GetAllocatorUsage(0, &i, &u); }, S_OK, MF_E_SHUTDOWN},
      {"SetD3DManager", [](MediaSource* s) { return s->SetD3DManager(nullptr); }, E_NOTIMPL, E_NOTIMPL},
      {"GetService", [](MediaSource* s) { void* o; return s->GetService(GUID_NULL, __uuidof(IUnknown), &o); },
       MF_E_UNSUPPORTED_SERVICE, MF_E_UNSUPPORTED_SERVICE},
      {"GetService(null)", [](MediaSource* s) { return s->GetService(GUID_NULL, __uuidof(IUnknown), nullptr); },
       E_POINTER, E_POINTER},
      {"KsProperty", [](MediaSource* s) { KSPROPERTY p{}; ULONG r = 0;
         return s->KsProperty(&p, sizeof(p), nullptr, 0, &r); }, setNotFound, setNotFound},
      {"KsMethod", [](MediaSource* s) { KSMETHOD m{}; ULONG r = 0;
         return s->KsMethod(&m, sizeof(m), nullptr, 0, &r); }, setNotFound, setNotFound},
      {"KsEvent", [](MediaSource* s) { ULONG r = 0; return s->KsEvent(nullptr, 0, nullptr, 0, &r); },
       setNotFound, setNotFound},
  };
}

TEST_F(MediaSourceTest, ResultsBeforeAndAfterShutdown) {
  for (const auto& row : ResultRows()) {
    EXPECT_EQ(row.initialised, row.call(source.Get())) << row.name;
  }
  // Removes the event left by the QueueEvent row.
  DrainEvents(source.Get());
  // Called twice because a repeated Shutdown must succeed as well; TearDown adds a third call.
  EXPECT_EQ(S_OK, source->Shutdown());
  EXPECT_EQ(S_OK, source->Shutdown());
  for (const auto& row : ResultRows()) {
    EXPECT_EQ(row.shutDown, row.call(source.Get())) << row.name << " after Shutdown";
  }
}

// Before Initialize the calls that need a set-up source answer E_UNEXPECTED, while Pause gives its
// usual refusal. Shutdown works even then, and from that point its own error replaces
// E_UNEXPECTED.
TEST_F(MediaSourceTest, UninitialisedSourceAnswersUnexpected) {
  auto fresh = Make<MediaSource>();
  DWORD characteristics = 0;
  EXPECT_EQ(E_UNEXPECTED, fresh->GetCharacteristics(&characteristics));
  EXPECT_EQ(E_UNEXPECTED, fresh->Stop());
  EXPECT_EQ(MF_E_INVALID_STATE_TRANSITION, fresh->Pause());
  EXPECT_EQ(S_OK, fresh->Shutdown());
  EXPECT_EQ(MF_E_SHUTDOWN, fresh->GetCharacteristics(&characteristics));
}

// Makes one step of building the sensor profile fail per case. 0x80004005 is E_FAIL, and
// Initialize must pass it on unchanged. Afterwards the source answers like one that was never
// initialised, yet can still be shut down.
TEST_F(MediaSourceTest, FailedInitializeLeavesTheSourceUnusable) {
  const struct {
    const wchar_t* setting;
  } cases[] = {{L"MFCreateSensorProfileCollection=0x80004005"},
               {L"MFCreateSensorProfile=0x80004005"},
               {L"AddProfileFilter=0x80004005"},
               {L"AddProfile=0x80004005"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.setting)));
    // Has to be in place before Initialize runs, and is scoped to one pass so that the cases do
    // not add up.
    ScopedEnvironment fail(L"VIRETA_SIM_MFSENSORGROUP_FAIL", c.setting);
    auto failing = Make<MediaSource>();
    EXPECT_EQ(E_FAIL, failing->Initialize(nullptr));
    DWORD characteristics = 0;
    EXPECT_EQ(E_UNEXPECTED, failing->GetCharacteristics(&characteristics));
    // TearDown looks after the fixture's source alone, so this one is shut down by hand.
    EXPECT_EQ(S_OK, failing->Shutdown());
  }
}

}  // namespace
