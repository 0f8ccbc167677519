#include "receiver/embedded_receiver_page.h"

// Stands in for the built-in test page until the page itself is embedded by the build.
extern const wchar_t EmbeddedReceiverPage[] =
    L"<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Vireta</title></head>"
    L"<body><p>Vireta built-in test page</p></body></html>";
