// Several writers on one shared frame buffer: they take turns, so a camera never gets a
// picture spliced from two of them, and one that stops inside a publish holds up nobody for
// long.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "frame_buffer/mapped_file_close.h"
#include "frame_buffer/shared_frame_protocol.h"
#include "frame_buffer/shared_frame_writer.h"
#include "tests/windows/test_folder.h"

namespace {

std::uint64_t SystemTick() { return GetTickCount64(); }

// The camera's side: a read-only mapping through a handle of its own.
class CameraView {
 public:
  explicit CameraView(const std::wstring& path) {
    file_ = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file_ == INVALID_HANDLE_VALUE) return;
    mapping_ = CreateFileMappingW(file_, nullptr, PAGE_READONLY, 0, SharedFrameFileBytes, nullptr);
    if (mapping_ == nullptr) return;
    view_ = static_cast<const std::uint8_t*>(MapViewOfFile(mapping_, FILE_MAP_READ, 0, 0, SharedFrameFileBytes));
  }
  ~CameraView() { CloseMappedFile(file_, mapping_, view_); }
  CameraView(const CameraView&) = delete;
  CameraView& operator=(const CameraView&) = delete;

  const std::uint8_t* view() const { return view_; }
  std::uint64_t sequence() const {
    return std::atomic_ref<std::uint64_t>(
               const_cast<SharedFrameHeader*>(reinterpret_cast<const SharedFrameHeader*>(view_))->sequence)
        .load();
  }

 private:
  HANDLE file_ = INVALID_HANDLE_VALUE;
  HANDLE mapping_ = nullptr;
  const std::uint8_t* view_ = nullptr;
};

// One read as the camera makes it: the copy, and whether every byte of it holds one value.
struct UniformCheck {
  std::vector<std::uint8_t> copy = std::vector<std::uint8_t>(SharedFrameSlotBytes);
  std::size_t bytes = 0;
  static void Copy(void* context, const std::uint8_t* frame, std::uint32_t width, std::uint32_t height) {
    auto* self = static_cast<UniformCheck*>(context);
    self->bytes = Nv12FrameBytes(width, height);
    std::memcpy(self->copy.data(), frame, self->bytes);
  }
  bool Read(const CameraView& camera, SharedFrameReadState& state) {
    return ReadSharedFrame(camera.view(), &SystemTick, {&UniformCheck::Copy, this}, state);
  }
  // All bytes equal exactly when the copy equals itself shifted by one.
  bool Uniform() const { return std::memcmp(copy.data(), copy.data() + 1, bytes - 1) == 0; }
  std::uint8_t value() const { return copy[0]; }
};

// A test program with its standard input and output in pipes; killed at the end if still
// running.
class ChildProcess {
 public:
  bool Start(std::wstring commandLine) {
    SECURITY_ATTRIBUTES inheritable = {sizeof(inheritable), nullptr, TRUE};
    HANDLE write = nullptr;
    HANDLE read = nullptr;
    if (!CreatePipe(&output_, &write, &inheritable, 0)) return false;
    SetHandleInformation(output_, HANDLE_FLAG_INHERIT, 0);
    if (!CreatePipe(&read, &input_, &inheritable, 0)) return false;
    SetHandleInformation(input_, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = write;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    startup.hStdInput = read;
    const bool started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                        &startup, &process_) != FALSE;
    CloseHandle(write);
    CloseHandle(read);
    return started;
  }
  bool Send(const std::string& text) {
    DWORD written = 0;
    return WriteFile(input_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
           written == text.size();
  }
  // True once the output holds `text`; false when the program ends or the time runs out.
  bool WaitForOutput(const std::string& text, DWORD timeoutMs) {
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    while (received_.find(text) == std::string::npos) {
      DWORD available = 0;
      if (!PeekNamedPipe(output_, nullptr, 0, nullptr, &available, nullptr)) return false;
      if (available == 0) {
        if (GetTickCount64() > end) return false;
        Sleep(10);
        continue;
      }
      char buffer[256];
      DWORD read = 0;
      if (!ReadFile(output_, buffer, sizeof(buffer), &read, nullptr)) return false;
      received_.append(buffer, read);
    }
    return true;
  }
  void Kill() {
    TerminateProcess(process_.hProcess, 1);
    WaitForSingleObject(process_.hProcess, 10000);
  }
  ~ChildProcess() {
    if (input_ != nullptr) CloseHandle(input_);
    if (process_.hProcess != nullptr) {
      if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) Kill();
      CloseHandle(process_.hProcess);
      CloseHandle(process_.hThread);
    }
    if (output_ != nullptr) CloseHandle(output_);
  }

 private:
  HANDLE input_ = nullptr;
  HANDLE output_ = nullptr;
  PROCESS_INFORMATION process_ = {};
  std::string received_;
};

