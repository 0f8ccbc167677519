#pragma once
// The installation identifier in "%ProgramData%\Vireta\installation-id.txt" and the page URL
// query built with it.
#include <string>

// The identifier on the file's first line, or empty when the variable, the file or a valid
// identifier is missing. Never reports a failure.
std::wstring ReadInstallationId();

// Appends the client query to a non-empty URL; reads the identifier file only then.
void AppendClientQuery(std::wstring* url);
