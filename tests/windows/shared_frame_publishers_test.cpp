// Several writers on one shared frame buffer: they take turns, so a camera never gets a
// picture spliced from two of them, and one that dies inside a publish blocks nobody.
#include <gtest/gtest.h>
#include <windows.h>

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

// A test program with its standard output in a pipe; killed at the end if still running.
class ChildProcess {
 public:
  bool Start(std::wstring commandLine) {
    SECURITY_ATTRIBUTES inheritable = {sizeof(inheritable), nullptr, TRUE};
    HANDLE write = nullptr;
    if (!CreatePipe(&output_, &write, &inheritable, 0)) return false;
    SetHandleInformation(output_, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = write;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    const bool started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                        &startup, &process_) != FALSE;
    CloseHandle(write);
    return started;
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
    if (process_.hProcess != nullptr) {
      if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) Kill();
      CloseHandle(process_.hProcess);
      CloseHandle(process_.hThread);
    }
    if (output_ != nullptr) CloseHandle(output_);
  }

 private:
  HANDLE output_ = nullptr;
  PROCESS_INFORMATION process_ = {};
  std::string received_;
};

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

TEST_F(SharedFramePublishers, WriterKilledInsideAPublishBlocksNobody) {
  ChildProcess stuck;
  ASSERT_TRUE(stuck.Start(L"\"" + TestProgram(L"vireta_e2e_stuck_publisher.exe") + L"\" \"" + programData.path() +
                          L"\""));
  ASSERT_TRUE(stuck.WaitForOutput("inside publish", 30000));
  CameraView camera(path);
  ASSERT_NE(nullptr, camera.view());
  const std::uint64_t odd = camera.sequence();
  ASSERT_EQ(1u, odd & 1u);

  // Another writer waits for its turn while the stuck one holds the lock...
  std::atomic<bool> published{false};
  std::atomic<HRESULT> result{E_PENDING};
  std::thread next([&] {
    SharedFrameWriter writer;
    const std::vector<std::uint8_t> frame(Nv12FrameBytes(1280, 720), 0x44);
    result = writer.Publish(frame.data(), static_cast<std::uint32_t>(frame.size()), 1280, 720);
    published = true;
  });
  Sleep(300);
  EXPECT_FALSE(published.load());

  // ...and gets it as soon as the holder is killed.
  stuck.Kill();
  const ULONGLONG end = GetTickCount64() + 10000;
  while (!published && GetTickCount64() < end) Sleep(10);
  if (!published) {
    ADD_FAILURE() << "the next publish is still waiting after the holder died";
    next.detach();
    return;
  }
  next.join();
  EXPECT_EQ(S_OK, result.load());
  // The odd counter is evened, then the publish counts two.
  EXPECT_EQ(odd + 3, camera.sequence());
  UniformCheck check;
  SharedFrameReadState state;
  ASSERT_TRUE(check.Read(camera, state));
  EXPECT_TRUE(check.Uniform());
  EXPECT_EQ(0x44, check.value());
}

}  // namespace
