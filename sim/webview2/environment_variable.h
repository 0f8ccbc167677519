#pragma once
#include <string>

namespace vireta::sim {

// The value of an environment variable of this process; empty when it is not set.
std::wstring EnvironmentVariable(const wchar_t* name);

}  // namespace vireta::sim
