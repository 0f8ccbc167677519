#pragma once
// Origins of page addresses, for telling the receiver's own page from any other that the
// browser control ends up on. Portable: text in, text out.
#include <optional>
#include <string>
#include <string_view>

// The origin of an absolute URL as "scheme://host" plus ":port" when the port is not the
// scheme's default, with scheme and host in lower case; "about:blank" for that document (the
// built-in page's source). None for an address without one to compare: data:, javascript:,
// other about: pages, relative or malformed text.
std::optional<std::wstring> WebOrigin(std::wstring_view url);

// True when both addresses have an origin and it is the same.
bool IsSameOrigin(std::wstring_view pageUrl, std::wstring_view source);
