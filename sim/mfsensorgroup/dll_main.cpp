// Stand-in for the platform's mfsensorgroup.dll, which Wine lacks. Tests and the demo only.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
