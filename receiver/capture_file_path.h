#pragma once
// Where snapshots and recordings go: "Vireta" under a known folder of the current user.
#include <windows.h>
#include <shtypes.h>

#include <string>

// The known folder (created when missing) joined with "Vireta" (created when missing) and a
// name from the local time with `extension` (no dot). `path` is assigned only on success.
HRESULT BuildCaptureFilePath(REFKNOWNFOLDERID folderId, const wchar_t* extension, std::wstring* path);
