#pragma once
// The query that tells the page who asks: the installation identifier, when one is
// installed, and the receiver's version.
#include <string>
#include <string_view>

// Gives the installation identifier, or an empty string when there is none.
using InstallationIdSource = std::wstring (*)();

// Appends "installationId=<id>" (when the source gives one) and "clientVersion=0.1.3" to
// the URL's query, before the first "#": each after "?" while the part before the "#" has
// no "?", else after "&". A fragment stays as it was, behind the query. A null or empty URL
// is left alone and the source is not asked.
void AppendClientQueryFrom(std::wstring* url, InstallationIdSource readInstallationId);

// 36 characters: hexadecimal digits, with "-" at positions 8, 13, 18 and 23.
bool IsInstallationId(std::wstring_view text);

// The identifier that a file with these bytes holds: its first line (a carriage return
// before the line feed dropped and Ctrl-Z ending the file, as text mode reads it), each byte one character, when that
// line is a valid identifier; else empty.
std::wstring InstallationIdFromFileBytes(std::string_view bytes);
