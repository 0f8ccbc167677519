// ViretaReceiver: wWinMain and the one translation unit of ReceiverApp.
#include <windows.h>
#include <mfapi.h>
#include <objbase.h>
#include <sddl.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "common/camera_identity.h"
#include "common/hresult.h"
#include "platform/wrl/wrl.h"
#include "receiver/camera_usage_state.h"
#include "receiver/embedded_receiver_page.h"
#include "receiver/frame_conversion.h"
#include "receiver/frame_descriptor.h"
#include "receiver/guarded_callback.h"
#include "receiver/installation_id.h"
#include "receiver/page_reply_json.h"
#include "receiver/receiver_app.h"
#include "receiver/receiver_command_line.h"
#include "receiver/receiver_log.h"
#include "receiver/receiver_log_format.h"
#include "receiver/system_diagnostics.h"
#include "receiver/video_quality.h"
#include "receiver/video_quality_file.h"
#include "receiver/web_origin.h"
#include "receiver/webview2_loader.h"
#include "receiver/window_layout_math.h"

#include "receiver/receiver_app_startup.inc"
#include "receiver/receiver_app_window.inc"
#include "receiver/receiver_app_usage.inc"
#include "receiver/receiver_app_browser.inc"
#include "receiver/receiver_app_messages.inc"
#include "receiver/receiver_app_origin.inc"
#include "receiver/receiver_app_slots.inc"
#include "receiver/receiver_app_replies.inc"
#include "receiver/receiver_app_layout.inc"

// Starts COM, then Media Foundation, runs the receiver and shuts both down in reverse order. The
// exit code is 1 when either fails to start, otherwise the result of Run.
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLineTail, int showCommand) {
  // WebView2 needs its UI thread to be a single-threaded apartment.
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;
  if (FAILED(MFStartup(MF_VERSION, MFSTARTUP_FULL))) {
    // COM is already up at this point, so this early exit has to balance it.
    CoUninitialize();
    return 1;
  }
  // A null tail is replaced first, because a string view must not be built from a null pointer.
  std::wstring url = ReceiverUrlFromCommandLine(commandLineTail != nullptr ? commandLineTail : L"");
  int exitCode = 1;
  {
    // The inner block destroys the app before the shutdown calls, as its destructor still releases
    // COM pointers and finalises a running recording.
    ReceiverApp app;
    exitCode = app.Run(instance, showCommand, std::move(url));
  }
  MFShutdown();
  CoUninitialize();
  return exitCode;
}
