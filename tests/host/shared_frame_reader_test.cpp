#include <gtest/gtest.h>

#include <vector>

#include "frame_buffer/shared_frame_protocol.h"
#include "media_source/nv12_scaler.h"
#include "media_source/shared_frame_reader.h"

namespace {

constexpr std::uint8_t Sentinel = 0xEE;
std::uint64_t g_now = 500000;
std::uint64_t TestTick() { return g_now; }

// Holds the full file image with the header at its start. It is reset on construction, so a read
// before the first Publish finds no frame.
struct SharedFile {
  std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(SharedFrameFileBytes);
  SharedFile() { ResetSharedFrameBuffer(bytes.data()); }
  SharedFrameHeader& header() { return *reinterpret_cast<SharedFrameHeader*>(bytes.data()); }
  void Publish(const std::vector<std::uint8_t>& frame, std::uint32_t width, std::uint32_t height) {
    PublishSharedFrame(bytes.data(), frame.data(), static_cast<std::uint32_t>(frame.size()), width, height,
                       &TestTick);
  }
};

std::vector<std::uint8_t> Gradient(std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> frame(std::size_t{width} * height * 3 / 2);
  // The value rises by 1 or 2 per byte, so neighbours differ and a copy shifted by one byte cannot
  // match.
  for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<std::uint8_t>(i * 13 / 7);
  return frame;
}

struct Destination {
  std::int32_t pitch;
  std::uint32_t width, height;
  std::vector<std::uint8_t> bytes;
  SharedFrameReadState readState;
  Destination(std::uint32_t w, std::uint32_t h, std::int32_t p = 0)
      : pitch(p ? p : static_cast<std::int32_t>(w)), width(w), height(h),
        bytes(std::size_t(pitch > 0 ? pitch : w) * h * 3 / 2, Sentinel) {}
  bool Read(SharedFile& file, std::int64_t lengthDelta = 0, std::int32_t pitchOverride = 0) {
    const std::int32_t p = pitchOverride ? pitchOverride : pitch;
    return vireta::ReadSharedFrameInto(file.bytes.data(), &TestTick, readState, bytes.data(), p,
                                       static_cast<std::uint32_t>(std::int64_t(bytes.size()) + lengthDelta), width,
                                       height);
  }
  bool Untouched() const {
    for (std::uint8_t b : bytes) {
      if (b != Sentinel) return false;
    }
    return true;
  }
};

class SharedFrameReader : public ::testing::Test {
 protected:
  void SetUp() override { g_now = 500000; }
  SharedFile file;
  std::vector<std::uint8_t> frame = Gradient(1280, 720);
  SharedFrameReadState readState;
};

TEST_F(SharedFrameReader, FreshFrameArrivesByteForByteAndScaled) {
  file.Publish(frame, 1280, 720);
  Destination same(1280, 720);
  ASSERT_TRUE(same.Read(file));
  EXPECT_EQ(frame, same.bytes);

  Destination larger(1920, 1080, 2048);
  ASSERT_TRUE(larger.Read(file));
  // The expected buffer starts with the marker too, so the 128 padding bytes of each row are
  // compared as well. The scaler itself makes the expected picture; what is tested is that the
  // reader passes it the right sizes and pitches.
  std::vector<std::uint8_t> want(larger.bytes.size(), Sentinel);
  vireta::CopyNv12Nearest(frame.data(), 1280, 720, want.data(), 2048, 1920, 1080);
  EXPECT_EQ(want, larger.bytes);
}

TEST_F(SharedFrameReader, StampOlderThan2000MsOrMissingIsRefused) {
  Destination destination(1280, 720);
  EXPECT_FALSE(destination.Read(file)) << "a reset file has stamp 0";
  file.Publish(frame, 1280, 720);
  g_now += 2000;
  EXPECT_TRUE(destination.Read(file));
  // The successful read overwrote the marker, which must be restored before Untouched can mean
  // anything.
  destination.bytes.assign(destination.bytes.size(), Sentinel);
  g_now += 1;
  EXPECT_FALSE(destination.Read(file));
  EXPECT_TRUE(destination.Untouched());
  // The clock now stands at 499999, 1 ms before the stamp of 500000.
  g_now -= 2002;  // a stamp in the future
  EXPECT_FALSE(destination.Read(file));
}

TEST_F(SharedFrameReader, DestinationChecksRefuseWithoutCopying) {
  file.Publish(frame, 1280, 720);
  struct Case {
    const char* name;
    std::uint32_t width, height;
    std::int32_t pitch;
    std::int64_t lengthDelta;
  };
  const Case cases[] = {
      {"one byte short", 1280, 720, 1280, -1},
      {"one byte short at 1080p, pitch 2048", 1920, 1080, 2048, -1},
      {"negative pitch", 1280, 720, -1280, 0},
      {"pitch below width", 1920, 1080, 1919, 0},
      {"1280x1080", 1280, 1080, 1280, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Destination destination(c.width, c.height, c.pitch > 0 ? c.pitch : 0);
    EXPECT_FALSE(destination.Read(file, c.lengthDelta, c.pitch));
    EXPECT_TRUE(destination.Untouched());
  }
  EXPECT_FALSE(
      vireta::ReadSharedFrameInto(file.bytes.data(), &TestTick, readState, nullptr, 1280, 1382400, 1280, 720));
}

TEST_F(SharedFrameReader, ActiveSlotBeyondOneIsRefused) {
  file.Publish(frame, 1280, 720);
  file.header().activeSlot = 5;
  Destination destination(1280, 720);
  EXPECT_FALSE(destination.Read(file));
  EXPECT_TRUE(destination.Untouched());
}

TEST_F(SharedFrameReader, PublishInProgressIsRefused) {
  file.Publish(frame, 1280, 720);
  // One more than the value a finished publish leaves is how a half-written frame looks to the
  // reader.
  file.header().sequence += 1;
  Destination destination(1280, 720);
  EXPECT_FALSE(destination.Read(file));
  EXPECT_TRUE(destination.Untouched());
}

}  // namespace
