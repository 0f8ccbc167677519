// FrameServerSim: pulls camera samples from the media source as the camera frame server would.
#include <mfapi.h>
#include <objbase.h>
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "sim/frameserver/frame_server.h"
#include "sim/frameserver/frame_server_options.h"

namespace {

// Returns the exit code for a failed step, so callers can report and return in one statement.
int ReportFailure(const wchar_t* step, HRESULT hr) {
  std::fwprintf(stderr, L"%ls failed (HRESULT 0x%08lX)\n", step, static_cast<unsigned long>(hr));
  return 1;
}

}  // namespace

int main() {
  int argc = 0;
  // Parses the wide command line again, because the narrow arguments of main could lose characters
  // from file names.
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  std::vector<std::wstring> args;
  // Index 0 is the program name. If the split failed, the list stays empty and the default options
  // apply.
  for (int i = 1; argv != nullptr && i < argc; ++i) args.emplace_back(argv[i]);
  LocalFree(argv);

  FrameServerOptions options;
  std::wstring error;
  if (!ParseFrameServerOptions(args, &options, &error)) {
    std::fwprintf(stderr,
                  L"FrameServerSim: %ls\nusage: FrameServerSim [--frames N] [--size 1280x720|1920x1080] "
                  L"[--y4m FILE] [--bmp FILE]\n",
                  error.c_str());
    // Exit code 2 means a bad command line, while 1 means that a step failed.
    return 2;
  }

  HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  if (FAILED(hr)) return ReportFailure(L"CoInitializeEx", hr);
  hr = MFStartup(MF_VERSION);
  if (FAILED(hr)) {
    // COM was already initialised, so this path must balance it before leaving.
    CoUninitialize();
    return ReportFailure(L"MFStartup", hr);
  }

  int code = 0;
  {
    // The inner scope destroys the server, and with it the COM references it holds, before Media
    // Foundation and COM are shut down below.
    FrameServer server(options);
    hr = server.Run();
    if (FAILED(hr)) {
      code = ReportFailure(server.failedStep, hr);
    } else {
      std::printf("Media type: %ux%u NV12\n", static_cast<unsigned>(server.width),
                  static_cast<unsigned>(server.height));
      std::printf("Samples received: %u\n", static_cast<unsigned>(server.received));
      std::printf("Samples differing from the one before: %u\n", static_cast<unsigned>(server.differing));
    }
  }
  MFShutdown();
  CoUninitialize();
  return code;
}
