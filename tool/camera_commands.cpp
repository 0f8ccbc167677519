/*
 * Turns one command word into a call on the virtual camera and the result into an exit code: 0
 * when the operation completed or the camera was already inactive, 1 for a failed call, 2 for an
 * unknown word. The camera object is created first, then the word is mapped to an operation, and
 * the operation is later used again to judge its result.
 */
#include "tool/camera_commands.h"

#include <windows.h>
#include <mferror.h>
#include <wrl/client.h>

#include <iostream>

#include "common/camera_identity.h"
#include "platform/mf/mf.h"
#include "tool/failure_report.h"
#include "tool/tool_command.h"

using Microsoft::WRL::ComPtr;

int RunCameraCommand(std::wstring_view word) {
  // Every run makes a fresh object with the same identity; the platform relates it to the
  // camera that an earlier run registered.
  ComPtr<IMFVirtualCamera> camera;
  HRESULT hr = MFCreateVirtualCamera(MFVirtualCameraType_SoftwareCameraSource, MFVirtualCameraLifetime_System,
                                     MFVirtualCameraAccess_AllUsers, VirtualCameraFriendlyName, VirtualCameraSourceId,
                                     nullptr, 0, &camera);
  if (FAILED(hr)) {
    ReportFailure(L"MFCreateVirtualCamera", hr);
    return 1;
  }

  // The word is examined only now, so an unknown word gives 1 instead of 2 when the creation above
  // fails.
  const CameraOperation operation = CameraOperationFor(word);
  switch (operation) {
    case CameraOperation::Start:
      hr = camera->Start(nullptr);
      break;
    case CameraOperation::Stop:
      hr = camera->Stop();
      break;
    case CameraOperation::Remove:
      hr = camera->Remove();
      break;
    case CameraOperation::Unknown:
      std::wcerr << L"Unknown command: " << word << L"\n";
      return 2;  // released without a shut-down
  }

  // The result is judged together with the operation rather than by FAILED(hr) alone, which leaves
  // room for the "already inactive" outcome with exit code 0.
  switch (CameraOutcomeFor(operation, hr)) {
    case CameraOutcome::Completed:
      camera->Shutdown();
      std::wcout << VirtualCameraFriendlyName << L": " << word << L" completed.\n";
      return 0;
    case CameraOutcome::AlreadyInactive:
      std::wcout << VirtualCameraFriendlyName << L": already inactive.\n";
      camera->Shutdown();
      return 0;
    case CameraOutcome::Failed:
      break;
  }
  ReportFailure(word, hr);
  return 1;
}