// Milliseconds on the performance counter, as fine as the writer's own deadline.
double MillisecondsSince(LARGE_INTEGER start) {
  LARGE_INTEGER now{}, frequency{};
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  return 1000.0 * static_cast<double>(now.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
}

LARGE_INTEGER Now() {
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  return now;
}

// The test programs' folder lies beside this binary's.
std::wstring TestProgram(const wchar_t* name) {
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path = self;
  path.resize(path.find_last_of(L"\\/"));
  path.resize(path.find_last_of(L"\\/"));
  return path + L"\\test-bin\\" + name;
}

class SharedFramePublishers : public ::testing::Test {
 protected:
  TestFolder programData;
  ScopedEnvironment environment{L"ProgramData", programData.path().c_str()};
  std::wstring path = programData / L"Vireta\\frame-buffer.bin";
};

// Each writer fills every byte of a frame with one value of its own range, in its own size,
// some 500 times a second: far faster than any real publisher, with the gaps that a camera's
// copy needs to complete (back to back, the counter is odd nearly all the time). Without the
// writers' lock, hundreds of the 3000 pictures read here are spliced.
TEST_F(SharedFramePublishers, TwoWritersInTightLoopsNeverSpliceAPicture) {
  SharedFrameWriter writers[2];
  ASSERT_EQ(S_OK, writers[0].Open());
  ASSERT_EQ(S_OK, writers[1].Open());
  CameraView camera(path);
  ASSERT_NE(nullptr, camera.view());

  std::atomic<bool> done{false};
  std::atomic<int> failedPublishes{0};
  auto publishLoop = [&](SharedFrameWriter& writer, std::uint8_t firstValue, std::uint32_t width,
                         std::uint32_t height) {
    std::vector<std::uint8_t> frame(Nv12FrameBytes(width, height));
    for (unsigned n = 0; !done; ++n) {
      std::memset(frame.data(), firstValue + n % 100, frame.size());
      if (FAILED(writer.Publish(frame.data(), static_cast<std::uint32_t>(frame.size()), width, height))) {
        ++failedPublishes;
      }
      Sleep(1);  // a gap now and then in which a camera's copy can complete
    }
  };
  std::thread first(publishLoop, std::ref(writers[0]), 1, 1280, 720);
  std::thread second(publishLoop, std::ref(writers[1]), 128, 1920, 1080);

  UniformCheck check;
  SharedFrameReadState state;
  int accepted = 0, spliced = 0, fromFirst = 0, fromSecond = 0;
  const ULONGLONG end = GetTickCount64() + 20000;
  while (accepted < 3000 && GetTickCount64() < end) {
    if (!check.Read(camera, state)) continue;
    ++accepted;
    if (!check.Uniform()) {
      ++spliced;
    } else if (check.value() < 128) {
      ++fromFirst;
    } else {
      ++fromSecond;
    }
  }
  done = true;
  first.join();
  second.join();
  EXPECT_EQ(3000, accepted);
  EXPECT_EQ(0, spliced);
  EXPECT_EQ(0, failedPublishes.load());
  // Both kept publishing: their pictures alternate.
  EXPECT_GT(fromFirst, 0);
  EXPECT_GT(fromSecond, 0);
}

// A writer stopped inside its turn, then killed or resumed. Meanwhile each other writer pays
// one bounded wait and then fails at once, leaving the file as it is; afterwards it publishes
// again. Without the bound the first Publish here never returned.
TEST_F(SharedFramePublishers, WriterStoppedInsideAPublishCostsOthersOneShortWait) {
  // Wine's process start and scheduling under a busy machine; the wait itself is 20 ms.
  constexpr double MarginMs = 100;
  for (const bool killed : {true, false}) {
    SCOPED_TRACE(killed ? "holder killed" : "holder resumed");
    ChildProcess stuck;
    ASSERT_TRUE(stuck.Start(L"\"" + TestProgram(L"vireta_e2e_stuck_publisher.exe") + L"\" \"" +
                            programData.path() + L"\""));
    ASSERT_TRUE(stuck.WaitForOutput("inside publish", 30000));
    CameraView camera(path);
    ASSERT_NE(nullptr, camera.view());
    const std::uint64_t odd = camera.sequence();
    ASSERT_EQ(1u, odd & 1u);
    const std::vector<std::uint8_t> before(camera.view(), camera.view() + SharedFrameFileBytes);

    SharedFrameWriter writer;
    const std::vector<std::uint8_t> frame(Nv12FrameBytes(1280, 720), 0x44);
    auto publish = [&] { return writer.Publish(frame.data(), static_cast<std::uint32_t>(frame.size()), 1280, 720); };
    LARGE_INTEGER start = Now();
    EXPECT_EQ(SharedFrameTurnTimedOut, publish());
    const double firstWaitMs = MillisecondsSince(start);
    EXPECT_GE(firstWaitMs, SharedFrameTurnWaitMs);
    EXPECT_LT(firstWaitMs, SharedFrameTurnWaitMs + MarginMs);
    // The next ones try once: ten of them take less than one wait in all.
    start = Now();
    for (int n = 0; n < 10; ++n) EXPECT_EQ(SharedFrameTurnTimedOut, publish());
    EXPECT_LT(MillisecondsSince(start), SharedFrameTurnWaitMs);
    // A writer that is not open yet fails at its Open, after one wait as well.
    SharedFrameWriter late;
    start = Now();
    EXPECT_EQ(SharedFrameTurnTimedOut, late.Open());
    EXPECT_LT(MillisecondsSince(start), SharedFrameTurnWaitMs + MarginMs);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), camera.view())) << "a failed writer changed the file";

    if (killed) {
      stuck.Kill();
    } else {
      ASSERT_TRUE(stuck.Send("resume\n"));
      ASSERT_TRUE(stuck.WaitForOutput("published (HRESULT 0x00000000)", 10000));
    }
    EXPECT_EQ(S_OK, publish());
    EXPECT_EQ(S_OK, late.Open());
    // Killed: the odd counter is repaired and the publish counts two; resumed: the holder
    // completes its publish, then this one counts two.
    EXPECT_EQ(odd + 3, camera.sequence());
    UniformCheck check;
    SharedFrameReadState state;
    ASSERT_TRUE(check.Read(camera, state));
    EXPECT_TRUE(check.Uniform());
    EXPECT_EQ(0x44, check.value());
  }
}

}  // namespace
