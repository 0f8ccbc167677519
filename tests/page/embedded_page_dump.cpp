// Writes the page that the receiver hands to the browser, as UTF-8, for the page tests.
#include <cstdio>
#include <string>

#include "receiver/embedded_receiver_page.h"

int main() {
  std::string text;
  for (const wchar_t* at = EmbeddedReceiverPage; *at != L'\0'; ++at) {
    const auto c = static_cast<char32_t>(*at);
    if (c < 0x80) {
      text += static_cast<char>(c);
    } else if (c < 0x800) {
      text += static_cast<char>(0xC0 | (c >> 6));
      text += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      text += static_cast<char>(0xE0 | (c >> 12));
      text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      text += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() ? 0 : 1;
}
