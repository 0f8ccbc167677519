#pragma once
// Which page the receiver shows, from its command-line tail.
#include <string>
#include <string_view>

// The host name is this build's setting for the product's web host; the secure scheme and
// the path "/receiver" are fixed.
inline constexpr wchar_t DefaultReceiverUrl[] = L"https://app.vireta.io/receiver";

// The whole tail is one value, compared exactly: "--embedded" gives the empty URL (the
// built-in page); "--url=X" gives X, without one outer pair of double quotes; anything
// else the default page.
std::wstring ReceiverUrlFromCommandLine(std::wstring_view tail);
