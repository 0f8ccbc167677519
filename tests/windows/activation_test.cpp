#include <gtest/gtest.h>
#include <windows.h>
#include <mfapi.h>
#include <mferror.h>

#include <functional>
#include <vector>

#include "common/camera_identity.h"
#include "media_source/activation.h"
#include "media_source/class_factory.h"
#include "tests/windows/failing_allocation.h"
#include "tests/windows/media_source_fixture.h"

namespace {

using Microsoft::WRL::ComPtr;
using Microsoft::WRL::Make;
using vireta::Activation;

// A key of our own for the forwarding checks.
constexpr GUID TestKey = {0x6a1f3c2e, 0x55b0, 0x4d7a, {0x9e, 0x21, 0x0c, 0x3b, 0x8d, 0x47, 0x11, 0x90}};

class ActivationTest : public vireta_test::MediaFoundationTest {
 protected:
  void SetUp() override {
    MediaFoundationTest::SetUp();
    // Taken before the activation exists, so the count after its release must come back to exactly
    // this value.
    objectsBefore = vireta_test::ObjectCount();
    activation = Make<Activation>();
    ComPtr<IMFAttributes> store;
    // The 4 is an initial capacity, not a limit; the store grows when more items are set.
    ASSERT_EQ(S_OK, MFCreateAttributes(&store, 4));
    activation->SetAttributeStore(store.Get());
  }
  void TearDown() override {
    // Shutdown comes before the release because a source stays alive until it is shut down;
    // without it the count below would be too high. Tests that already shut down or detached rely
    // on a repeated call doing no harm.
    activation->ShutdownObject();
    activation.Reset();
    EXPECT_EQ(objectsBefore, vireta_test::ObjectCount());
    MediaFoundationTest::TearDown();
  }

  ComPtr<IMFMediaSource> Activate() {
    ComPtr<IMFMediaSource> source;
    // A gtest ASSERT needs a function that returns void, so a failure is only recorded here and
    // the caller gets a null pointer.
    EXPECT_EQ(S_OK, activation->ActivateObject(IID_PPV_ARGS(&source)));
    return source;
  }

  static bool IsShutDown(IMFMediaSource* source) {
    DWORD characteristics = 0;
    // A media source answers its methods with MF_E_SHUTDOWN after Shutdown, so this harmless
    // getter shows the state without changing it.
    return source->GetCharacteristics(&characteristics) == MF_E_SHUTDOWN;
  }

