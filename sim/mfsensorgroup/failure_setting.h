#pragma once
#include <windows.h>

// The failure a test asked for: the environment variable VIRETA_SIM_MFSENSORGROUP_FAIL holds
// entries "Name=0xHHHHHHHH" separated by commas. S_OK when `name` has none.
HRESULT InjectedFailure(const wchar_t* name);
