#include "frame_buffer/shared_frame_protocol.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

SharedFrameHeader& HeaderOf(std::uint8_t* view) { return *reinterpret_cast<SharedFrameHeader*>(view); }

// Readers never write, but atomic_ref needs a non-const object; loads leave it untouched.
SharedFrameHeader& HeaderOf(const std::uint8_t* view) {
  return HeaderOf(const_cast<std::uint8_t*>(view));
}

std::uint8_t* SlotOf(std::uint8_t* view, std::uint32_t slot) {
  return view + SharedFrameHeaderBytes + static_cast<std::size_t>(slot) * SharedFrameSlotBytes;
}

template <typename T>
std::atomic_ref<T> Atomic(T& field) {
  return std::atomic_ref<T>(field);
}

bool HasValidSizeFields(std::uint32_t width, std::uint32_t height, std::uint32_t stride,
                        std::uint32_t frameBytes) {
  return IsSharedFrameSize(width, height) && stride == width && frameBytes == Nv12FrameBytes(width, height) &&
         frameBytes <= SharedFrameSlotBytes;
}

// A reader that meets a publish in progress waits for it instead of spending its three
// attempts within microseconds, which would show the test pattern for a frame whenever a
// read and a publish collide. One budget per read; none for the value a wait gave up on.
class PublishWait {
 public:
  explicit PublishWait(SharedFrameReadState& state) : state_(state) {}

  // The counter once it is even, or the odd value it still holds when the wait is over.
  std::uint64_t Await(std::atomic_ref<std::uint64_t> sequence, std::uint64_t value) {
    if (!(value & 1u) || value == state_.abandonedSequence) {
      return value;
    }
    if (!started_) {
      deadline_ = state_.clock() + SharedFramePublishWaitNs;
      started_ = true;
    }
    while ((value & 1u) && state_.clock() < deadline_) {
      std::this_thread::yield();
      value = sequence.load();
    }
    if (value & 1u) {
      state_.abandonedSequence = value;
    }
    return value;
  }

 private:
  SharedFrameReadState& state_;
  std::uint64_t deadline_ = 0;
  bool started_ = false;
};

// Writers take turns, so a counter that a writer finds odd was left by one that died: the
// next odd value goes straight over it, with no even value between over what it wrote.
std::uint64_t StepToNextOdd(std::uint64_t sequence) { return (sequence & 1u) ? 2 : 1; }

// The steps of a reset and of a publish, with a call after each store: nothing in the
// product (inlined away), a reader in tests.
struct NoStepHook {
  void operator()() const {}
};

template <typename AfterStep>
void ResetSteps(std::uint8_t* view, AfterStep afterStep) {
  SharedFrameHeader& header = HeaderOf(view);
  auto sequence = Atomic(header.sequence);
  // Odd for the whole reset, as during a publish. It ends at 0 all the same: a reader that
  // loaded 0 before the reset began read a file that no writer of ours had published into,
  // and that file's magic (new) or stamp (reset) ended the read before it loaded the counter.
  sequence.fetch_add(StepToNextOdd(sequence.load()));
  afterStep();
  std::atomic_thread_fence(std::memory_order_seq_cst);
  constexpr std::size_t firstZeroed = offsetof(SharedFrameHeader, activeSlot);
  std::memset(view + firstZeroed, 0, SharedFrameFileBytes - firstZeroed);
  afterStep();
  // The stamp is zero before the magic can make a foreign file look like ours.
  std::atomic_thread_fence(std::memory_order_seq_cst);
  header.magic = SharedFrameMagic;
  afterStep();
  header.version = SharedFrameVersion;
  afterStep();
  header.width = 1280;
  afterStep();
  header.height = 720;
  afterStep();
  header.stride = 1280;
  afterStep();
  header.frameBytes = Nv12FrameBytes(1280, 720);
  afterStep();
  std::atomic_thread_fence(std::memory_order_seq_cst);
  sequence.store(0);
  afterStep();
}

