/*
 * Turns the scenario text into a Scenario, one line at a time. A setting line changes a field or
 * adds to a collection, while a page action is checked only for its number of arguments and queued
 * in file order for the player. A line that is not understood adds an error and parsing goes on,
 * so one pass reports all such lines. The number and name parsers also serve the player and the
 * bridge; when they return false, the caller's value is unchanged.
 */
#include "sim/webview2/scenario.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace vireta::sim {
namespace {

// Number of arguments each page action takes: minimum and maximum (-1: free text).
struct ActionShape {
  const char* name;
  int minimum;
  int maximum;
};

// The player indexes an action's words without counting them, so each minimum must cover the words
// it reads: fill has 4 because w[0] to w[3] are used. An action missing from this table is refused
// as unknown.
constexpr ActionShape kActions[] = {
    {"wait", 1, 1},          {"wait-for", 1, 1},   {"post-string", 0, -1}, {"post-json", 1, -1},
    {"wait-buffers", 0, 0},  {"wait-json", 1, -1}, {"copy-file", 2, -1},   {"fill", 4, 4},
    {"pattern", 4, 4},       {"permission", 1, 1}, {"reload", 0, 0},       {"resize", 2, 2},
    {"maximize", 0, 0},      {"minimize", 0, 0},   {"restore", 0, 0},      {"close", 0, 0},
    {"record-window", 0, 0}, {"wait-file", 1, -1},  {"navigate-page", 1, 1},
};

// Brings both spellings to the form of the name tables: "clipboard-read" becomes "CLIPBOARD_READ".
// The cast to unsigned char is needed because toupper is undefined for negative values.
std::string Normalised(std::string_view name) {
  std::string out;
  for (char c : name) out += c == '-' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// A number is taken as it is, without comparing it with count. A name gives its index in the
// table, so the order of a table is its numbering.
bool ParseNamed(std::string_view text, const char* const* names, int count, int* value) {
  std::uint64_t number = 0;
  if (ParseUnsigned(text, &number)) {
    *value = static_cast<int>(number);
    return true;
  }
  const std::string wanted = Normalised(text);
  for (int i = 0; i < count; ++i) {
    if (wanted == names[i]) {
      *value = i;
      return true;
    }
  }
  return false;
}

std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    const size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
    // Blanks at the end of the text leave nothing between start and i, and must not add an empty
    // word.
    if (i > start) words.emplace_back(text.substr(start, i - start));
  }
  return words;
}

}  // namespace

// Base 0 lets the prefix choose the notation: "31" and "0x1F" both give 31, while a leading zero
// means octal, so "010" gives 8. The limit of 20 characters is the length of the largest 64-bit
// number in decimal.
bool ParseUnsigned(std::string_view text, std::uint64_t* value) {
  if (text.empty() || text.size() > 20) return false;
  // strtoull needs a terminating null, which a string_view does not promise.
  const std::string copy(text);
  char* end = nullptr;
  const unsigned long long parsed = std::strtoull(copy.c_str(), &end, 0);
  // The whole text must be used up, so "12ms" fails. Signs are refused because strtoull would
  // accept "-1" and wrap it to a huge number.
  if (end != copy.c_str() + copy.size() || copy[0] == '-' || copy[0] == '+') return false;
  *value = parsed;
  return true;
}

