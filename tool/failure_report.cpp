/*
 * Writes a failed step and its HRESULT to standard error.
 */
#include "tool/failure_report.h"

#include <cstdint>
#include <iomanip>
#include <iostream>
#include <sstream>

void ReportFailure(std::wstring_view label, HRESULT hr) {
  // Formatted apart so that std::wcerr keeps its own flags.
  std::wostringstream value;
  // The cast makes the code print as its unsigned bit pattern, padded to eight digits:
  // E_ACCESSDENIED comes out as 80070005.
  value << std::hex << std::uppercase << std::setw(8) << std::setfill(L'0') << static_cast<std::uint32_t>(hr);
  std::wcerr << label << L" failed (HRESULT 0x" << value.str() << L").\n";
  if (hr == E_ACCESSDENIED) {
    std::wcerr << L"Run from an elevated PowerShell and verify Windows camera privacy access is enabled.\n";
  }
}
