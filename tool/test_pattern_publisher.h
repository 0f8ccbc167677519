#pragma once
#include <windows.h>

// The "publish" command: 300 frames of the moving test picture into the shared frame
// buffer, one every 33 ms.
HRESULT PublishTestFrames();