// Takes the hexadecimal form as well as the signed decimal one: "0x80004005" and "-2147467259"
// both give E_FAIL.
bool ParseHresult(std::string_view text, HRESULT* value) {
  bool negative = false;
  if (!text.empty() && text[0] == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  std::uint64_t number = 0;
  if (!ParseUnsigned(text, &number) || number > 0xFFFFFFFFull) return false;
  // Negated in unsigned arithmetic, which wraps by definition: 0 - 2147467259 gives 2147500037, or
  // 0x80004005.
  const std::uint32_t bits = negative ? static_cast<std::uint32_t>(0u - static_cast<std::uint32_t>(number))
                                      : static_cast<std::uint32_t>(number);
  *value = static_cast<HRESULT>(bits);
  return true;
}

// The table order carries the values: "autoplay" is found at index 9, so a name added in the
// middle would shift those after it.
bool ParsePermissionKind(std::string_view text, int* kind) {
  static const char* const names[] = {"UNKNOWN_PERMISSION", "MICROPHONE",      "CAMERA",
                                      "GEOLOCATION",        "NOTIFICATIONS",   "OTHER_SENSORS",
                                      "CLIPBOARD_READ",     "MULTIPLE_AUTOMATIC_DOWNLOADS",
                                      "FILE_READ_WRITE",    "AUTOPLAY",        "LOCAL_FONTS",
                                      "MIDI_SYSTEM_EXCLUSIVE_MESSAGES",        "WINDOW_MANAGEMENT"};
  return ParseNamed(text, names, static_cast<int>(std::size(names)), kind);
}

// As with the permission kinds, the position is the value: "host-name-not-resolved" gives 13.
bool ParseWebErrorStatus(std::string_view text, int* status) {
  static const char* const names[] = {"UNKNOWN",
                                      "CERTIFICATE_COMMON_NAME_IS_INCORRECT",
                                      "CERTIFICATE_EXPIRED",
                                      "CLIENT_CERTIFICATE_CONTAINS_ERRORS",
                                      "CERTIFICATE_REVOKED",
                                      "CERTIFICATE_IS_INVALID",
                                      "SERVER_UNREACHABLE",
                                      "TIMEOUT",
                                      "ERROR_HTTP_INVALID_SERVER_RESPONSE",
                                      "CONNECTION_ABORTED",
                                      "CONNECTION_RESET",
                                      "DISCONNECTED",
                                      "CANNOT_CONNECT",
                                      "HOST_NAME_NOT_RESOLVED",
                                      "OPERATION_CANCELED",
                                      "REDIRECT_FAILED",
                                      "UNEXPECTED_ERROR",
                                      "VALID_AUTHENTICATION_CREDENTIALS_REQUIRED",
                                      "VALID_PROXY_AUTHENTICATION_REQUIRED"};
  return ParseNamed(text, names, static_cast<int>(std::size(names)), status);
}

Scenario ParseScenario(std::string_view text) {
  Scenario scenario;
  // An editor may put a UTF-8 byte order mark first, which would otherwise become part of the
  // first command's name.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  int lineNumber = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Blank lines and comments count too, so the numbers in errors and records match the file.
    ++lineNumber;
    // Without this, a file with Windows line ends would leave a carriage return in the last word
    // and in free text.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    size_t start = 0;
    while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) ++start;
    if (start == line.size() || line[start] == '#') continue;
    line.remove_prefix(start);

    ScenarioCommand command;
    command.line = lineNumber;
    const size_t nameEnd = std::min(line.find(' '), line.size());
    command.name = std::string(line.substr(0, nameEnd));
    command.rest = nameEnd < line.size() ? std::string(line.substr(nameEnd + 1)) : std::string();
    command.words = Words(command.rest);
    const auto& w = command.words;
    // Only records the error; each caller must follow it with continue so the line is not used.
    auto fail = [&](const char* why) {
      scenario.errors.push_back("line " + std::to_string(lineNumber) + ": " + why + ": " + std::string(line));
    };

    if (command.name == "fail") {
      ScenarioFailure failure;
      std::uint64_t call = 0;
      // The word count is tested first, so w[1] and w[2] exist when read. A call number of 0 is
      // refused because 0 stands for every call, which is what leaving the number out means.
      if (w.size() < 2 || w.size() > 3 || !ParseHresult(w[1], &failure.result) ||
          (w.size() == 3 && (!ParseUnsigned(w[2], &call) || call == 0))) {
        fail("expected: fail <method> <hresult> [<call>]");
        continue;
      }
      failure.call = static_cast<unsigned>(call);
      // Several lines for one method add up, so "fail WriteSample 0x80004005 2" can stand beside
      // another for call 5.
      scenario.failures[w[0]].push_back(failure);
    } else if (command.name == "no-interface") {
      if (w.size() != 1) {
        fail("expected: no-interface <interface>");
        continue;
      }
      scenario.refusedInterfaces.insert(w[0]);
    } else if (command.name == "environment-callback" || command.name == "controller-callback") {
      HRESULT result = S_OK;
      if (w.empty() || w.size() > 2 || !ParseHresult(w[0], &result) || (w.size() == 2 && w[1] != "no-object")) {
        fail("expected: <callback> <hresult> [no-object]");
        continue;
      }
      // With one word the callback gets its object; the check above allows only no-object as a
      // second.
      const bool object = w.size() == 1;
      if (command.name == "environment-callback") {
        scenario.environmentCallbackResult = result;
        scenario.environmentObject = object;
      } else {
        scenario.controllerCallbackResult = result;
        scenario.controllerObject = object;
      }
    } else if (command.name == "navigation-fails") {
      if (w.size() != 1 || !ParseWebErrorStatus(w[0], &scenario.navigationErrorStatus)) {
        fail("expected: navigation-fails <web error status>");
        continue;
      }
      scenario.navigationFails = true;
    } else if (command.name == "late-message") {
      scenario.lateMessage = true;
      // Taken from rest rather than words, so blanks inside the message survive.
      scenario.lateMessageText = command.rest;
    } else if (command.name == "late-navigation") {
      if (!w.empty()) {
        fail("expected: late-navigation");
        continue;
      }
      scenario.lateNavigation = true;
    } else if (command.name == "wait-timeout") {
      if (w.size() != 1 || !ParseUnsigned(w[0], &scenario.waitTimeoutMs)) {
        fail("expected: wait-timeout <milliseconds>");
        continue;
      }
    } else {
      const ActionShape* shape = nullptr;
      for (const ActionShape& s : kActions) {
        if (command.name == s.name) shape = &s;
      }
      if (shape == nullptr) {
        fail("unknown command");
        continue;
      }
      const int count = static_cast<int>(w.size());
      // A maximum of -1 lifts only the upper limit. For example, "fill 0 0 16" has three arguments
      // where four are needed, and is refused.
      if (count < shape->minimum || (shape->maximum >= 0 && count > shape->maximum)) {
        fail("wrong number of arguments");
        continue;
      }
      // Comes last because w refers into command, whose contents are moved away here.
      scenario.actions.push_back(std::move(command));
    }
  }
  return scenario;
}

}  // namespace vireta::sim
