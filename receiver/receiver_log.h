#pragma once
// The receiver log "vireta-receiver.log" in the temporary folder: reset at start-up, then
// one opened, appended and closed line per step, so another program may read it any time.
// A run's log stays within LogSizeLimit bytes; a log that reached it ends with a line saying
// that later lines are left out.
#include <windows.h>

#include <string>
#include <string_view>

// The log's path, worked out afresh for every use; the bare file name when the temporary
// folder is unavailable or too long.
std::wstring LogFilePath();

// Recreates the log holding only its header line, with the whole bound free again. Failures
// are ignored.
void ResetReceiverLog();

// Appends one time-stamped line; hr adds its suffix only when it is a failure. A line that
// cannot be written is lost without a report and does not count against the bound.
void WriteLog(std::wstring_view message, HRESULT hr);
