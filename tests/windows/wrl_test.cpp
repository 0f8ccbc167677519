/*
 * Exercises the COM helpers in wrl.h through two small objects: Sample, a class with a chained and
 * a second interface, and ITestHandler, an interface implemented by callbacks. The tests follow
 * reference counts, the module's object count, QueryInterface results and forwarded Invoke calls.
 * The object count is shared by the module, so tests that use it compare with a value read at
 * their start, not with zero. A last test compares the declarations in mf.h with known identifiers
 * and one size.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <mfidl.h>

#include <string>

#include "platform/mf/mf.h"
#include "platform/wrl/wrl.h"

using Microsoft::WRL::Callback;
using Microsoft::WRL::ChainInterfaces;
using Microsoft::WRL::ClassicCom;
using Microsoft::WRL::ComPtr;
using Microsoft::WRL::Make;
using Microsoft::WRL::Module;
using Microsoft::WRL::InProc;
using Microsoft::WRL::RuntimeClass;
using Microsoft::WRL::RuntimeClassFlags;

namespace {

// A handler interface of the shape the receiver's browser callbacks have.
struct ITestHandler : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT code, const wchar_t* text) = 0;
};

}  // namespace

// This must stand at global scope, so the unnamed namespace is closed before it and opened again
// after it.
__CRT_UUID_DECL(ITestHandler, 0x1b0c4a1e, 0x7f3d, 0x4c55, 0x9a, 0x1d, 0x2e, 0x6b, 0x4f, 0x10, 0x22, 0x33)

namespace {

unsigned long ObjectCount() { return Module<InProc>::GetModule().GetObjectCount(); }

// AddRef followed by Release returns the count as it was before the call. The caller must already
// hold a reference; with none, the Release would drop the count to zero and end the object.
template <typename T>
ULONG RefCount(T* object) {
  object->AddRef();
  return object->Release();
}

// Two interface entries, the first a chain: the shape of the media source.
class Sample final : public RuntimeClass<RuntimeClassFlags<ClassicCom>,
                                         ChainInterfaces<IMFMediaStream2, IMFMediaStream, IMFMediaEventGenerator>,
                                         IMFSampleAllocatorControl> {
 public:
  // The flag belongs to the test and is written by the destructor, so it must outlive the last
  // reference.
  explicit Sample(bool* destroyed) : destroyed_(destroyed) {}
  ~Sample() override { *destroyed_ = true; }

  STDMETHODIMP GetEvent(DWORD, IMFMediaEvent**) override { return E_NOTIMPL; }
  STDMETHODIMP BeginGetEvent(IMFAsyncCallback*, IUnknown*) override { return E_NOTIMPL; }
  STDMETHODIMP EndGetEvent(IMFAsyncResult*, IMFMediaEvent**) override { return E_NOTIMPL; }
  STDMETHODIMP QueueEvent(MediaEventType, REFGUID, HRESULT, const PROPVARIANT*) override { return E_NOTIMPL; }
  STDMETHODIMP GetMediaSource(IMFMediaSource**) override { return E_NOTIMPL; }
  STDMETHODIMP GetStreamDescriptor(IMFStreamDescriptor**) override { return E_NOTIMPL; }
  STDMETHODIMP RequestSample(IUnknown*) override { return E_NOTIMPL; }
  STDMETHODIMP SetStreamState(MF_STREAM_STATE) override { return E_NOTIMPL; }
  STDMETHODIMP GetStreamState(MF_STREAM_STATE*) override { return S_FALSE; }
  // S_FALSE differs from the E_NOTIMPL of nearly all the other stubs, so a caller can tell that
  // the call arrived in this very method.
  STDMETHODIMP SetDefaultAllocator(DWORD, IUnknown*) override { return S_FALSE; }
  STDMETHODIMP GetAllocatorUsage(DWORD, DWORD*, MFSampleAllocatorUsage*) override { return E_NOTIMPL; }

 private:
  bool* destroyed_;
};

TEST(WrlTest, MakeOwnsTheInitialReferenceAndCountsTheObjectUntilDestruction) {
  const unsigned long before = ObjectCount();
  bool destroyed = false;
  {
    ComPtr<Sample> sample = Make<Sample>(&destroyed);
    ASSERT_TRUE(sample);
    EXPECT_EQ(1u, RefCount(sample.Get()));
    EXPECT_EQ(before + 1, ObjectCount());
    // Copying the pointer adds a reference but no object: the reference count goes to 2 while the
    // module count stays at before + 1.
    ComPtr<Sample> second = sample;
    EXPECT_EQ(2u, RefCount(sample.Get()));
    EXPECT_EQ(before + 1, ObjectCount());
  }
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(before, ObjectCount());
}

TEST(WrlTest, QueryInterfaceAnswersEveryListedAndChainedInterface) {
  bool destroyed = false;
  ComPtr<Sample> sample = Make<Sample>(&destroyed);
  IMFMediaStream2* main = sample.Get();
  // The chained interfaces share one vtable pointer, so four entries expect the address of `main`.
  // IMFSampleAllocatorControl is a second base at another address, which the cast computes.
  // IUnknown is reached through `main` because Sample inherits it twice and a direct cast would be
  // ambiguous.
  const struct {
    IID iid;
    void* expected;
  } cases[] = {
      {__uuidof(IUnknown), static_cast<IUnknown*>(main)},
      {__uuidof(IMFMediaStream2), main},
      {__uuidof(IMFMediaStream), main},
      {__uuidof(IMFMediaEventGenerator), main},
      {__uuidof(IMFSampleAllocatorControl), static_cast<IMFSampleAllocatorControl*>(sample.Get())},
  };
  for (const auto& c : cases) {
    void* out = nullptr;
    ASSERT_EQ(S_OK, sample->QueryInterface(c.iid, &out));
    EXPECT_EQ(c.expected, out);
    // One reference is held by `sample` and one by `out`; releasing `out` below brings the count
    // back to 1 for the next case.
    EXPECT_EQ(2u, RefCount(sample.Get()));
    static_cast<IUnknown*>(out)->Release();
  }
  // Starting from a non-null value proves that the failed query itself wrote null.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(E_NOINTERFACE, sample->QueryInterface(__uuidof(IMFMediaSource), &out));
  EXPECT_EQ(nullptr, out);
  EXPECT_EQ(E_POINTER, sample->QueryInterface(__uuidof(IUnknown), nullptr));
  EXPECT_EQ(1u, RefCount(sample.Get()));

  // The second entry's vtable reaches the same object.
  ComPtr<IMFSampleAllocatorControl> control;
  ASSERT_EQ(S_OK, sample.As(&control));
  EXPECT_EQ(S_FALSE, control->SetDefaultAllocator(0, nullptr));
  ComPtr<IMFMediaStream2> back;
  // Going back from the second interface must give the original address, so both entries answer
  // from one shared identity.
  ASSERT_EQ(S_OK, control.As(&back));
  EXPECT_EQ(main, back.Get());
}

TEST(WrlTest, CallbackForwardsInvokeAndKeepsTheCallableUntilTheLastRelease) {
  const unsigned long before = ObjectCount();
  std::wstring seen;
  HRESULT seenCode = S_OK;
  {
    // The lambda captures `seen` and `seenCode` by reference; both are declared outside the block
    // and so outlive the handler.
    ComPtr<ITestHandler> handler = Callback<ITestHandler>([&](HRESULT code, const wchar_t* text) -> HRESULT {
      seenCode = code;
      seen = text;
      return S_FALSE;
    });
    ASSERT_TRUE(handler);
    EXPECT_EQ(1u, RefCount(handler.Get()));
    EXPECT_EQ(before + 1, ObjectCount());
    EXPECT_EQ(S_FALSE, handler->Invoke(E_FAIL, L"ready"));
    EXPECT_EQ(E_FAIL, seenCode);
    EXPECT_EQ(L"ready", seen);
    ComPtr<IUnknown> unknown;
    EXPECT_EQ(S_OK, handler.As(&unknown));
  }
  EXPECT_EQ(before, ObjectCount());
}

class Receiver {
 public:
  HRESULT OnDone(HRESULT code, const wchar_t*) {
    calls++;
    return code;
  }
  int calls = 0;
};

TEST(WrlTest, CallbackWithObjectAndMemberCallsTheMember) {
  // Declared before the handler, so it is destroyed after it and the stored pointer stays valid.
  Receiver receiver;
  ComPtr<ITestHandler> handler = Callback<ITestHandler>(&receiver, &Receiver::OnDone);
  ASSERT_TRUE(handler);
  EXPECT_EQ(E_ABORT, handler->Invoke(E_ABORT, L""));
  EXPECT_EQ(1, receiver.calls);
}

// Our own declarations carry the platform's identifiers and layout.
TEST(PlatformMfTest, DeclarationsMatchThePlatform) {
  // A 16-byte GUID and two 32-bit numbers make 24 bytes.
  EXPECT_EQ(24u, sizeof(SENSORPROFILEID));
  // Spelled out here so that the check doesn't compare the declaration with itself.
  const GUID stream2 = {0xc5bc37d6, 0x75c7, 0x46a1, {0xa1, 0x32, 0x81, 0xb5, 0xf7, 0x23, 0xc2, 0x0f}};
  EXPECT_TRUE(IsEqualGUID(stream2, __uuidof(IMFMediaStream2)));
  const GUID ksControl = {0x28f54685, 0x06fd, 0x11d2, {0xb2, 0x7a, 0x00, 0xa0, 0xc9, 0x22, 0x31, 0x96}};
  EXPECT_TRUE(IsEqualGUID(ksControl, __uuidof(IKsControl)));
  EXPECT_TRUE(IsEqualGUID(IID_IKsControl, __uuidof(IKsControl)));
  EXPECT_TRUE(IsEqualGUID(IID_IMFVirtualCamera, __uuidof(IMFVirtualCamera)));
}

}  // namespace
