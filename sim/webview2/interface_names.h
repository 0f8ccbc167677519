#pragma once
#include <windows.h>

#include <string>

namespace vireta::sim {

// The WebView2 name of an IID ("ICoreWebView2_17"), or its registry form when it is no WebView2 one.
std::string InterfaceName(REFIID iid);

}  // namespace vireta::sim
