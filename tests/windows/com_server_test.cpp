/*
 * Loads the built media source library and tests it from outside, first through its two exported
 * functions and then through COM. Most tests go from DllGetClassObject to a class factory, then to
 * an activation object and the source behind it, checking result codes and cleared out pointers on
 * the way. DllCanUnloadNow serves as the leak check: it must answer S_FALSE while the library's
 * objects are alive and S_OK once they are gone, and the fixture asks it again after each test.
 * The last test goes through CoCreateInstance instead and pulls real samples, so it also depends
 * on the class being registered.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <mfapi.h>
#include <mferror.h>

#include <string>
#include <vector>

#include "common/camera_identity.h"
#include "tests/windows/media_source_fixture.h"

namespace {

using Microsoft::WRL::ComPtr;

using GetClassObjectFn = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
using CanUnloadNowFn = HRESULT(STDAPICALLTYPE*)();

// A class ID the library must not know, used to provoke CLASS_E_CLASSNOTAVAILABLE.
constexpr GUID OtherClsid = {0xA42D576C, 0x2AD1, 0x4D63, {0x94, 0xB0, 0x31, 0xE9, 0x6B, 0xDC, 0xA5, 0x4E}};

// The built library, loaded from beside the test (its imports from sim-bin, as on this host).
class ComServerTest : public vireta_test::MediaFoundationTest {
 protected:
  void SetUp() override {
    MediaFoundationTest::SetUp();
    library = LoadLibraryW(L"ViretaMediaSource.dll");
    ASSERT_NE(nullptr, library) << GetLastError();
    // The step through void* avoids compiler warnings about casting between unrelated function
    // pointer types.
    getClassObject = reinterpret_cast<GetClassObjectFn>(
        reinterpret_cast<void*>(GetProcAddress(library, "DllGetClassObject")));
    canUnloadNow = reinterpret_cast<CanUnloadNowFn>(
        reinterpret_cast<void*>(GetProcAddress(library, "DllCanUnloadNow")));
    ASSERT_NE(nullptr, getClassObject);
    ASSERT_NE(nullptr, canUnloadNow);
  }
  void TearDown() override {
    // The test body's ComPtr locals are already released here, so anything but S_OK means a leaked
    // object. The call has to come before FreeLibrary, because the pointer leads into the
    // library's code.
    EXPECT_EQ(S_OK, canUnloadNow());
    FreeLibrary(library);
    MediaFoundationTest::TearDown();
  }

  // Uses EXPECT because ASSERT macros cannot return from a function with a result; on failure the
  // caller gets whatever the call left in the pointer, normally null.
  ComPtr<IClassFactory> Factory() {
    ComPtr<IClassFactory> factory;
    EXPECT_EQ(S_OK, getClassObject(VirtualCameraClsid, IID_PPV_ARGS(&factory)));
    return factory;
  }

  HMODULE library = nullptr;
  GetClassObjectFn getClassObject = nullptr;
  CanUnloadNowFn canUnloadNow = nullptr;
};

// Walks the export directory of the mapped image. A module handle is the image's base address, and
// the offsets in the headers are relative to it, so each one is added to base. The name table is
// sorted, as GetProcAddress needs for its search, which lets the caller compare against a list in
// alphabetical order.
std::vector<std::string> ExportedNames(HMODULE module) {
  auto* base = reinterpret_cast<const BYTE*>(module);
  auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& entry = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + entry.VirtualAddress);
  auto* names = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
  std::vector<std::string> result;
  for (DWORD i = 0; i < exports->NumberOfNames; ++i) {
    result.emplace_back(reinterpret_cast<const char*>(base + names[i]));
  }
  // A function exported without a name raises NumberOfFunctions but not NumberOfNames, and would
  // be missing from the result.
  EXPECT_EQ(exports->NumberOfNames, exports->NumberOfFunctions) << "no exports by ordinal only";
  return result;
}

TEST_F(ComServerTest, ExportsExactlyTheTwoEntryPoints) {
  EXPECT_EQ((std::vector<std::string>{"DllCanUnloadNow", "DllGetClassObject"}), ExportedNames(library));
}

TEST_F(ComServerTest, GetClassObjectChecksPointerThenClassThenInterface) {
  // An unknown class together with a null pointer must give E_POINTER, which shows that the
  // pointer is checked before the class.
  EXPECT_EQ(E_POINTER, getClassObject(OtherClsid, __uuidof(IClassFactory), nullptr));
  EXPECT_EQ(E_POINTER, getClassObject(VirtualCameraClsid, __uuidof(IClassFactory), nullptr));
  // A non-null start value makes it visible that the failing call itself clears the pointer.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE, getClassObject(OtherClsid, __uuidof(IClassFactory), &out));
  EXPECT_EQ(nullptr, out);
  EXPECT_EQ(S_OK, canUnloadNow());
  out = reinterpret_cast<void*>(1);
  // IMFActivate belongs to the object the factory creates, not to the factory, so the class is
  // found but the interface is not.
  EXPECT_EQ(E_NOINTERFACE, getClassObject(VirtualCameraClsid, __uuidof(IMFActivate), &out));
  EXPECT_EQ(nullptr, out);
  EXPECT_EQ(S_OK, canUnloadNow());

  ComPtr<IUnknown> unknown;
  EXPECT_EQ(S_OK, getClassObject(VirtualCameraClsid, IID_PPV_ARGS(&unknown)));
  ComPtr<IClassFactory> first = Factory();
  ComPtr<IClassFactory> second = Factory();
  // Both factories are alive at once, so different addresses prove that each call makes a new one.
  EXPECT_NE(first.Get(), second.Get());
}

TEST_F(ComServerTest, CreateInstanceRules) {
  ComPtr<IClassFactory> factory = Factory();
  ComPtr<IUnknown> outer;
  factory.As(&outer);
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(E_POINTER, factory->CreateInstance(nullptr, __uuidof(IMFActivate), nullptr));
  // Any non-null outer object will do, so the factory's own IUnknown is passed. Asking for
  // IUnknown, the one interface COM permits when aggregating, leaves aggregation as the only
  // ground for refusal.
  EXPECT_EQ(CLASS_E_NOAGGREGATION, factory->CreateInstance(outer.Get(), __uuidof(IUnknown), &out));
  EXPECT_EQ(nullptr, out);
  out = reinterpret_cast<void*>(1);
  // The factory makes the activation object; the media source is reached only through
  // ActivateObject.
  EXPECT_EQ(E_NOINTERFACE, factory->CreateInstance(nullptr, __uuidof(IMFMediaSource), &out));
  EXPECT_EQ(nullptr, out);
  for (const IID& iid : {__uuidof(IUnknown), __uuidof(IMFActivate), __uuidof(IMFAttributes)}) {
    ComPtr<IUnknown> activation;
    EXPECT_EQ(S_OK, factory->CreateInstance(nullptr, iid, &activation));
    ComPtr<IMFAttributes> attributes;
    ASSERT_EQ(S_OK, activation.As(&attributes));
    // Starts at 99 so that a count of 0 must have been written by GetCount.
    UINT32 count = 99;
    EXPECT_EQ(S_OK, attributes->GetCount(&count));
    EXPECT_EQ(0u, count);
  }
}

TEST_F(ComServerTest, LiveObjectsKeepTheLibraryLoadedAndLocksDoNot) {
  ComPtr<IClassFactory> factory = Factory();
  EXPECT_EQ(S_FALSE, canUnloadNow());
  // This lock stays held until the last line of the test, so the S_OK expected before then shows
  // that locks are not counted.
  EXPECT_EQ(S_OK, factory->LockServer(TRUE));
  ComPtr<IMFActivate> activation;
  ASSERT_EQ(S_OK, factory->CreateInstance(nullptr, IID_PPV_ARGS(&activation)));
  factory.Reset();
  EXPECT_EQ(S_FALSE, canUnloadNow());
  ComPtr<IMFMediaSource> source;
  ASSERT_EQ(S_OK, activation->ActivateObject(IID_PPV_ARGS(&source)));
  // From here the source is the only way the test still holds on to the library.
  activation.Reset();
  EXPECT_EQ(S_FALSE, canUnloadNow());
  // The stream alone keeps it loaded too, until Shutdown breaks its hold on the source.
  ComPtr<IMFPresentationDescriptor> descriptor;
  ASSERT_EQ(S_OK, source->CreatePresentationDescriptor(&descriptor));
  EXPECT_EQ(S_OK, source->Shutdown());
  EXPECT_EQ(S_FALSE, canUnloadNow());
  source.Reset();
  // The descriptor is still alive here, so it must not count as one of the library's objects.
  EXPECT_EQ(S_OK, canUnloadNow());
  // Balances the earlier lock through a temporary factory, which is gone again before TearDown
  // asks whether the library can unload.
  EXPECT_EQ(S_OK, Factory()->LockServer(FALSE));
}

// Through COM and the registration that the Wine prefix carries, as the frame server does:
// activate, hand over Wine's allocator, start, pull samples, stop, shut down.
TEST_F(ComServerTest, CoCreateInstanceGivesASourceThatDeliversSamples) {
  ComPtr<IMFActivate> activation;
  ASSERT_EQ(S_OK, CoCreateInstance(VirtualCameraClsid, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&activation)));
  ComPtr<IMFMediaSourceEx> source;
  ASSERT_EQ(S_OK, activation->ActivateObject(IID_PPV_ARGS(&source)));
  ComPtr<IMFSampleAllocatorControl> control;
  ASSERT_EQ(S_OK, source.As(&control));
  ASSERT_EQ(S_OK, control->SetDefaultAllocator(0, vireta_test::WineAllocator().Get()));
  ComPtr<IMFPresentationDescriptor> descriptor;
  ASSERT_EQ(S_OK, source->CreatePresentationDescriptor(&descriptor));
  ASSERT_EQ(S_OK, descriptor->SelectStream(0));
  PROPVARIANT start;
  // An empty PROPVARIANT as start position means starting from the current position.
  PropVariantInit(&start);
  ASSERT_EQ(S_OK, source->Start(descriptor.Get(), nullptr, &start));

  std::vector<ComPtr<IMFMediaEvent>> events;
  vireta_test::DrainEvents(source.Get(), &events);
  ASSERT_EQ(2u, events.size());
  PROPVARIANT value;
  PropVariantInit(&value);
  ASSERT_EQ(S_OK, events[0]->GetValue(&value));
  ComPtr<IMFMediaStream> stream;
  // The first of the two events carries the new stream as an IUnknown. QueryInterface takes a
  // reference of its own, so clearing the value afterwards leaves the stream usable.
  ASSERT_EQ(S_OK, value.punkVal->QueryInterface(IID_PPV_ARGS(&stream)));
  PropVariantClear(&value);
  // Empties the stream's queue of its start events, so that each later drain sees just the sample
  // that was requested.
  vireta_test::DrainEvents(stream.Get());

  int delivered = 0;
  // An empty allocator costs an attempt and 5 ms, so the loop gives up after 200 tries, about one
  // second of waiting, instead of hanging.
  for (int attempt = 0; attempt < 200 && delivered < 10; ++attempt) {
    const HRESULT hr = stream->RequestSample(nullptr);
    if (hr == MF_E_SAMPLEALLOCATOR_EMPTY) {
      Sleep(5);  // Wine's allocator takes released samples back asynchronously
      continue;
    }
    ASSERT_EQ(S_OK, hr);
    // The drained events are dropped at once, which lets go of their samples so the allocator can
    // reuse them.
    ASSERT_EQ((std::vector<MediaEventType>{MEMediaSample}), vireta_test::DrainEvents(stream.Get()));
    delivered++;
  }
  EXPECT_EQ(10, delivered);

  EXPECT_EQ(S_OK, source->Stop());
  EXPECT_EQ(S_OK, activation->ShutdownObject());
  DWORD characteristics = 0;
  // The test still holds its source pointer, and through it sees that shutting down the activation
  // object also shut down the source.
  EXPECT_EQ(MF_E_SHUTDOWN, source->GetCharacteristics(&characteristics));
}

}  // namespace
