/*
 * Maps command words and operation results to enums, without side effects.
 */
#include "tool/tool_command.h"

ToolCommand ToolCommandFor(std::wstring_view word) {
  if (word == L"probe") return ToolCommand::Probe;
  if (word == L"list") return ToolCommand::List;
  if (word == L"capture") return ToolCommand::Capture;
  if (word == L"capture1080") return ToolCommand::Capture1080;
  if (word == L"snapshot") return ToolCommand::Snapshot;
  if (word == L"publish") return ToolCommand::Publish;
  // Not an error here: CameraOperationFor sorts the remaining words and answers Unknown for those
  // it does not match.
  return ToolCommand::Camera;
}

CameraOperation CameraOperationFor(std::wstring_view word) {
  // Both words give the same operation, so later code cannot tell them apart.
  if (word == L"install" || word == L"start") return CameraOperation::Start;
  if (word == L"stop") return CameraOperation::Stop;
  if (word == L"remove") return CameraOperation::Remove;
  return CameraOperation::Unknown;
}

CameraOutcome CameraOutcomeFor(CameraOperation operation, HRESULT hr) {
  if (SUCCEEDED(hr)) return CameraOutcome::Completed;
  // Stopping or removing a camera that is not active is not a failure.
  if (hr == MF_E_INVALIDREQUEST && (operation == CameraOperation::Stop || operation == CameraOperation::Remove)) {
    return CameraOutcome::AlreadyInactive;
  }
  return CameraOutcome::Failed;
}
