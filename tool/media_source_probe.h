#pragma once
#include <windows.h>

// The "probe" command: activates the media source in this process the way the camera
// service does and checks what a camera source must offer. Reports its own failing step.
HRESULT ProbeMediaSource();
