#pragma once
// Plays the scenario's page actions in order, on the caller's thread, from a 10 ms timer of
// the session's message window. An action that needs the page waits until it has loaded;
// every wait ends at the scenario's wait timeout with a "timeout" line in the transcript.
#include <windows.h>

#include <cstdint>

namespace vireta::sim {

class Session;
struct ScenarioCommand;

class ScenarioPlayer {
 public:
  static constexpr UINT_PTR kTimer = 1;

  explicit ScenarioPlayer(Session& session) : session_(session) {}
  void Start(HWND window);
  void Poll();

 private:
  enum class Step { kDone, kWaiting };
  Step Run(const ScenarioCommand& command);
  // kDone when `condition` holds or the wait has timed out (recorded), else kWaiting.
  Step WaitUntil(bool condition, const ScenarioCommand& command, const char* what);
  Step PageAction(const ScenarioCommand& command);
  Step WindowAction(const ScenarioCommand& command);
  void Error(const ScenarioCommand& command, const char* why);
  HWND TargetWindow();
  unsigned char* SlotMemory(const ScenarioCommand& command, std::uint64_t offset, std::uint64_t length);

  Session& session_;
  HWND window_ = nullptr;
  size_t next_ = 0;
  bool busy_ = false;
  bool deadlineSet_ = false;
  std::uint64_t deadline_ = 0;
  size_t jsonCursor_ = 0;
};

}  // namespace vireta::sim
