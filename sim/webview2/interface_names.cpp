/*
 * Gives an interface ID readable text: a linear search through a table of known WebView2
 * interfaces, with the ID's own GUID text as the fallback.
 */
#include "sim/webview2/interface_names.h"

#include "platform/webview2/webview2_platform.h"
#include "sim/webview2/json_text.h"

namespace vireta::sim {

std::string InterfaceName(REFIID iid) {
// One argument supplies both the address of the IID_ constant and the text, so the two cannot
// drift apart. An interface left out of the table is still reported, but in GUID form.
#define VIRETA_NAME(name) {&IID_##name, #name}
  static const struct {
    const IID* iid;
    const char* name;
  } names[] = {
      VIRETA_NAME(ICoreWebView2Environment),   VIRETA_NAME(ICoreWebView2Environment2),
      VIRETA_NAME(ICoreWebView2Environment3),  VIRETA_NAME(ICoreWebView2Environment4),
      VIRETA_NAME(ICoreWebView2Environment5),  VIRETA_NAME(ICoreWebView2Environment6),
      VIRETA_NAME(ICoreWebView2Environment7),  VIRETA_NAME(ICoreWebView2Environment8),
      VIRETA_NAME(ICoreWebView2Environment9),  VIRETA_NAME(ICoreWebView2Environment10),
      VIRETA_NAME(ICoreWebView2Environment11), VIRETA_NAME(ICoreWebView2Environment12),
      VIRETA_NAME(ICoreWebView2Controller),    VIRETA_NAME(ICoreWebView2),
      VIRETA_NAME(ICoreWebView2_2),            VIRETA_NAME(ICoreWebView2_3),
      VIRETA_NAME(ICoreWebView2_4),            VIRETA_NAME(ICoreWebView2_5),
      VIRETA_NAME(ICoreWebView2_6),            VIRETA_NAME(ICoreWebView2_7),
      VIRETA_NAME(ICoreWebView2_8),            VIRETA_NAME(ICoreWebView2_9),
      VIRETA_NAME(ICoreWebView2_10),           VIRETA_NAME(ICoreWebView2_11),
      VIRETA_NAME(ICoreWebView2_12),           VIRETA_NAME(ICoreWebView2_13),
      VIRETA_NAME(ICoreWebView2_14),           VIRETA_NAME(ICoreWebView2_15),
      VIRETA_NAME(ICoreWebView2_16),           VIRETA_NAME(ICoreWebView2_17),
      VIRETA_NAME(ICoreWebView2Settings),      VIRETA_NAME(ICoreWebView2SharedBuffer),
      VIRETA_NAME(ICoreWebView2WebMessageReceivedEventArgs),
      VIRETA_NAME(ICoreWebView2PermissionRequestedEventArgs),
      VIRETA_NAME(ICoreWebView2NavigationCompletedEventArgs),
  };
#undef VIRETA_NAME
  // Compares the full ID, so the order of the table has no effect on the answer as long as no ID
  // is listed twice.
  for (const auto& entry : names) {
    if (IsEqualIID(iid, *entry.iid)) return entry.name;
  }
  // A GUID in braces takes 38 characters, 39 with the terminator, so 40 leaves enough room.
  wchar_t text[40] = {};
  StringFromGUID2(iid, text, 40);
  return Utf8(text);
}

}  // namespace vireta::sim
