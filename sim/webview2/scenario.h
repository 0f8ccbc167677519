#pragma once
// The scenario file: settings that shape the stand-in's answers, and page actions played in
// order (sim/webview2/README.md describes the language).
#include <windows.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace vireta::sim {

struct ScenarioCommand {
  int line = 0;
  std::string name;
  std::vector<std::string> words;  // the arguments split at blanks
  std::string rest;                // everything after the name and one blank, unchanged
};

struct ScenarioFailure {
  HRESULT result = E_FAIL;
  unsigned call = 0;  // 1-based call that fails; 0: every call
};

struct Scenario {
  std::map<std::string, std::vector<ScenarioFailure>> failures;  // by method name
  std::set<std::string> refusedInterfaces;                        // by interface name
  HRESULT environmentCallbackResult = S_OK;
  bool environmentObject = true;
  HRESULT controllerCallbackResult = S_OK;
  bool controllerObject = true;
  bool navigationFails = false;
  int navigationErrorStatus = 0;
  std::uint64_t waitTimeoutMs = 15000;
  // Delivered while the program releases its controller, as late events of a closing page.
  bool lateMessage = false;
  std::string lateMessageText;
  bool lateNavigation = false;
  std::vector<ScenarioCommand> actions;
  std::vector<std::string> errors;  // lines that were not understood
};

Scenario ParseScenario(std::string_view text);

bool ParseHresult(std::string_view text, HRESULT* value);
bool ParseUnsigned(std::string_view text, std::uint64_t* value);
// A COREWEBVIEW2_PERMISSION_KIND by number or by name ("autoplay", "CAMERA", "clipboard-read").
bool ParsePermissionKind(std::string_view text, int* kind);
// A COREWEBVIEW2_WEB_ERROR_STATUS by number or by name ("host-name-not-resolved").
bool ParseWebErrorStatus(std::string_view text, int* status);

}  // namespace vireta::sim