  unsigned long objectsBefore = 0;
  ComPtr<Activation> activation;
};

TEST_F(ActivationTest, EachActivationMakesANewSourceAndShutdownReachesOnlyTheLast) {
  ComPtr<IMFMediaSource> first = Activate();
  ComPtr<IMFMediaSource> second = Activate();
  ASSERT_TRUE(first && second);
  EXPECT_NE(first.Get(), second.Get());
  EXPECT_EQ(S_OK, activation->ShutdownObject());
  // The second call finds no cached source and must still succeed.
  EXPECT_EQ(S_OK, activation->ShutdownObject());
  EXPECT_TRUE(IsShutDown(second.Get()));
  EXPECT_FALSE(IsShutDown(first.Get()));
  // The second activation replaced this source in the cache, so TearDown can no longer reach it.
  first->Shutdown();
}

TEST_F(ActivationTest, DetachedSourceIsNotShutDown) {
  ComPtr<IMFMediaSource> source = Activate();
  EXPECT_EQ(S_OK, activation->DetachObject());
  // Detaching only forgets the cached source, so it may be repeated, and the shutdown that follows
  // has nothing to act on.
  EXPECT_EQ(S_OK, activation->DetachObject());
  EXPECT_EQ(S_OK, activation->ShutdownObject());
  EXPECT_FALSE(IsShutDown(source.Get()));
  source->Shutdown();
}

TEST_F(ActivationTest, ActivateObjectAnswersTheSourceInterfacesOnly) {
  ComPtr<IMFMediaSource> cached = Activate();
  const IID answered[] = {__uuidof(IMFMediaSource), __uuidof(IMFMediaSourceEx), __uuidof(IKsControl),
                          __uuidof(IMFSampleAllocatorControl)};
  for (const IID& iid : answered) {
    ComPtr<IUnknown> source;
    EXPECT_EQ(S_OK, activation->ActivateObject(iid, &source));
    ComPtr<IMFMediaSource> asSource;
    // The requested interface may be any of the four, so the source is queried for IMFMediaSource
    // to get a pointer that can be shut down.
    ASSERT_EQ(S_OK, source.As(&asSource));
    // A dropped source lives on (its stream holds it) until it is shut down.
    cached->Shutdown();
    // The new source is the one the activation now caches; the one it displaced has just been shut
    // down by hand.
    cached = asSource;
  }
  // A non-null start value shows that the failed call really clears the output pointer.
  void* stream = reinterpret_cast<void*>(1);
  EXPECT_EQ(E_NOINTERFACE, activation->ActivateObject(__uuidof(IMFMediaStream), &stream));
  EXPECT_EQ(nullptr, stream);
  // The failed activation left the last good source cached.
  EXPECT_EQ(S_OK, activation->ShutdownObject());
  EXPECT_TRUE(IsShutDown(cached.Get()));

  // A null output pointer must be refused without leaving a created source behind, which the equal
  // counts show.
  const unsigned long before = vireta_test::ObjectCount();
  EXPECT_EQ(E_POINTER, activation->ActivateObject(__uuidof(IMFMediaSource), nullptr));
  EXPECT_EQ(before, vireta_test::ObjectCount());
}

TEST_F(ActivationTest, ItemsSetBeforeActivationReachTheSourceAndLaterOnesDoNot) {
  // Starts at 99 so that the expected 0 can only come from the call.
  UINT32 count = 99;
  EXPECT_EQ(S_OK, activation->GetCount(&count));
  EXPECT_EQ(0u, count);
  ASSERT_EQ(S_OK, activation->SetUINT32(TestKey, 7));
  ComPtr<IMFMediaSource> early = Activate();
  // Changing the store after the first activation shows that a source receives a copy of the
  // items: the early one must keep 7 while the late one gets 8.
  ASSERT_EQ(S_OK, activation->SetUINT32(TestKey, 8));
  ComPtr<IMFMediaSource> late = Activate();

  const struct {
    IMFMediaSource* source;
    UINT32 expected;
  } cases[] = {{early.Get(), 7}, {late.Get(), 8}};
  for (const auto& c : cases) {
    ComPtr<IMFMediaSourceEx> ex;
    ASSERT_EQ(S_OK, c.source->QueryInterface(IID_PPV_ARGS(&ex)));
    ComPtr<IMFAttributes> attributes;
    ASSERT_EQ(S_OK, ex->GetSourceAttributes(&attributes));
    // The default of 0 matches neither expected value, so a missing item cannot pass for a
    // forwarded one.
    EXPECT_EQ(c.expected, MFGetAttributeUINT32(attributes.Get(), TestKey, 0));
    ComPtr<IUnknown> collection;
    // The test never sets this item, and the activation's store began empty, so the source must
    // add the profile collection itself.
    EXPECT_EQ(S_OK, attributes->GetUnknown(MF_DEVICEMFT_SENSORPROFILE_COLLECTION, IID_PPV_ARGS(&collection)));
  }
  // Only the late source is still cached and is left to TearDown.
  early->Shutdown();
}

TEST_F(ActivationTest, AttributeMethodsReachTheStore) {
  ASSERT_EQ(S_OK, activation->SetString(TestKey, L"vireta"));
  UINT32 length = 0;
  EXPECT_EQ(S_OK, activation->GetStringLength(TestKey, &length));
  // The length counts characters without the terminator.
  EXPECT_EQ(6u, length);
  MF_ATTRIBUTE_TYPE type;
  EXPECT_EQ(S_OK, activation->GetItemType(TestKey, &type));
  EXPECT_EQ(MF_ATTRIBUTE_STRING, type);
  UINT32 value = 0;
  // The key exists but holds a string; the store reports the wrong type and does not convert.
  EXPECT_EQ(MF_E_INVALIDTYPE, activation->GetUINT32(TestKey, &value));
  ComPtr<IMFAttributes> copy;
  ASSERT_EQ(S_OK, MFCreateAttributes(&copy, 1));
  EXPECT_EQ(S_OK, activation->CopyAllItems(copy.Get()));
  UINT32 count = 0;
  copy->GetCount(&count);
  EXPECT_EQ(1u, count);
  EXPECT_EQ(S_OK, activation->DeleteItem(TestKey));
  EXPECT_EQ(MF_E_ATTRIBUTENOTFOUND, activation->GetStringLength(TestKey, &length));
}

TEST(ActivationWithoutStoreTest, EveryAttributeMethodAnswersNotInitialized) {
  const unsigned long before = vireta_test::ObjectCount();
  {
    // The inner scope releases the activation before the objects are counted again.
    ComPtr<Activation> bare = Make<Activation>();
    PROPVARIANT var;
    PropVariantInit(&var);
    // Non-zero start values let the checks at the end detect a method that clears its output
    // before it fails.
    UINT32 u32 = 5;
    UINT64 u64 = 5;
    double d = 5;
    GUID guid = GUID_NULL;
    wchar_t text[4] = L"abc";
    LPWSTR allocated = nullptr;
    UINT8 blob[4] = {};
    UINT8* allocatedBlob = nullptr;
    void* object = nullptr;
    BOOL result = FALSE;
    MF_ATTRIBUTE_TYPE type;
    Activation* a = bare.Get();
    // The calls follow the order in which IMFAttributes declares its methods. Some pass null, as
    // CopyAllItems does, so the missing store must be noticed before the arguments are used.
    const std::vector<std::function<HRESULT()>> calls = {
        [&] { return a->GetItem(TestKey, &var); },
        [&] { return a->GetItemType(TestKey, &type); },
        [&] { return a->CompareItem(TestKey, var, &result); },
        [&] { return a->Compare(nullptr, MF_ATTRIBUTES_MATCH_ALL_ITEMS, &result); },
        [&] { return a->GetUINT32(TestKey, &u32); },
        [&] { return a->GetUINT64(TestKey, &u64); },
        [&] { return a->GetDouble(TestKey, &d); },
        [&] { return a->GetGUID(TestKey, &guid); },
        [&] { return a->GetStringLength(TestKey, &u32); },
        [&] { return a->GetString(TestKey, text, 4, &u32); },
        [&] { return a->GetAllocatedString(TestKey, &allocated, &u32); },
        [&] { return a->GetBlobSize(TestKey, &u32); },
        [&] { return a->GetBlob(TestKey, blob, 4, &u32); },
        [&] { return a->GetAllocatedBlob(TestKey, &allocatedBlob, &u32); },
        [&] { return a->GetUnknown(TestKey, __uuidof(IUnknown), &object); },
        [&] { return a->SetItem(TestKey, var); },
        [&] { return a->DeleteItem(TestKey); },
        [&] { return a->DeleteAllItems(); },
        [&] { return a->SetUINT32(TestKey, 1); },
        [&] { return a->SetUINT64(TestKey, 1); },
        [&] { return a->SetDouble(TestKey, 1); },
        [&] { return a->SetGUID(TestKey, GUID_NULL); },
        [&] { return a->SetString(TestKey, L"x"); },
        [&] { return a->SetBlob(TestKey, blob, 4); },
        [&] { return a->SetUnknown(TestKey, nullptr); },
        [&] { return a->LockStore(); },
        [&] { return a->UnlockStore(); },
        [&] { return a->GetCount(&u32); },
        [&] { return a->GetItemByIndex(0, &guid, &var); },
        [&] { return a->CopyAllItems(nullptr); },
    };
    ASSERT_EQ(30u, calls.size());
    for (std::size_t i = 0; i < calls.size(); ++i) {
      // The three IUnknown methods take slots 0 to 2 of the method table, so index 0, GetItem, is
      // slot 3.
      EXPECT_EQ(MF_E_NOT_INITIALIZED, calls[i]()) << "attribute method in slot " << i + 3;
    }
    // No output was touched.
    EXPECT_EQ(5u, u32);
    EXPECT_EQ(5u, u64);
    EXPECT_EQ(VT_EMPTY, var.vt);
    EXPECT_EQ(nullptr, allocated);
  }
  EXPECT_EQ(before, vireta_test::ObjectCount());
}

// The frame server's road to a source: class object, activation object, source.
HRESULT ActivateThroughTheFactory(ComPtr<IMFMediaSource>* source) {
  ComPtr<IClassFactory> factory;
  HRESULT hr = vireta::GetClassObject(VirtualCameraClsid, IID_PPV_ARGS(&factory));
  if (FAILED(hr)) return hr;
  ComPtr<IMFActivate> activation;
  hr = factory->CreateInstance(nullptr, IID_PPV_ARGS(&activation));
  if (FAILED(hr)) return hr;
  return activation->ActivateObject(IID_PPV_ARGS(source->ReleaseAndGetAddressOf()));
}

class ActivationRoadTest : public vireta_test::MediaFoundationTest {};

// Each allocation of ours on the road fails in turn: every one answers E_OUTOFMEMORY, throws
// nothing and leaves no object behind; past the last one the road succeeds.
TEST_F(ActivationRoadTest, EachFailedAllocationGivesOutOfMemoryAndLeavesNothing) {
  const unsigned long before = vireta_test::ObjectCount();
  unsigned long failures = 0;
  bool activated = false;
  for (unsigned long n = 1; n <= 50 && !activated; ++n) {
    ComPtr<IMFMediaSource> source;
    HRESULT hr = E_FAIL;
    bool failed = false;
    {
      vireta_test::FailingAllocation failing(n);
      hr = ActivateThroughTheFactory(&source);
      failed = failing.Failed();
    }
    if (failed) {
      failures++;
      EXPECT_EQ(E_OUTOFMEMORY, hr) << "allocation " << n;
      EXPECT_EQ(nullptr, source.Get());
    } else {
      EXPECT_EQ(S_OK, hr);
      ASSERT_TRUE(source);
      source->Shutdown();
      activated = true;
    }
    source.Reset();
    EXPECT_EQ(before, vireta_test::ObjectCount()) << "allocation " << n;
  }
  EXPECT_TRUE(activated);
  // At least the factory, the activation, the source, its stream and the stream's provider.
  EXPECT_GE(failures, 5u);
}

}  // namespace
