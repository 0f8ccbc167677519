#pragma once
// What the receiver tells its page about the system: the Windows version and whether the
// camera's COM class is registered.
#include <optional>

#include "receiver/page_reply_json.h"

// RtlGetVersion of the already loaded ntdll, which tells the true version whatever the
// program's manifest says; nothing when the function is missing or fails.
std::optional<WindowsVersion> ReadWindowsVersion();

// The camera class's InprocServer32 key opens for reading in the 64-bit registry view; its
// content is not looked at.
bool IsVirtualCameraClassRegistered();
