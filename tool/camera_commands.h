#pragma once
#include <string_view>

// The camera branch of the command line: "install" and "start" register and enable the
// virtual camera, "stop" disables it, "remove" removes it; any other word is rejected once
// the camera object exists. Returns the exit code.
int RunCameraCommand(std::wstring_view word);
