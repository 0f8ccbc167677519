#pragma once
// IKsControl, with the interface identifier that __uuidof (and so ComPtr::As) needs.
#include <windows.h>
#include <ks.h>
#include <ksproxy.h>

#if defined(__CRT_UUID_DECL) && !defined(VIRETA_IKSCONTROL_UUID_DECLARED)
#define VIRETA_IKSCONTROL_UUID_DECLARED
__CRT_UUID_DECL(IKsControl, 0x28f54685, 0x06fd, 0x11d2, 0xb2, 0x7a, 0x00, 0xa0, 0xc9, 0x22, 0x31, 0x96)
#endif
