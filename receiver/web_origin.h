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
//
// Browsers give every file page an origin of its own, so a file: URL's origin is the file:
// "file://", the host (none for a local path, also for "localhost") and the whole path without
// query or fragment, in the form that both a typed address and the browser's canonical one
// reach: escapes decoded (as UTF-8), backslashes as slashes, repeated slashes, "." and ".."
// resolved, a drive "C|" as "C:". None when the escapes are no UTF-8 or nothing names a file.
std::optional<std::wstring> WebOrigin(std::wstring_view url);

// True when both addresses have an origin and it is the same. Origins are compared without
// regard to the case of ASCII letters, as Windows compares file paths; other letters must
// match exactly, which at worst refuses the own file reached under another spelling.
bool IsSameOrigin(std::wstring_view pageUrl, std::wstring_view source);
