#pragma once
// WRL's COM class templates: the SDK's where it has them, else our subset of the same names
// (RuntimeClass, RuntimeClassFlags, ChainInterfaces, Make, Callback, Module<InProc>).
#include <wrl/client.h>

#if __has_include(<wrl/implements.h>)
#include <wrl/event.h>
#include <wrl/implements.h>
#include <wrl/module.h>
#else
#include "platform/wrl/callback.h"
#include "platform/wrl/make.h"
#include "platform/wrl/module_count.h"
#include "platform/wrl/runtime_class.h"
#endif
