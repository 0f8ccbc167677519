#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "frame_buffer/shared_frame_protocol.h"

#if defined(__SANITIZE_THREAD__)
// The slot copy races with the writer by design (a sequence lock): the counter check, not a
// lock, discards an overlapped copy. Hide just the reader's payload copy from the detector.
extern "C" void AnnotateIgnoreReadsBegin(const char* file, int line);
// Begin and End act on the calling thread and must be paired, or later reads by that thread would
// stay hidden from the detector as well.
extern "C" void AnnotateIgnoreReadsEnd(const char* file, int line);
#define IGNORE_PAYLOAD_READS_BEGIN() AnnotateIgnoreReadsBegin(__FILE__, __LINE__)
#define IGNORE_PAYLOAD_READS_END() AnnotateIgnoreReadsEnd(__FILE__, __LINE__)
#else
// Without the thread sanitizer there is no such runtime to link against, so the markers expand to
// nothing.
#define IGNORE_PAYLOAD_READS_BEGIN()
#define IGNORE_PAYLOAD_READS_END()
#endif

namespace {

// The clock, in milliseconds, that stands still unless a test sets it. Tests share it, so one that
// changes it must put 100000 back.
std::uint64_t g_now = 100000;
std::uint64_t TestTick() { return g_now; }

// Filled with 0xEE rather than zero, so that a byte which the reset forgets to clear shows up in
// the test.
struct MappedFile {
  std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(SharedFrameFileBytes, 0xEE);
  std::uint8_t* view() { return bytes.data(); }
  SharedFrameHeader& header() { return *reinterpret_cast<SharedFrameHeader*>(bytes.data()); }
  // The slots follow the 64-byte header back to back: slot 0 starts at byte 64, slot 1 at 64 +
  // SharedFrameSlotBytes.
  std::uint8_t* slot(int index) { return view() + 64 + index * SharedFrameSlotBytes; }
};

// One value in both planes, so a single byte tells which frame a slot holds.
std::vector<std::uint8_t> Frame(std::uint32_t width, std::uint32_t height, std::uint8_t value) {
  return std::vector<std::uint8_t>(Nv12FrameBytes(width, height), value);
}

void Publish(MappedFile& file, const std::vector<std::uint8_t>& frame, std::uint32_t width, std::uint32_t height) {
  PublishSharedFrame(file.view(), frame.data(), static_cast<std::uint32_t>(frame.size()), width, height, &TestTick);
}

// Notes what the reader passes to its callback without copying the picture. The count shows
// whether, and how often, a read got as far as the copy.
struct CopyRecorder {
  int calls = 0;
  std::uint32_t width = 0, height = 0;
  const std::uint8_t* frame = nullptr;
  static void Copy(void* context, const std::uint8_t* frame, std::uint32_t width, std::uint32_t height) {
    auto* self = static_cast<CopyRecorder*>(context);
    ++self->calls;
    self->frame = frame;
    self->width = width;
    self->height = height;
  }
  // The result points at this object, so the recorder must outlive the read that uses it.
  SharedFrameCopy Sink() { return {&CopyRecorder::Copy, this}; }
};

MappedFile ResetFile() {
  MappedFile file;
  ResetSharedFrameBuffer(file.view());
  return file;
}

TEST(SharedFrameProtocol, ResetDescribesAnEmpty720pFrame) {
  MappedFile file = ResetFile();
  const SharedFrameHeader& h = file.header();
  EXPECT_EQ(0, std::memcmp(file.view(), "VRTA", 4));
  EXPECT_EQ(2u, h.version);
  EXPECT_EQ(1280u, h.width);
  EXPECT_EQ(720u, h.height);
  EXPECT_EQ(1280u, h.stride);
  EXPECT_EQ(1382400u, h.frameBytes);
  EXPECT_EQ(0u, h.sequence);
  EXPECT_EQ(0u, h.activeSlot);
  EXPECT_EQ(0u, h.padding);
  EXPECT_EQ(0u, h.timestampMs);
  for (std::uint8_t b : h.reserved) EXPECT_EQ(0, b);
  for (std::size_t i = 64; i < file.bytes.size(); ++i) ASSERT_EQ(0, file.bytes[i]) << i;
  EXPECT_TRUE(IsSharedFrameHeaderValid(file.view()));

  CopyRecorder recorder;
  SharedFrameReadState state;
  EXPECT_FALSE(ReadSharedFrame(file.view(), &TestTick, recorder.Sink(), state));
  EXPECT_EQ(0, recorder.calls);
}

TEST(SharedFrameProtocol, PublishesAlternateSlotsAndCountTwoPerFrame) {
  MappedFile file = ResetFile();
  const auto first = Frame(1920, 1080, 0x11);
  Publish(file, first, 1920, 1080);
  EXPECT_EQ(1u, file.header().activeSlot);
  EXPECT_EQ(2u, file.header().sequence);
  EXPECT_EQ(g_now, file.header().timestampMs);
  EXPECT_EQ(0, std::memcmp(file.slot(1), first.data(), first.size()));
  EXPECT_EQ(0, file.slot(0)[0]);

  const auto second = Frame(1920, 1080, 0x22);
  Publish(file, second, 1920, 1080);
  EXPECT_EQ(0u, file.header().activeSlot);
  EXPECT_EQ(4u, file.header().sequence);
  EXPECT_EQ(0, std::memcmp(file.slot(0), second.data(), second.size()));
  EXPECT_EQ(0x11, file.slot(1)[0]);

  CopyRecorder recorder;
  SharedFrameReadState state;
  ASSERT_TRUE(ReadSharedFrame(file.view(), &TestTick, recorder.Sink(), state));
  EXPECT_EQ(file.slot(0), recorder.frame);
  EXPECT_EQ(1920u, recorder.width);
  EXPECT_EQ(1080u, recorder.height);
}

// A reader run between any two stores of a publish or a reset. Every picture in a slot is
// filled with one byte that names its size (see PictureSize), so a copy it accepts must be one
// value throughout and of the size that value names: a 1280x720 cut of a 1920x1080 picture
// or a half-reset slot fails. It also records the counter at each step.
struct StepReader {
  SharedFrameHeader* header = nullptr;
  bool checkMagicAndStamp = true;  // false: a reader that passed both before the steps began
  SharedFrameReadState state;
  std::vector<std::uint8_t> copy = std::vector<std::uint8_t>(SharedFrameSlotBytes);
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint64_t> sequences;
  int accepted = 0;
  int wrong = 0;

