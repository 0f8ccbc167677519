#pragma once
#include <mfidl.h>
#include <wrl/client.h>

#include <cstdint>
#include <string>
#include <vector>

#include "sim/frameserver/frame_server_options.h"
#include "sim/frameserver/y4m_writer.h"

// What the camera frame server does to the media source, in order: create, activate, select
// stream 0, hand over an allocator, start, pull samples at 30 per second, stop, shut down.
// Each failing step sets `failedStep` and returns its HRESULT.
class FrameServer {
 public:
  explicit FrameServer(const FrameServerOptions& options) : options_(options) {}

  HRESULT Run();

  const wchar_t* failedStep = L"";
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t received = 0;
  std::uint32_t differing = 0;

 private:
  HRESULT Fail(const wchar_t* step, HRESULT hr) {
    failedStep = step;
    return hr;
  }
  HRESULT Activate();
  HRESULT ChooseMediaType();
  HRESULT GiveAllocator();
  HRESULT StartSource();
  HRESULT PullSamples();
  HRESULT TakeSample();
  HRESULT StopSource();

  FrameServerOptions options_;
  Microsoft::WRL::ComPtr<IMFActivate> activate_;
  Microsoft::WRL::ComPtr<IMFMediaSource> source_;
  Microsoft::WRL::ComPtr<IMFPresentationDescriptor> descriptor_;
  Microsoft::WRL::ComPtr<IMFMediaType> type_;
  Microsoft::WRL::ComPtr<IMFMediaStream> stream_;
  Microsoft::WRL::ComPtr<IMFVideoSampleAllocatorEx> allocator_;
  Y4mWriter y4m_;
  std::vector<std::uint8_t> previous_;
  std::vector<std::uint8_t> picture_;
};
