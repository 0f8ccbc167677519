/*
 * Sends the moving test picture through a SharedFrameWriter, reusing one buffer because
 * FillPublisherFrame overwrites every byte.
 */
#include "tool/test_pattern_publisher.h"

#include <iostream>
#include <vector>

#include "frame_buffer/shared_frame_writer.h"
#include "tool/publisher_pattern.h"

HRESULT PublishTestFrames() {
  SharedFrameWriter writer;
  HRESULT hr = writer.Open();
  if (FAILED(hr)) {
    writer.Close();
    return hr;
  }
  std::vector<std::uint8_t> frame(PublisherFrameBytes, 0);

  std::wcout << L"Publishing shared NV12 frames for 10 seconds...\n";
  for (std::uint32_t k = 0; k < PublisherFrameCount; ++k) {
    FillPublisherFrame(frame.data(), k);
    hr = writer.Publish(frame.data(), PublisherFrameBytes, PublisherWidth, PublisherHeight);
    if (FAILED(hr)) {
      writer.Close();
      return hr;
    }
    // 300 waits of 33 ms come to 9.9 seconds; the time spent drawing and publishing is added to
    // that.
    Sleep(33);
  }
  std::wcout << L"Shared frame publishing completed.\n";
  writer.Close();
  return S_OK;
}