  static constexpr std::uint8_t Value1080p = 0x10;
  static constexpr std::uint8_t Value720p = 0x72;  // 0 too: the empty frame of a reset
  static bool PictureSize(std::uint8_t value, std::uint32_t width, std::uint32_t height) {
    return value == Value1080p ? width == 1920 && height == 1080 : width == 1280 && height == 720;
  }

  static void Copy(void* context, const std::uint8_t* frame, std::uint32_t width, std::uint32_t height) {
    auto* self = static_cast<StepReader*>(context);
    std::memcpy(self->copy.data(), frame, Nv12FrameBytes(width, height));
    self->width = width;
    self->height = height;
  }
  static void AfterStep(void* context) {
    auto* self = static_cast<StepReader*>(context);
    self->sequences.push_back(self->header->sequence);
    const std::uint8_t* view = reinterpret_cast<const std::uint8_t*>(self->header);
    const SharedFrameCopy sink{&StepReader::Copy, self};
    const bool read = self->checkMagicAndStamp ? ReadSharedFrame(view, &TestTick, sink, self->state)
                                               : ReadConsistentSharedFrame(view, sink, self->state);
    if (!read) return;
    ++self->accepted;
    const std::size_t bytes = Nv12FrameBytes(self->width, self->height);
    const bool whole = std::memcmp(self->copy.data(), self->copy.data() + 1, bytes - 1) == 0;
    if (!whole || !PictureSize(self->copy[0], self->width, self->height)) ++self->wrong;
  }
  SharedFrameStepHook Hook() { return {&StepReader::AfterStep, this}; }
};

// A writer that died right after its size fields: the counter odd over the new sizes, the
// active slot still that of the older picture.
void DieAfterSizeFields(SharedFrameHeader& h, std::uint64_t sequence, std::uint32_t width, std::uint32_t height) {
  h.sequence = sequence;
  h.width = width;
  h.height = height;
  h.stride = width;
  h.frameBytes = Nv12FrameBytes(width, height);
}

TEST(SharedFrameProtocol, PublishShowsAnEvenCounterOnlyOverAWholePicture) {
  struct Case {
    const char* name;
    std::uint64_t deadWriterSequence;  // 0: the last publish completed (counter 2)
    std::uint64_t whileWriting;
    std::uint64_t atTheEnd;
  } cases[] = {
      {"even counter", 0, 3, 4},
      // Straight to the next odd value: never even over the dead writer's size fields.
      {"odd counter of a dead writer", 7, 9, 10},
  };
  for (const Case& c : cases) {
    MappedFile file = ResetFile();
    Publish(file, Frame(1920, 1080, StepReader::Value1080p), 1920, 1080);  // slot 1
    if (c.deadWriterSequence != 0) DieAfterSizeFields(file.header(), c.deadWriterSequence, 1280, 720);

    StepReader reader;
    reader.header = &file.header();
    const auto frame = Frame(1280, 720, StepReader::Value720p);
    PublishSharedFrameForTesting(file.view(), frame.data(), static_cast<std::uint32_t>(frame.size()), 1280, 720,
                                 &TestTick, reader.Hook());

    ASSERT_FALSE(reader.sequences.empty()) << c.name;
    std::vector<std::uint64_t> expected(reader.sequences.size(), c.whileWriting);
    expected.back() = c.atTheEnd;
    EXPECT_EQ(expected, reader.sequences) << c.name;
    EXPECT_EQ(0, reader.wrong) << c.name;
    EXPECT_EQ(1, reader.accepted) << c.name;  // the new picture, once the publish ended
    EXPECT_EQ(1280u, reader.width) << c.name;
  }
}

TEST(SharedFrameProtocol, ResetShowsAnEvenCounterOnlyOverTheWholeResetFile) {
  struct Case {
    const char* name;
    void (*prepare)(MappedFile&);
    std::uint64_t whileResetting;
  } cases[] = {
      {"new file", [](MappedFile& f) { std::fill(f.bytes.begin(), f.bytes.end(), 0); }, 1},
      {"torn by a dead writer",
       [](MappedFile& f) {
         Publish(f, Frame(1920, 1080, StepReader::Value1080p), 1920, 1080);
         DieAfterSizeFields(f.header(), 3, 1280, 1080);
       },
       5},
      {"stride of another program",
       [](MappedFile& f) {
         Publish(f, Frame(1920, 1080, StepReader::Value1080p), 1920, 1080);
         f.header().stride = 2048;
       },
       3},
  };
  for (const Case& c : cases) {
    MappedFile file = ResetFile();
    c.prepare(file);
    ASSERT_FALSE(IsSharedFrameHeaderValid(file.view())) << c.name;

    StepReader reader;
    reader.header = &file.header();
    reader.checkMagicAndStamp = false;  // the reset zeroes the stamp; the counter must hold alone
    ResetSharedFrameBufferForTesting(file.view(), reader.Hook());

    ASSERT_FALSE(reader.sequences.empty()) << c.name;
    std::vector<std::uint64_t> expected(reader.sequences.size(), c.whileResetting);
    expected.back() = 0;
    EXPECT_EQ(expected, reader.sequences) << c.name;
    EXPECT_EQ(0, reader.wrong) << c.name;
    EXPECT_LE(reader.accepted, 1) << c.name;  // at most the empty frame, at the end
  }
}

TEST(SharedFrameProtocol, SmallerFrameLeavesTheRestOfTheSlot) {
  MappedFile file = ResetFile();
  Publish(file, Frame(1920, 1080, 0xAA), 1920, 1080);  // slot 1
  Publish(file, Frame(1920, 1080, 0xBB), 1920, 1080);  // slot 0
  Publish(file, Frame(1280, 720, 0xCC), 1280, 720);    // slot 1 again
  EXPECT_EQ(1280u, file.header().width);
  EXPECT_EQ(720u, file.header().height);
  EXPECT_EQ(1382400u, file.header().frameBytes);
  // 1280 * 720 * 3 / 2 = 1382400 bytes are written, so index 1382399 is the last new byte and the
  // next one still belongs to the older, larger frame.
  EXPECT_EQ(0xCC, file.slot(1)[1382399]);
  EXPECT_EQ(0xAA, file.slot(1)[1382400]);
  EXPECT_EQ(0xAA, file.slot(1)[SharedFrameSlotBytes - 1]);
}

TEST(SharedFrameProtocol, PublishNeverTouchesPaddingOrReserved) {
  MappedFile file = ResetFile();
  file.header().padding = 0x12345678;
  file.header().reserved[15] = 0x9A;
  Publish(file, Frame(1280, 720, 3), 1280, 720);
  EXPECT_EQ(0x12345678u, file.header().padding);
  EXPECT_EQ(0x9A, file.header().reserved[15]);
}

TEST(SharedFrameProtocol, FreshnessOfTheStamp) {
  struct Case {
    std::int64_t stamp;
    std::uint64_t now;
    bool fresh;
  } cases[] = {
      {98000, 100000, true},    // exactly 2000 ms old
      {97999, 100000, false},   // 2001 ms old
      {100000, 100000, true},
      {100001, 100000, false},  // in the future
      {0, 100000, false},
      {-5, 100000, false},
  };
  for (const Case& c : cases) {
    MappedFile file = ResetFile();
    Publish(file, Frame(1280, 720, 1), 1280, 720);
    file.header().timestampMs = static_cast<std::uint64_t>(c.stamp);
    g_now = c.now;
    CopyRecorder recorder;
    SharedFrameReadState state;
    EXPECT_EQ(c.fresh, IsSharedFrameFresh(file.view(), &TestTick)) << c.stamp;
    EXPECT_EQ(c.fresh, ReadSharedFrame(file.view(), &TestTick, recorder.Sink(), state)) << c.stamp;
    EXPECT_EQ(c.fresh ? 1 : 0, recorder.calls);
  }
  g_now = 100000;
}

TEST(SharedFrameProtocol, ReadRejectsBrokenHeaders) {
  struct Case {
    const char* name;
    void (*breakIt)(SharedFrameHeader&);
    bool headerValid;
  } cases[] = {
      {"magic", [](SharedFrameHeader& h) { h.magic = 0x41545257; }, false},
      {"version", [](SharedFrameHeader& h) { h.version = 3; }, false},
      {"mixed size", [](SharedFrameHeader& h) { h.height = 1080; }, false},
      {"odd size", [](SharedFrameHeader& h) { h.width = 640; h.height = 480; h.stride = 640; h.frameBytes = 460800; }, false},
      {"stride", [](SharedFrameHeader& h) { h.stride = 2048; }, false},
      {"frame bytes", [](SharedFrameHeader& h) { h.frameBytes = 1382401; }, false},
      {"odd counter", [](SharedFrameHeader& h) { h.sequence = 5; }, true},
      {"slot 2", [](SharedFrameHeader& h) { h.activeSlot = 2; }, true},
  };
  for (const Case& c : cases) {
    MappedFile file = ResetFile();
    Publish(file, Frame(1280, 720, 1), 1280, 720);
    c.breakIt(file.header());
    EXPECT_EQ(c.headerValid, IsSharedFrameHeaderValid(file.view())) << c.name;
    CopyRecorder recorder;
    SharedFrameReadState state;
    EXPECT_FALSE(ReadSharedFrame(file.view(), &TestTick, recorder.Sink(), state)) << c.name;
    EXPECT_EQ(0, recorder.calls) << c.name;
  }
}

TEST(SharedFrameProtocol, CounterMovingAcrossTheCopyFailsEachOfThreeAttempts) {
  MappedFile file = ResetFile();
  Publish(file, Frame(1280, 720, 1), 1280, 720);
  struct Bumper {
    SharedFrameHeader* header;
    int calls = 0;
    static void Copy(void* context, const std::uint8_t*, std::uint32_t, std::uint32_t) {
      auto* self = static_cast<Bumper*>(context);
      ++self->calls;
      self->header->sequence += 2;  // a whole publish happened meanwhile
    }
  } bumper{&file.header()};
  SharedFrameReadState state;
  EXPECT_FALSE(ReadConsistentSharedFrame(file.view(), {&Bumper::Copy, &bumper}, state));
  EXPECT_EQ(3, bumper.calls);
}

// The reader's clock for the wait tests: each look moves it 100 us on, and a test may act
// at a chosen look, as a writer would meanwhile.
struct StepClock {
  static inline std::uint64_t now = 0;
  static inline int looks = 0;
  static inline int actAtLook = 0;
  static inline void (*action)() = nullptr;
  static std::uint64_t Look() {
    ++looks;
    now += 100000;
    if (looks == actAtLook && action != nullptr) action();
    return now;
  }
  static SharedFrameReadState Reader() {
    now = 0;
    looks = 0;
    actAtLook = 0;
    action = nullptr;
    SharedFrameReadState state;
    state.clock = &StepClock::Look;
    return state;
  }
};

SharedFrameHeader* g_endingHeader = nullptr;
void EndPublishInProgress() { std::atomic_ref<std::uint64_t>(g_endingHeader->sequence).fetch_add(1); }

TEST(SharedFrameProtocol, PublishEndingWithinTheWaitIsRead) {
  MappedFile file = ResetFile();
  Publish(file, Frame(1280, 720, 1), 1280, 720);
  file.header().sequence += 1;  // a writer is inside a publish
  SharedFrameReadState state = StepClock::Reader();
  g_endingHeader = &file.header();
  StepClock::actAtLook = 5;  // 400 us into the wait
  StepClock::action = &EndPublishInProgress;
  CopyRecorder recorder;
  EXPECT_TRUE(ReadSharedFrame(file.view(), &TestTick, recorder.Sink(), state));
  EXPECT_EQ(1, recorder.calls);
  EXPECT_EQ(5, StepClock::looks);
}

TEST(SharedFrameProtocol, CounterLeftOddIsWaitedOutOnlyOnce) {
  MappedFile file = ResetFile();
  Publish(file, Frame(1280, 720, 1), 1280, 720);
  file.header().sequence = 5;  // its writer died mid-publish
  SharedFrameReadState state = StepClock::Reader();
  CopyRecorder recorder;

  // The first read waits the whole bound, and not a look longer.
  EXPECT_FALSE(ReadSharedFrame(file.view(), &TestTick, recorder.Sink(), state));
  EXPECT_GE(StepClock::now, SharedFramePublishWaitNs);
  EXPECT_LE(StepClock::now, SharedFramePublishWaitNs + 100000);
  EXPECT_LE(SharedFramePublishWaitNs, 1000000u);  // no longer than a publish can last

  // Every later read that finds the same value gives up at once.
  const int looksAfterTheWait = StepClock::looks;
  for (int request = 0; request < 3; ++request) {
    EXPECT_FALSE(ReadSharedFrame(file.view(), &TestTick, recorder.Sink(), state));
  }
  EXPECT_EQ(looksAfterTheWait, StepClock::looks);
  EXPECT_EQ(0, recorder.calls);

  // A new publish in progress is another value: waited for again, and read once it ends.
  file.header().sequence = 7;
  g_endingHeader = &file.header();
  StepClock::actAtLook = StepClock::looks + 3;
  StepClock::action = &EndPublishInProgress;
  EXPECT_TRUE(ReadSharedFrame(file.view(), &TestTick, recorder.Sink(), state));
  EXPECT_EQ(1, recorder.calls);
}

// Every byte of frame n is n: a reader that accepts a copy must see one value throughout.
TEST(SharedFrameProtocol, ConcurrentReadersNeverAcceptATornFrame) {
  MappedFile file = ResetFile();
  std::atomic<bool> done{false};
  std::atomic<int> accepted{0};
  std::atomic<int> torn{0};

  std::thread writer([&] {
    std::vector<std::uint8_t> frame(Nv12FrameBytes(1280, 720));
    for (int n = 1; n <= 200; ++n) {
      std::memset(frame.data(), n & 0xFF, frame.size());
      Publish(file, frame, 1280, 720);
    }
    done = true;
  });

  struct Checker {
    std::vector<std::uint8_t> copy = std::vector<std::uint8_t>(Nv12FrameBytes(1280, 720));
    static void Copy(void* context, const std::uint8_t* frame, std::uint32_t width, std::uint32_t height) {
      auto* self = static_cast<Checker*>(context);
      IGNORE_PAYLOAD_READS_BEGIN();
      std::memcpy(self->copy.data(), frame, Nv12FrameBytes(width, height));
      IGNORE_PAYLOAD_READS_END();
    }
  };
  std::vector<std::thread> readers;
  for (int r = 0; r < 3; ++r) {
    readers.emplace_back([&] {
      Checker checker;
      SharedFrameReadState state;
      while (!done) {
        if (!ReadSharedFrame(file.view(), &TestTick, {&Checker::Copy, &checker}, state)) continue;
        ++accepted;
        // All bytes equal exactly when the copy equals itself shifted by one.
        if (std::memcmp(checker.copy.data(), checker.copy.data() + 1, checker.copy.size() - 1) != 0) ++torn;
      }
    });
  }
  writer.join();
  for (auto& t : readers) t.join();
  EXPECT_EQ(0, torn.load());
  EXPECT_GT(accepted.load(), 0);
}

}  // namespace
