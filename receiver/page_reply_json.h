#pragma once
// The JSON texts that the receiver posts to its page. Built here as plain text so that
// the posting code only hands them to the browser.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/hresult.h"

// The receiver's own version, also sent as the page URL's "clientVersion".
inline constexpr wchar_t ReceiverVersionText[] = L"0.1.3";

struct WindowsVersion {
  std::uint32_t major = 0;
  std::uint32_t minor = 0;
  std::uint32_t build = 0;
};

// Major 10 or later and build 22000 or later; both must hold.
constexpr bool IsWindowsVersionSupported(const WindowsVersion& version) {
  return version.major >= 10 && version.build >= 22000;
}

// The DiagnosticsMessage. A version that could not be read is sent as 0.0.0, build 0.
std::wstring BuildDiagnosticsMessage(const std::optional<WindowsVersion>& version,
                                     bool virtualCameraRegistered);

// A backslash before every backslash and double quote; nothing else changes.
std::wstring EscapeJsonPath(std::wstring_view path);

// The MediaResultMessage. The action word is copied unchanged; the path is escaped.
std::wstring BuildMediaResultMessage(std::wstring_view action, HRESULT hr, std::wstring_view path);

// The two forms of the CameraUsageMessage.
inline constexpr wchar_t CameraUsageActiveMessage[] = L"{\"type\":\"virtual-camera-usage\",\"active\":true}";
inline constexpr wchar_t CameraUsageInactiveMessage[] = L"{\"type\":\"virtual-camera-usage\",\"active\":false}";

constexpr const wchar_t* CameraUsageMessage(bool active) {
  return active ? CameraUsageActiveMessage : CameraUsageInactiveMessage;
}
