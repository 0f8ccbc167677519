#pragma once
#include <windows.h>
#include <mfapi.h>
#include <objbase.h>

// Undoes the start-up steps that succeeded, on every way out of wmain: Media Foundation
// first, then COM. wmain runs Shutdown itself on the ordinary path; the destructor covers
// the rest.
struct MediaFoundationScope {
  bool comInitialized = false;
  bool mfStarted = false;

  MediaFoundationScope() = default;
  MediaFoundationScope(const MediaFoundationScope&) = delete;
  MediaFoundationScope& operator=(const MediaFoundationScope&) = delete;
  ~MediaFoundationScope() { Shutdown(); }

  void Shutdown() {
    if (mfStarted) {
      MFShutdown();
      mfStarted = false;
    }
    if (comInitialized) {
      CoUninitialize();
      comInitialized = false;
    }
  }
};
