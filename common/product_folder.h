#pragma once
#include <windows.h>

// The product folder "Vireta" under ProgramData holds files that every user's receiver and
// tool write and that the camera service (Local Service) reads, whoever created them first.
// Every writer that may create the folder creates it here, with this one descriptor:
// - SYSTEM and Administrators: full control of the folder and of everything in it;
// - interactive users: create files in the folder (nothing else on the folder itself), and
//   read and write of every file in it, inherited by each new file;
// - Local Service: read of every file in it, inherited likewise (the camera only reads);
// - OWNER RIGHTS: the folder's owner and each file's owner (whoever created it) get what
//   interactive users get there and nothing more; without these entries an owner keeps the
//   implicit right to rewrite the DACL and could take the others' access away;
// - protected, so that ProgramData's own inheritable entries (the creator's full control,
//   Users' read only) do not decide who may write the files.
inline constexpr wchar_t ProductFolderSddl[] =
    L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;;0x2;;;IU)(A;OIIO;FRFW;;;IU)(A;OIIO;FR;;;LS)"
    L"(A;;0x2;;;OW)(A;OIIO;FRFW;;;OW)";

// Creates `folder` (one level) with the descriptor above. S_OK when it was made, S_FALSE
// when something of that name exists already, which is left exactly as it is (no one
// rewrites another account's permissions); otherwise the error as an HRESULT.
HRESULT CreateProductFolder(const wchar_t* folder);

// Replaces CreateDirectoryW, so that tests see the attributes passed; null restores it.
using CreateDirectoryFunction = BOOL(WINAPI*)(LPCWSTR, LPSECURITY_ATTRIBUTES);
void SetCreateDirectoryForTesting(CreateDirectoryFunction function);
