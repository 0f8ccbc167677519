/*
 * Reads the system clock as local hour, minute and second, through GetLocalTime on Windows and
 * localtime_r elsewhere.
 */
#include "media_source/local_time.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <ctime>
#endif

namespace vireta {

TimeOfDay CurrentLocalTimeOfDay() {
#if defined(_WIN32)
  SYSTEMTIME now;
  GetLocalTime(&now);
  return {now.wHour, now.wMinute, now.wSecond};
#else
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // Fills the caller's own struct, so concurrent calls share no static buffer.
  localtime_r(&now, &local);
  return {static_cast<std::uint32_t>(local.tm_hour), static_cast<std::uint32_t>(local.tm_min),
          static_cast<std::uint32_t>(local.tm_sec)};
#endif
}

}  // namespace vireta
