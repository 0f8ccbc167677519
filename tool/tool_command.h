#pragma once
#include <string_view>

#include "common/hresult.h"

inline constexpr wchar_t ToolUsageText[] =
    L"Usage: ViretaVirtualCamera.exe <install|start|stop|remove|probe|list|capture|capture1080|snapshot|publish>\n";

// The command words that wmain dispatches itself; every other word goes to the camera branch.
enum class ToolCommand { Probe, List, Capture, Capture1080, Snapshot, Publish, Camera };

// Exact, case-sensitive match, in the order of the dispatch table.
ToolCommand ToolCommandFor(std::wstring_view word);

// What the camera branch does with its word.
enum class CameraOperation { Start, Stop, Remove, Unknown };

CameraOperation CameraOperationFor(std::wstring_view word);

// How the camera branch ends after the operation answered `hr`.
enum class CameraOutcome { Completed, AlreadyInactive, Failed };

CameraOutcome CameraOutcomeFor(CameraOperation operation, HRESULT hr);
