#pragma once
#include <windows.h>

#include <cstdint>

// The writing side of the shared frame buffer: creates or opens the file, forces its
// length, maps it read-write, resets an invalid header and publishes NV12 frames.
// Used by one thread at a time; only one process should publish at a time.
class SharedFrameWriter {
 public:
  SharedFrameWriter() = default;
  ~SharedFrameWriter() { Close(); }
  SharedFrameWriter(const SharedFrameWriter&) = delete;
  SharedFrameWriter& operator=(const SharedFrameWriter&) = delete;

  HRESULT Open();
  HRESULT Publish(const std::uint8_t* data, std::uint32_t bytes, std::uint32_t width, std::uint32_t height);
  void Close();

 private:
  HANDLE file = INVALID_HANDLE_VALUE;
  HANDLE mapping = nullptr;
  std::uint8_t* view = nullptr;
};
