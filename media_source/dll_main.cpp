// ViretaMediaSource.dll: an in-process COM server of one class. Registration is made outside.
#include <windows.h>

#include "media_source/class_factory.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
  return vireta::GetClassObject(rclsid, riid, ppv);
}

STDAPI DllCanUnloadNow() { return vireta::CanUnloadNow(); }
