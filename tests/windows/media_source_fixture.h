/*
 * Gives the media source tests a common base and test doubles. The fixture starts COM and Media
 * Foundation around each test, and the helpers read event queues without blocking or make media
 * types and allocators. PlainBufferAllocator and RecordingProvider stand in for the two things a
 * source depends on, memory and picture content; their results can be set to failures, and they
 * note how they were called.
 */
#pragma once
// Shared pieces of the media source's Windows tests: Media Foundation start-up, event reading,
// a plain-memory sample allocator and a provider that records its calls.
#include <gtest/gtest.h>
#include <windows.h>
#include <mfapi.h>
#include <mferror.h>
#include <mfidl.h>

#include <cstdint>
#include <vector>

#include "media_source/frame_provider.h"
#include "media_source/media_types.h"
#include "platform/mf/mf.h"
#include "platform/wrl/wrl.h"

namespace vireta_test {

using Microsoft::WRL::ComPtr;

class MediaFoundationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_HRESULT_SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    ASSERT_HRESULT_SUCCEEDED(MFStartup(MF_VERSION, MFSTARTUP_NOSOCKET));
  }
  void TearDown() override {
    // Undone in reverse order of SetUp. Derived fixtures must release their Media Foundation
    // objects before calling this.
    MFShutdown();
    CoUninitialize();
  }
};

// Counts the WRL objects of the binary this header is compiled into; a separately loaded library
// keeps its own count.
inline unsigned long ObjectCount() {
  return Microsoft::WRL::Module<Microsoft::WRL::InProc>::GetModule().GetObjectCount();
}

// The types of the events queued so far, without waiting.
inline std::vector<MediaEventType> DrainEvents(IMFMediaEventGenerator* generator,
                                               std::vector<ComPtr<IMFMediaEvent>>* kept = nullptr) {
  std::vector<MediaEventType> types;
  for (;;) {
    ComPtr<IMFMediaEvent> event;
    // Any failure ends the loop, so an empty queue and a generator that is already shut down both
    // give an empty list.
    if (FAILED(generator->GetEvent(MF_EVENT_FLAG_NO_WAIT, &event))) break;
    MediaEventType type = MEUnknown;
    event->GetType(&type);
    types.push_back(type);
    // Appended without clearing first, so events from earlier calls stay in the list.
    if (kept != nullptr) kept->push_back(event);
  }
  return types;
}

inline ComPtr<IMFMediaType> Nv12Type(std::uint32_t width, std::uint32_t height) {
  ComPtr<IMFMediaType> type;
  EXPECT_HRESULT_SUCCEEDED(vireta::CreateNv12MediaType(width, height, &type));
  return type;
}

inline ComPtr<IUnknown> WineAllocator() {
  ComPtr<IUnknown> allocator;
  EXPECT_HRESULT_SUCCEEDED(MFCreateVideoSampleAllocatorEx(IID_PPV_ARGS(&allocator)));
  return allocator;
}

// Hands out samples with one plain memory buffer (no IMF2DBuffer2).
class PlainBufferAllocator final
    : public Microsoft::WRL::RuntimeClass<Microsoft::WRL::RuntimeClassFlags<Microsoft::WRL::ClassicCom>,
                                          IMFVideoSampleAllocator> {
 public:
  STDMETHODIMP SetDirectXManager(IUnknown*) override { return S_OK; }
  STDMETHODIMP UninitializeSampleAllocator() override { return S_OK; }
  // The media type is ignored: the buffer size comes from bufferBytes, whatever format is asked
  // for.
  STDMETHODIMP InitializeSampleAllocator(DWORD count, IMFMediaType*) override {
    initializeCalls++;
    lastCount = count;
    return initializeResult;
  }
  STDMETHODIMP AllocateSample(IMFSample** sample) override {
    // Checked first, so a configured failure leaves the caller's pointer untouched.
    if (FAILED(allocateResult)) return allocateResult;
    ComPtr<IMFSample> made;
    HRESULT hr = MFCreateSample(&made);
    if (FAILED(hr)) return hr;
    ComPtr<IMFMediaBuffer> buffer;
    hr = MFCreateMemoryBuffer(bufferBytes, &buffer);
    if (FAILED(hr)) return hr;
    hr = made->AddBuffer(buffer.Get());
    if (FAILED(hr)) return hr;
    *sample = made.Detach();
    return S_OK;
  }

  // One 1920 x 1080 NV12 picture, 3110400 bytes. A test can lower it to hand out buffers that are
  // too small.
  DWORD bufferBytes = 1920 * 1080 * 3 / 2;
  HRESULT initializeResult = S_OK;
  HRESULT allocateResult = S_OK;
  int initializeCalls = 0;
  DWORD lastCount = 0;
};

struct FillCall {
  std::int32_t pitch;
  std::uint32_t bufferLength;
  std::uint64_t frameIndex;
  std::uint32_t width;
  std::uint32_t height;
};

// Records each FillFrame and writes a marker byte; the calls outlive the provider.
class RecordingProvider : public vireta::IFrameProvider {
 public:
  RecordingProvider(std::vector<FillCall>* calls, HRESULT result = S_OK) : calls_(calls), result_(result) {}
  HRESULT FillFrame(std::uint8_t* data, std::int32_t pitch, std::uint32_t bufferLength, std::uint64_t frameIndex,
                    std::uint32_t width, std::uint32_t height) override {
    // Recorded before the result is considered, so failing calls are counted too.
    calls_->push_back({pitch, bufferLength, frameIndex, width, height});
    // Only the first byte is written, so data must hold at least one; a failing provider leaves
    // the buffer as it was.
    if (SUCCEEDED(result_)) data[0] = 0x5A;
    return result_;
  }

 private:
  // Borrowed from the test, which can still read the calls after the source has released the
  // provider.
  std::vector<FillCall>* calls_;
  HRESULT result_;
};

}  // namespace vireta_test
