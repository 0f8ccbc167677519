#pragma once
#include <string_view>

#include "common/hresult.h"

// Writes "<label> failed (HRESULT 0xXXXXXXXX)." to standard error, and for E_ACCESSDENIED
// the hint about elevation and the camera privacy setting.
void ReportFailure(std::wstring_view label, HRESULT hr);
