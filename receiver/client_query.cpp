#include "receiver/client_query.h"

#include <utility>

#include "receiver/page_reply_json.h"  // ReceiverVersionText

namespace {

void AppendPair(std::wstring& query, std::wstring_view key, std::wstring_view value) {
  query += query.find(L'?') == std::wstring::npos ? L'?' : L'&';
  query += key;
  query += L'=';
  query += value;
}

bool IsHexDigit(wchar_t c) {
  return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F');
}

}  // namespace

void AppendClientQueryFrom(std::wstring* url, InstallationIdSource readInstallationId) {
  if (url == nullptr || url->empty()) return;
  const std::wstring id = readInstallationId();
  // The query ends where the fragment begins; a pair behind the "#" would never reach the
  // page's query.
  const std::size_t hash = url->find(L'#');
  std::wstring query = url->substr(0, hash);
  if (!id.empty()) AppendPair(query, L"installationId", id);
  AppendPair(query, L"clientVersion", ReceiverVersionText);
  if (hash != std::wstring::npos) query.append(*url, hash);
  *url = std::move(query);
}

bool IsInstallationId(std::wstring_view text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? text[i] != L'-' : !IsHexDigit(text[i])) return false;
  }
  return true;
}

std::wstring InstallationIdFromFileBytes(std::string_view bytes) {
  bytes = bytes.substr(0, bytes.find('\x1A'));  // text mode ends a file at Ctrl-Z
  std::string_view line = bytes.substr(0, bytes.find('\n'));
  // A shorter line means a line feed was found. Without one, a trailing carriage return stays,
  // giving 37 characters, which the check rejects.
  if (line.size() < bytes.size() && !line.empty() && line.back() == '\r') line.remove_suffix(1);
  std::wstring text;
  text.reserve(line.size());
  // Going through unsigned char keeps bytes above 0x7F from being sign-extended.
  for (const char c : line) text += static_cast<wchar_t>(static_cast<unsigned char>(c));
  return IsInstallationId(text) ? text : std::wstring();
}
