#pragma once
// Where snapshots and recordings go: "Vireta" under a known folder of the current user.
#include <windows.h>
#include <shtypes.h>

#include <string>

#include "receiver/capture_file_name.h"

// GetLocalTime, in the fields that a capture file name uses.
CaptureLocalTime ReadCaptureLocalTime();

// The known folder (created when missing) joined with "Vireta" (created when missing) and the
// first free name for `time` and `extension` (no dot), claimed by creating that file empty, so
// no earlier capture is ever replaced. HRESULT_FROM_WIN32(ERROR_FILE_EXISTS) when every name of
// that time is taken. `path` is assigned only on success.
HRESULT BuildCaptureFilePath(REFKNOWNFOLDERID folderId, const wchar_t* extension, const CaptureLocalTime& time,
                             std::wstring* path);

// Removes the claimed file of a capture that failed before writing anything into it; a file
// that holds data stays.
void DiscardEmptyCaptureFile(const std::wstring& path);