template <typename AfterStep>
void PublishSteps(std::uint8_t* view, const std::uint8_t* data, std::uint32_t bytes, std::uint32_t width,
                  std::uint32_t height, TickSource tick, AfterStep afterStep) {
  SharedFrameHeader& header = HeaderOf(view);
  auto sequence = Atomic(header.sequence);
  sequence.fetch_add(StepToNextOdd(sequence.load()));
  afterStep();

  // Plain stores in effect (relaxed), ordered for readers only by the counter.
  Atomic(header.width).store(width, std::memory_order_relaxed);
  afterStep();
  Atomic(header.height).store(height, std::memory_order_relaxed);
  afterStep();
  Atomic(header.stride).store(width, std::memory_order_relaxed);
  afterStep();
  Atomic(header.frameBytes).store(bytes, std::memory_order_relaxed);
  afterStep();

  const std::uint32_t target = Atomic(header.activeSlot).load() == 0 ? 1u : 0u;
  std::memcpy(SlotOf(view, target), data, bytes);
  afterStep();

  std::atomic_thread_fence(std::memory_order_seq_cst);
  Atomic(header.activeSlot).store(target);
  afterStep();
  Atomic(header.timestampMs).store(tick());
  afterStep();
  std::atomic_thread_fence(std::memory_order_seq_cst);
  sequence.fetch_add(1);
  afterStep();
}

}  // namespace

bool HasSharedFrameMagic(const std::uint8_t* view) {
  const SharedFrameHeader& header = HeaderOf(view);
  return header.magic == SharedFrameMagic && header.version == SharedFrameVersion;
}

bool IsSharedFrameHeaderValid(const std::uint8_t* view) {
  const SharedFrameHeader& header = HeaderOf(view);
  return HasSharedFrameMagic(view) &&
         HasValidSizeFields(header.width, header.height, header.stride, header.frameBytes);
}

void ResetSharedFrameBuffer(std::uint8_t* view) { ResetSteps(view, NoStepHook{}); }

void ResetSharedFrameBufferForTesting(std::uint8_t* view, SharedFrameStepHook hook) {
  ResetSteps(view, [hook] { hook.afterStep(hook.context); });
}

void PublishSharedFrame(std::uint8_t* view, const std::uint8_t* data, std::uint32_t bytes,
                        std::uint32_t width, std::uint32_t height, TickSource tick) {
  PublishSteps(view, data, bytes, width, height, tick, NoStepHook{});
}

void PublishSharedFrameForTesting(std::uint8_t* view, const std::uint8_t* data, std::uint32_t bytes,
                                  std::uint32_t width, std::uint32_t height, TickSource tick,
                                  SharedFrameStepHook hook) {
  PublishSteps(view, data, bytes, width, height, tick, [hook] { hook.afterStep(hook.context); });
}

bool IsSharedFrameFresh(const std::uint8_t* view, TickSource tick) {
  const auto stamp = static_cast<std::int64_t>(Atomic(HeaderOf(view).timestampMs).load());
  std::atomic_thread_fence(std::memory_order_seq_cst);
  const std::uint64_t now = tick();
  if (stamp <= 0) {
    return false;
  }
  return now - static_cast<std::uint64_t>(stamp) <= SharedFrameFreshnessMs;
}

std::uint64_t SteadyClockNanoseconds() {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

bool ReadConsistentSharedFrame(const std::uint8_t* view, SharedFrameCopy copy, SharedFrameReadState& state) {
  SharedFrameHeader& header = HeaderOf(view);
  auto sequence = Atomic(header.sequence);
  PublishWait wait(state);
  for (int attempt = 0; attempt < 3; ++attempt) {
    const std::uint64_t s1 = wait.Await(sequence, sequence.load());
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (s1 & 1u) {
      continue;
    }
    // Plain fields, possibly mid-write: the counter check below rejects a torn copy.
    const std::uint32_t width = Atomic(header.width).load(std::memory_order_relaxed);
    const std::uint32_t height = Atomic(header.height).load(std::memory_order_relaxed);
    const std::uint32_t stride = Atomic(header.stride).load(std::memory_order_relaxed);
    const std::uint32_t frameBytes = Atomic(header.frameBytes).load(std::memory_order_relaxed);
    if (!HasValidSizeFields(width, height, stride, frameBytes)) {
      continue;
    }
    const std::uint32_t slot = Atomic(header.activeSlot).load();
    if (slot > 1) {
      return false;
    }
    copy.copy(copy.context, SlotOf(const_cast<std::uint8_t*>(view), slot), width, height);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    const std::uint64_t s2 = sequence.load();
    if (s2 == s1) {
      state.abandonedSequence = 0;
      return true;
    }
  }
  return false;
}

bool ReadSharedFrame(const std::uint8_t* view, TickSource tick, SharedFrameCopy copy, SharedFrameReadState& state) {
  return HasSharedFrameMagic(view) && IsSharedFrameFresh(view, tick) && ReadConsistentSharedFrame(view, copy, state);
}
