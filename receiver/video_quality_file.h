#pragma once
// Writes "video-quality.txt" in the product folder under ProgramData, which the media source
// reads at each activation to choose the size it offers first.
#include <string_view>

// "1080p" when the name is exactly "1080p", else "720p"; the folders are created as needed.
// False on any failure: ProgramData missing, empty or 260 characters or longer, folder or
// file not made, bytes not written.
bool WriteVideoQuality(std::wstring_view name);
