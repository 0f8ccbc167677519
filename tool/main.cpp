// ViretaVirtualCamera: one command word per run, exit code 0 (success), 1 (a step failed)
// or 2 (usage error or no such command).
#include <windows.h>
#include <mfapi.h>
#include <objbase.h>

#include <iostream>
#include <string_view>

#include "tool/camera_commands.h"
#include "tool/capture_test.h"
#include "tool/console_output.h"
#include "tool/device_list.h"
#include "tool/failure_report.h"
#include "tool/media_foundation_scope.h"
#include "tool/media_source_probe.h"
#include "tool/test_pattern_publisher.h"
#include "tool/tool_command.h"

namespace {

// Any success code, S_FALSE included, gives exit code 0; the label is used just for the failure
// message.
int ExitCodeFor(HRESULT hr, std::wstring_view label) {
  if (FAILED(hr)) {
    ReportFailure(label, hr);
    return 1;
  }
  return 0;
}

int RunCommand(std::wstring_view word) {
  switch (ToolCommandFor(word)) {
    case ToolCommand::Probe:
      // The probe reports its own failing step.
      return FAILED(ProbeMediaSource()) ? 1 : 0;
    case ToolCommand::List:
      return ExitCodeFor(ListDevices(), L"camera enumeration");
    case ToolCommand::Capture:
      return ExitCodeFor(RunCaptureTest(false, 1280, 720), L"capture test");
    case ToolCommand::Capture1080:
      return ExitCodeFor(RunCaptureTest(false, 1920, 1080), L"1080p capture test");
    case ToolCommand::Snapshot:
      return ExitCodeFor(RunCaptureTest(true, 1280, 720), L"snapshot test");
    case ToolCommand::Publish:
      return ExitCodeFor(PublishTestFrames(), L"shared frame publisher");
    case ToolCommand::Camera:
      // Camera also stands for words that ToolCommandFor does not know, so RunCameraCommand must
      // deal with those too.
      break;
  }
  return RunCameraCommand(word);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // First in, last out: every line of the run, the usage text included, takes this way.
  ConsoleOutputScope console;
  if (argc != 2) {
    std::wcout << ToolUsageText;
    return 2;
  }

  MediaFoundationScope scope;
  HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  if (FAILED(hr)) {
    ReportFailure(L"Media Foundation initialization", hr);
    return 1;
  }
  scope.comInitialized = true;
  hr = MFStartup(MF_VERSION, MFSTARTUP_FULL);
  if (FAILED(hr)) {
    ReportFailure(L"Media Foundation initialization", hr);
    scope.Shutdown();
    return 1;
  }
  scope.mfStarted = true;

  const int exitCode = RunCommand(std::wstring_view(argv[1]));
  scope.Shutdown();
  return exitCode;
}
