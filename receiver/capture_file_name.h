#pragma once
// The name of a snapshot or recording file, from the local time of its creation.
#include <cstdint>
#include <string>

// The fields of the local time that the name uses (the day of the week is not one).
struct CaptureLocalTime {
  std::uint16_t year;
  std::uint16_t month;
  std::uint16_t day;
  std::uint16_t hour;
  std::uint16_t minute;
  std::uint16_t second;
  std::uint16_t milliseconds;
};

// How many names one local time offers: the plain one, then "-2" up to this number.
constexpr unsigned CaptureFileNamesPerTime = 1000;

// "Vireta-%04u%02u%02u-%02u%02u%02u-%03u.%s" with the extension (no dot), cut to 95
// characters as a 96-character buffer would. `number` 1 is that name; from 2 on "-<number>"
// goes before the dot, for a file whose time-based name is already taken.
std::wstring FormatCaptureFileName(const CaptureLocalTime& time, const wchar_t* extension, unsigned number);
