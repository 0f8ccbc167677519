/*
 * Picks the page address by comparing the tail as it stands, without trimming or splitting.
 */
#include "receiver/receiver_command_line.h"

std::wstring ReceiverUrlFromCommandLine(std::wstring_view tail) {
  constexpr std::wstring_view embedded = L"--embedded";
  constexpr std::wstring_view urlOption = L"--url=";
  if (tail == embedded) return {};
  if (tail.substr(0, urlOption.size()) == urlOption) {
    std::wstring_view url = tail.substr(urlOption.size());
    // The length test stops a lone quote from counting as both ends.
    if (url.size() >= 2 && url.front() == L'"' && url.back() == L'"') url = url.substr(1, url.size() - 2);
    return std::wstring(url);
  }
  return DefaultReceiverUrl;
}
