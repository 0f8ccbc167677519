/*
 * Declares the COM interfaces through which the program starts a browser, hosts it in a window,
 * exchanges messages with the page and shares memory with it. Control runs from a loader export to
 * the environment handler, then to CreateCoreWebView2Controller and its handler, whose controller
 * yields the browser through get_CoreWebView2. Settings and event handlers are reached from that
 * browser object. Shared buffers are created by ICoreWebView2Environment12 and posted by
 * ICoreWebView2_17. The runtime's objects bring their own vtables, so slot order, parameter sizes
 * and calling convention must match them exactly.
 */
#pragma once
// Our own WebView2 declarations, for toolchains without the WebView2 SDK. Every interface
// keeps the SDK's slot order; slots the program does not call are placeholders with the
// SDK's name and parameter types that answer E_NOTIMPL, so each used slot has its index.
// Include "platform/webview2/webview2.h" rather than this file.

#include <windows.h>
#include <unknwn.h>
#include <objidl.h>
#include <oaidl.h>
#include <eventtoken.h>

// The body makes a slot non-pure, so a class in the program that implements one of these
// interfaces has to override only the slots marked = 0; the others return E_NOTIMPL and leave
// their out parameters unwritten. The body runs only for such classes. An object supplied by the
// runtime has its own vtable, so a placeholder slot called on it reaches the runtime's method
// instead. The macro brings its own braces, which is why no semicolon follows its uses.
#define VIRETA_WV2_PLACEHOLDER \
  { return E_NOTIMPL; }

// ---- enums (4-byte) ----

typedef enum COREWEBVIEW2_PERMISSION_KIND {
  // The runtime writes one of these numbers through the pointer given to get_PermissionKind, so
  // the values are a binary contract: a camera request arrives as 2 and matches CAMERA only while
  // that constant is 2. A newer runtime may send a number that has no name here, so a switch over
  // the kind needs a default branch.
  COREWEBVIEW2_PERMISSION_KIND_UNKNOWN_PERMISSION = 0,
  COREWEBVIEW2_PERMISSION_KIND_MICROPHONE = 1,
  COREWEBVIEW2_PERMISSION_KIND_CAMERA = 2,
  COREWEBVIEW2_PERMISSION_KIND_GEOLOCATION = 3,
  COREWEBVIEW2_PERMISSION_KIND_NOTIFICATIONS = 4,
  COREWEBVIEW2_PERMISSION_KIND_OTHER_SENSORS = 5,
  COREWEBVIEW2_PERMISSION_KIND_CLIPBOARD_READ = 6,
  COREWEBVIEW2_PERMISSION_KIND_MULTIPLE_AUTOMATIC_DOWNLOADS = 7,
  COREWEBVIEW2_PERMISSION_KIND_FILE_READ_WRITE = 8,
  COREWEBVIEW2_PERMISSION_KIND_AUTOPLAY = 9,
  COREWEBVIEW2_PERMISSION_KIND_LOCAL_FONTS = 10,
  COREWEBVIEW2_PERMISSION_KIND_MIDI_SYSTEM_EXCLUSIVE_MESSAGES = 11,
  COREWEBVIEW2_PERMISSION_KIND_WINDOW_MANAGEMENT = 12,
} COREWEBVIEW2_PERMISSION_KIND;

// A permission handler's answer, passed to put_State. DEFAULT leaves the decision to the browser's
// normal behaviour, which may be a prompt to the user, so a handler that wants no prompt has to
// set ALLOW or DENY explicitly. Zero is DEFAULT, not a refusal: a zero-initialised variable passed
// on by mistake denies nothing.
typedef enum COREWEBVIEW2_PERMISSION_STATE {
  COREWEBVIEW2_PERMISSION_STATE_DEFAULT = 0,
  COREWEBVIEW2_PERMISSION_STATE_ALLOW = 1,
  COREWEBVIEW2_PERMISSION_STATE_DENY = 2,
} COREWEBVIEW2_PERMISSION_STATE;

// Chosen for each post as the second argument of PostSharedBufferToScript. It governs what page
// script may do with the memory, not what the program may do through the pointer from get_Buffer.
// Use READ_WRITE only when the page has to write results back, because both sides then touch the
// same bytes and must agree on who writes when.
typedef enum COREWEBVIEW2_SHARED_BUFFER_ACCESS {
  COREWEBVIEW2_SHARED_BUFFER_ACCESS_READ_ONLY = 0,
  COREWEBVIEW2_SHARED_BUFFER_ACCESS_READ_WRITE = 1,
} COREWEBVIEW2_SHARED_BUFFER_ACCESS;

// The reason for a failed navigation, read with get_WebErrorStatus. Zero means that the cause is
// unknown, not that the page loaded, so success has to be tested with get_IsSuccess first and this
// value used only to explain a failure.
typedef enum COREWEBVIEW2_WEB_ERROR_STATUS {
  COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN = 0,
  COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_COMMON_NAME_IS_INCORRECT = 1,
  COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_EXPIRED = 2,
  COREWEBVIEW2_WEB_ERROR_STATUS_CLIENT_CERTIFICATE_CONTAINS_ERRORS = 3,
  COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_REVOKED = 4,
  COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_IS_INVALID = 5,
  COREWEBVIEW2_WEB_ERROR_STATUS_SERVER_UNREACHABLE = 6,
  COREWEBVIEW2_WEB_ERROR_STATUS_TIMEOUT = 7,
  // The second ERROR_ in this name is the SDK's own spelling. Shortening it would let code build
  // against this header and then fail to build where WebView2.h is used.
  COREWEBVIEW2_WEB_ERROR_STATUS_ERROR_HTTP_INVALID_SERVER_RESPONSE = 8,
  COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_ABORTED = 9,
  COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_RESET = 10,
  COREWEBVIEW2_WEB_ERROR_STATUS_DISCONNECTED = 11,
  COREWEBVIEW2_WEB_ERROR_STATUS_CANNOT_CONNECT = 12,
  COREWEBVIEW2_WEB_ERROR_STATUS_HOST_NAME_NOT_RESOLVED = 13,
  // A navigation that is stopped or overtaken by a newer one can end with this status too, so it
  // does not by itself point to a network fault.
  COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED = 14,
  COREWEBVIEW2_WEB_ERROR_STATUS_REDIRECT_FAILED = 15,
  COREWEBVIEW2_WEB_ERROR_STATUS_UNEXPECTED_ERROR = 16,
  COREWEBVIEW2_WEB_ERROR_STATUS_VALID_AUTHENTICATION_CREDENTIALS_REQUIRED = 17,
  COREWEBVIEW2_WEB_ERROR_STATUS_VALID_PROXY_AUTHENTICATION_REQUIRED = 18,
} COREWEBVIEW2_WEB_ERROR_STATUS;

// Only in parameter lists of placeholder slots; their members are not needed.
typedef enum COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT { COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT_PNG = 0 } COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT;
// Slots 57 and 58 of ICoreWebView2 take this by value. Their placeholders have bodies, and a
// function with a body needs complete parameter types, so a real enum stands here where a forward
// declaration is enough for the interfaces that are passed by pointer.
typedef enum COREWEBVIEW2_WEB_RESOURCE_CONTEXT { COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL = 0 } COREWEBVIEW2_WEB_RESOURCE_CONTEXT;
// Parameter of the controller's MoveFocus at slot 12. If that slot is put to use, add the SDK's
// other enumerators with their exact numbers rather than casting an integer: with 0 as the sole
// enumerator, larger values lie outside the range this type is guaranteed to hold.
typedef enum COREWEBVIEW2_MOVE_FOCUS_REASON { COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC = 0 } COREWEBVIEW2_MOVE_FOCUS_REASON;
// Parameter of SetVirtualHostNameToFolderMapping, slot 71 in ICoreWebView2_3. The one name given
// maps to denial, so enabling that slot for real use also means adding the access kind that is
// wanted.
typedef enum COREWEBVIEW2_HOST_RESOURCE_ACCESS_KIND { COREWEBVIEW2_HOST_RESOURCE_ACCESS_KIND_DENY = 0 } COREWEBVIEW2_HOST_RESOURCE_ACCESS_KIND;
// Used both ways in ICoreWebView2_9: slot 93 takes a pointer to it and slot 94 takes it by value.
// The pointer form relies on the 4-byte size, since the callee writes that many bytes through it.
typedef enum COREWEBVIEW2_DEFAULT_DOWNLOAD_DIALOG_CORNER_ALIGNMENT { COREWEBVIEW2_DEFAULT_DOWNLOAD_DIALOG_CORNER_ALIGNMENT_TOP_LEFT = 0 } COREWEBVIEW2_DEFAULT_DOWNLOAD_DIALOG_CORNER_ALIGNMENT;
typedef enum COREWEBVIEW2_FAVICON_IMAGE_FORMAT { COREWEBVIEW2_FAVICON_IMAGE_FORMAT_PNG = 0 } COREWEBVIEW2_FAVICON_IMAGE_FORMAT;
// Argument of ShowPrintUI, slot 114 in ICoreWebView2_16.
typedef enum COREWEBVIEW2_PRINT_DIALOG_KIND { COREWEBVIEW2_PRINT_DIALOG_KIND_BROWSER = 0 } COREWEBVIEW2_PRINT_DIALOG_KIND;
// Argument of CreateContextMenuItem, slot 19 in ICoreWebView2Environment9.
typedef enum COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND { COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND_COMMAND = 0 } COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND;

// ---- interfaces that only appear in placeholder slots ----

struct ICoreWebView2WebResourceResponse;
// An incomplete type is enough here because the slots pass these interfaces by pointer, and the
// pointer's size does not depend on what it points to. The program can therefore neither call
// methods on them nor convert them to IUnknown. To use one, define it in full slot order, give it
// an entry in the identifier table, and replace the placeholder body of the slot that carries it
// with = 0. This one is produced by slot 8 of ICoreWebView2Environment2 and consumed by slot 63 of
// ICoreWebView2_2.
struct ICoreWebView2WebResourceRequest;
struct ICoreWebView2NewBrowserVersionAvailableEventHandler;
struct ICoreWebView2CreateCoreWebView2CompositionControllerCompletedHandler;
struct ICoreWebView2PointerInfo;
struct ICoreWebView2BrowserProcessExitedEventHandler;
// Shared by several slots: ICoreWebView2Environment6 creates it at 14, and the print methods at
// 80, 113 and 115 take it. Enabling any of those print slots with custom settings needs slot 14 as
// well.
struct ICoreWebView2PrintSettings;
struct ICoreWebView2ProcessInfosChangedEventHandler;
struct ICoreWebView2ProcessInfoCollection;
struct ICoreWebView2ContextMenuItem;
// Created by slot 20 of ICoreWebView2Environment10 and taken by slots 21 and 22 there, so these
// three placeholders have to be enabled with that dependency in mind.
struct ICoreWebView2ControllerOptions;
struct ICoreWebView2ZoomFactorChangedEventHandler;
struct ICoreWebView2MoveFocusRequestedEventHandler;
// One handler type serves both add_GotFocus and add_LostFocus of the controller. Its Invoke cannot
// tell from its type which event fired, so a program that uses both needs two handler objects or a
// flag in each.
struct ICoreWebView2FocusChangedEventHandler;
struct ICoreWebView2AcceleratorKeyPressedEventHandler;
// Used for the main frame at slot 7 and for child frames at slot 17 of ICoreWebView2, so the type
// alone does not say which of the two raised the event.
struct ICoreWebView2NavigationStartingEventHandler;
struct ICoreWebView2ContentLoadingEventHandler;
struct ICoreWebView2SourceChangedEventHandler;
struct ICoreWebView2HistoryChangedEventHandler;
struct ICoreWebView2ScriptDialogOpeningEventHandler;
struct ICoreWebView2ProcessFailedEventHandler;
struct ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler;
struct ICoreWebView2ExecuteScriptCompletedHandler;
struct ICoreWebView2CapturePreviewCompletedHandler;
// Receives the answer for slot 36 of ICoreWebView2 and for slot 99 of ICoreWebView2_11, which
// differ in that the latter also names a session.
struct ICoreWebView2CallDevToolsProtocolMethodCompletedHandler;
struct ICoreWebView2DevToolsProtocolEventReceiver;
struct ICoreWebView2NewWindowRequestedEventHandler;
struct ICoreWebView2DocumentTitleChangedEventHandler;
struct ICoreWebView2ContainsFullScreenElementChangedEventHandler;
struct ICoreWebView2WebResourceRequestedEventHandler;
struct ICoreWebView2WindowCloseRequestedEventHandler;
struct ICoreWebView2WebResourceResponseReceivedEventHandler;
struct ICoreWebView2DOMContentLoadedEventHandler;
struct ICoreWebView2CookieManager;
struct ICoreWebView2TrySuspendCompletedHandler;
struct ICoreWebView2FrameCreatedEventHandler;
struct ICoreWebView2DownloadStartingEventHandler;
struct ICoreWebView2ClientCertificateRequestedEventHandler;
struct ICoreWebView2PrintToPdfCompletedHandler;
struct ICoreWebView2IsMutedChangedEventHandler;
struct ICoreWebView2IsDocumentPlayingAudioChangedEventHandler;
struct ICoreWebView2IsDefaultDownloadDialogOpenChangedEventHandler;
struct ICoreWebView2BasicAuthenticationRequestedEventHandler;
struct ICoreWebView2ContextMenuRequestedEventHandler;
struct ICoreWebView2StatusBarTextChangedEventHandler;
struct ICoreWebView2Profile;
struct ICoreWebView2ServerCertificateErrorDetectedEventHandler;
struct ICoreWebView2ClearServerCertificateErrorActionsCompletedHandler;
struct ICoreWebView2FaviconChangedEventHandler;
struct ICoreWebView2GetFaviconCompletedHandler;
struct ICoreWebView2PrintCompletedHandler;
struct ICoreWebView2PrintToPdfStreamCompletedHandler;
// Appears in GetDeferral, slot 8 of the permission event arguments. As the type stays incomplete,
// a permission handler cannot postpone its answer through it and has to call put_State before its
// Invoke returns.
struct ICoreWebView2Deferral;

// ---- interfaces declared below ----

struct ICoreWebView2Environment;
// These names must be declared before the identifier table, since __CRT_UUID_DECL attaches an
// identifier to a type that is already known, and the table stands above the full definitions.
// They also let interfaces refer to each other in both directions: the environment takes a
// controller handler whose Invoke takes a controller.
struct ICoreWebView2Environment2;
struct ICoreWebView2Environment3;
struct ICoreWebView2Environment4;
struct ICoreWebView2Environment5;
struct ICoreWebView2Environment6;
struct ICoreWebView2Environment7;
struct ICoreWebView2Environment8;
struct ICoreWebView2Environment9;
struct ICoreWebView2Environment10;
struct ICoreWebView2Environment11;
struct ICoreWebView2Environment12;
// Ties one browser to a parent window. put_Bounds takes edges in the parent's client area, not a
// size: a view of 800 by 600 placed at 10, 20 is {10, 20, 810, 620}, and the program has to set it
// again when the window is resized. The rectangle goes by value, which puts 16 bytes on the stack
// on 32-bit x86, so it must not be turned into a pointer. Close ends the browser, so fetch and use
// get_CoreWebView2 before calling it.
struct ICoreWebView2Controller;
// The browser itself. Register handlers with the add_ methods before calling Navigate, or early
// events of that page can be missed, and keep the token each one writes, because the matching
// remove_ method needs it. Navigate returns once the load has been started; the outcome arrives
// later at the NavigationCompleted handler. PostWebMessageAsJson needs valid JSON text, while
// PostWebMessageAsString accepts any text and the page sees it as a string.
struct ICoreWebView2;
struct ICoreWebView2_2;
struct ICoreWebView2_3;
struct ICoreWebView2_4;
struct ICoreWebView2_5;
struct ICoreWebView2_6;
struct ICoreWebView2_7;
struct ICoreWebView2_8;
struct ICoreWebView2_9;
struct ICoreWebView2_10;
struct ICoreWebView2_11;
struct ICoreWebView2_12;
struct ICoreWebView2_13;
struct ICoreWebView2_14;
struct ICoreWebView2_15;
struct ICoreWebView2_16;
struct ICoreWebView2_17;
// Obtained from get_Settings. Change settings before the first Navigate, since a change applies to
// later navigations and not to the page already loaded. The three pure setters sit at 10, 12 and
// 14; the getters between them are kept although they are placeholders, because removing one would
// move every setter after it.
struct ICoreWebView2Settings;
struct ICoreWebView2SharedBuffer;
struct ICoreWebView2WebMessageReceivedEventArgs;
struct ICoreWebView2PermissionRequestedEventArgs;
struct ICoreWebView2NavigationCompletedEventArgs;
// The loader's asynchronous answer. Its Invoke has to check errorCode before it touches result,
// which holds no usable environment after a failure. The pointer is lent for the length of the
// call: AddRef it, or store it in a ComPtr, to keep the environment for creating controllers and
// shared buffers.
struct ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler;
struct ICoreWebView2CreateCoreWebView2ControllerCompletedHandler;
struct ICoreWebView2WebMessageReceivedEventHandler;
struct ICoreWebView2PermissionRequestedEventHandler;
struct ICoreWebView2NavigationCompletedEventHandler;
// All eight option slots are placeholders. A program class that derives from this and overrides
// none of them answers E_NOTIMPL to each option query, so an option has to be given by overriding
// its getter, with strings returned in CoTaskMemAlloc memory that the caller frees.
struct ICoreWebView2EnvironmentOptions;

// IID_X constants as the SDK names them, and __uuidof(X) for MinGW's ComPtr::As/IID_PPV_ARGS.
#ifdef __CRT_UUID_DECL
#define VIRETA_WV2_UUIDOF(name, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8) \
  __CRT_UUID_DECL(name, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8)
#else
// Without __CRT_UUID_DECL the table defines just the IID_ constants. __uuidof then has to come
// from the string in MIDL_INTERFACE, which such compilers attach to the struct as its uuid.
#define VIRETA_WV2_UUIDOF(name, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8)
#endif
// Pastes the name onto IID_, so the entry for ICoreWebView2 defines IID_ICoreWebView2 and also,
// where supported, makes __uuidof(ICoreWebView2) return the same value. Being inline constexpr,
// the constants can be included in many source files without duplicate symbols and need no import
// library. The macro ends its own declarations, so the entries carry no semicolon.
#define VIRETA_WV2_IID(name, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8) \
  inline constexpr IID IID_##name = {l, w1, w2, {b1, b2, b3, b4, b5, b6, b7, b8}}; \
  VIRETA_WV2_UUIDOF(name, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8)

// Each identifier stands twice, here and as the string in MIDL_INTERFACE, and both must agree. The
// string's fourth group is split into two bytes here: B96D755E-0319-4E92-A296-23436F46A1FC becomes
// 0xb96d755e, 0x0319, 0x4e92, then 0xa2, 0x96, 0x23 and so on. With a wrong digit QueryInterface
// fails, or, if the value belongs to another interface, returns a pointer whose vtable does not
// fit the struct. A new version needs its forward declaration, its entry here and its definition
// together.
VIRETA_WV2_IID(ICoreWebView2Environment, 0xb96d755e, 0x0319, 0x4e92, 0xa2, 0x96, 0x23, 0x43, 0x6f, 0x46, 0xa1, 0xfc)
VIRETA_WV2_IID(ICoreWebView2Environment2, 0x41f3632b, 0x5ef4, 0x404f, 0xad, 0x82, 0x2d, 0x60, 0x6c, 0x5a, 0x9a, 0x21)
VIRETA_WV2_IID(ICoreWebView2Environment3, 0x80a22ae3, 0xbe7c, 0x4ce2, 0xaf, 0xe1, 0x5a, 0x50, 0x05, 0x6c, 0xde, 0xeb)
VIRETA_WV2_IID(ICoreWebView2Environment4, 0x20944379, 0x6dcf, 0x41d6, 0xa0, 0xa0, 0xab, 0xc0, 0xfc, 0x50, 0xde, 0x0d)
VIRETA_WV2_IID(ICoreWebView2Environment5, 0x319e423d, 0xe0d7, 0x4b8d, 0x92, 0x54, 0xae, 0x94, 0x75, 0xde, 0x9b, 0x17)
VIRETA_WV2_IID(ICoreWebView2Environment6, 0xe59ee362, 0xacbd, 0x4857, 0x9a, 0x8e, 0xd3, 0x64, 0x4d, 0x94, 0x59, 0xa9)
VIRETA_WV2_IID(ICoreWebView2Environment7, 0x43c22296, 0x3bbd, 0x43a4, 0x9c, 0x00, 0x5c, 0x0d, 0xf6, 0xdd, 0x29, 0xa2)
VIRETA_WV2_IID(ICoreWebView2Environment8, 0xd6eb91dd, 0xc3d2, 0x45e5, 0xbd, 0x29, 0x6d, 0xc2, 0xbc, 0x4d, 0xe9, 0xcf)
VIRETA_WV2_IID(ICoreWebView2Environment9, 0xf06f41bf, 0x4b5a, 0x49d8, 0xb9, 0xf6, 0xfa, 0x16, 0xcd, 0x29, 0xf2, 0x74)
VIRETA_WV2_IID(ICoreWebView2Environment10, 0xee0eb9df, 0x6f12, 0x46ce, 0xb5, 0x3f, 0x3f, 0x47, 0xb9, 0xc9, 0x28, 0xe0)
VIRETA_WV2_IID(ICoreWebView2Environment11, 0xf0913dc6, 0xa0ec, 0x42ef, 0x98, 0x05, 0x91, 0xdf, 0xf3, 0xa2, 0x96, 0x6a)
VIRETA_WV2_IID(ICoreWebView2Environment12, 0xf503db9b, 0x739f, 0x48dd, 0xb1, 0x51, 0xfd, 0xfc, 0xf2, 0x53, 0xf5, 0x4e)
VIRETA_WV2_IID(ICoreWebView2Controller, 0x4d00c0d1, 0x9434, 0x4eb6, 0x80, 0x78, 0x86, 0x97, 0xa5, 0x60, 0x33, 0x4f)
VIRETA_WV2_IID(ICoreWebView2, 0x76eceacb, 0x0462, 0x4d94, 0xac, 0x83, 0x42, 0x3a, 0x67, 0x93, 0x77, 0x5e)
VIRETA_WV2_IID(ICoreWebView2_2, 0x9e8f0cf8, 0xe670, 0x4b5e, 0xb2, 0xbc, 0x73, 0xe0, 0x61, 0xe3, 0x18, 0x4c)
VIRETA_WV2_IID(ICoreWebView2_3, 0xa0d6df20, 0x3b92, 0x416d, 0xaa, 0x0c, 0x43, 0x7a, 0x9c, 0x72, 0x78, 0x57)
VIRETA_WV2_IID(ICoreWebView2_4, 0x20d02d59, 0x6df2, 0x42dc, 0xbd, 0x06, 0xf9, 0x8a, 0x69, 0x4b, 0x13, 0x02)
VIRETA_WV2_IID(ICoreWebView2_5, 0xbedb11b8, 0xd63c, 0x11eb, 0xb8, 0xbc, 0x02, 0x42, 0xac, 0x13, 0x00, 0x03)
VIRETA_WV2_IID(ICoreWebView2_6, 0x499aadac, 0xd92c, 0x4589, 0x8a, 0x75, 0x11, 0x1b, 0xfc, 0x16, 0x77, 0x95)
VIRETA_WV2_IID(ICoreWebView2_7, 0x79c24d83, 0x09a3, 0x45ae, 0x94, 0x18, 0x48, 0x7f, 0x32, 0xa5, 0x87, 0x40)
VIRETA_WV2_IID(ICoreWebView2_8, 0xe9632730, 0x6e1e, 0x43ab, 0xb7, 0xb8, 0x7b, 0x2c, 0x9e, 0x62, 0xe0, 0x94)
VIRETA_WV2_IID(ICoreWebView2_9, 0x4d7b2eab, 0x9fdc, 0x468d, 0xb9, 0x98, 0xa9, 0x26, 0x0b, 0x5e, 0xd6, 0x51)
VIRETA_WV2_IID(ICoreWebView2_10, 0xb1690564, 0x6f5a, 0x4983, 0x8e, 0x48, 0x31, 0xd1, 0x14, 0x3f, 0xec, 0xdb)
VIRETA_WV2_IID(ICoreWebView2_11, 0x0be78e56, 0xc193, 0x4051, 0xb9, 0x43, 0x23, 0xb4, 0x60, 0xc0, 0x8b, 0xdb)
VIRETA_WV2_IID(ICoreWebView2_12, 0x35d69927, 0xbcfa, 0x4566, 0x93, 0x49, 0x6b, 0x3e, 0x0d, 0x15, 0x4c, 0xac)
VIRETA_WV2_IID(ICoreWebView2_13, 0xf75f09a8, 0x667e, 0x4983, 0x88, 0xd6, 0xc8, 0x77, 0x3f, 0x31, 0x5e, 0x84)
VIRETA_WV2_IID(ICoreWebView2_14, 0x6daa4f10, 0x4a90, 0x4753, 0x88, 0x98, 0x77, 0xc5, 0xdf, 0x53, 0x41, 0x65)
VIRETA_WV2_IID(ICoreWebView2_15, 0x517b2d1d, 0x7dae, 0x4a66, 0xa4, 0xf4, 0x10, 0x35, 0x2f, 0xfb, 0x95, 0x18)
VIRETA_WV2_IID(ICoreWebView2_16, 0x0eb34dc9, 0x9f91, 0x41e1, 0x86, 0x39, 0x95, 0xcd, 0x59, 0x43, 0x90, 0x6b)
VIRETA_WV2_IID(ICoreWebView2_17, 0x702e75d4, 0xfd44, 0x434d, 0x9d, 0x70, 0x1a, 0x68, 0xa6, 0xb1, 0x19, 0x2a)
VIRETA_WV2_IID(ICoreWebView2Settings, 0xe562e4f0, 0xd7fa, 0x43ac, 0x8d, 0x71, 0xc0, 0x51, 0x50, 0x49, 0x9f, 0x00)
VIRETA_WV2_IID(ICoreWebView2SharedBuffer, 0xb747a495, 0x0c6f, 0x449e, 0x97, 0xb8, 0x2f, 0x81, 0xe9, 0xd6, 0xab, 0x43)
VIRETA_WV2_IID(ICoreWebView2WebMessageReceivedEventArgs, 0x0f99a40c, 0xe962, 0x4207, 0x9e, 0x92, 0xe3, 0xd5, 0x42, 0xef, 0xf8, 0x49)
VIRETA_WV2_IID(ICoreWebView2PermissionRequestedEventArgs, 0x973ae2ef, 0xff18, 0x4894, 0x8f, 0xb2, 0x3c, 0x75, 0x8f, 0x04, 0x68, 0x10)
VIRETA_WV2_IID(ICoreWebView2NavigationCompletedEventArgs, 0x30d68b7d, 0x20d9, 0x4752, 0xa9, 0xca, 0xec, 0x84, 0x48, 0xfb, 0xb5, 0xc1)
VIRETA_WV2_IID(ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, 0x4e8a3389, 0xc9d8, 0x4bd2, 0xb6, 0xb5, 0x12, 0x4f, 0xee, 0x6c, 0xc1, 0x4d)
VIRETA_WV2_IID(ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, 0x6c4819f3, 0xc9b7, 0x4260, 0x81, 0x27, 0xc9, 0xf5, 0xbd, 0xe7, 0xf6, 0x8c)
VIRETA_WV2_IID(ICoreWebView2WebMessageReceivedEventHandler, 0x57213f19, 0x00e6, 0x49fa, 0x8e, 0x07, 0x89, 0x8e, 0xa0, 0x1e, 0xcb, 0xd2)
VIRETA_WV2_IID(ICoreWebView2PermissionRequestedEventHandler, 0x15e1c6a3, 0xc72a, 0x4df3, 0x91, 0xd7, 0xd0, 0x97, 0xfb, 0xec, 0x6b, 0xfd)
VIRETA_WV2_IID(ICoreWebView2NavigationCompletedEventHandler, 0xd33a35bf, 0x1c49, 0x4f98, 0x93, 0xab, 0x00, 0x6e, 0x05, 0x33, 0xfe, 0x1c)
VIRETA_WV2_IID(ICoreWebView2EnvironmentOptions, 0x2fde08a8, 0x1e9a, 0x4766, 0x8c, 0x05, 0x95, 0xa9, 0xce, 0xb9, 0xd1, 0xc5)

// ---- handlers (implemented by the program): one Invoke at slot 3 ----

MIDL_INTERFACE("4E8A3389-C9D8-4BD2-B6B5-124FEE6CC14D")
ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT errorCode, ICoreWebView2Environment* result) = 0;
};

// Passed to CreateCoreWebView2Controller, which returns before the controller exists. The HRESULT
// of that call says only whether the request was accepted; errorCode here says whether the
// controller was made. The program must hold its own reference to result, because releasing the
// last one would end the controller after Invoke returns.
MIDL_INTERFACE("6C4819F3-C9B7-4260-8127-C9F5BDE7F68C")
ICoreWebView2CreateCoreWebView2ControllerCompletedHandler : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT errorCode, ICoreWebView2Controller* result) = 0;
};

// Registered with add_WebMessageReceived. Both pointers are borrowed, so text needed later has to
// be read from args and copied before returning. Calls arrive on the thread that created the
// browser, so long work in Invoke holds up that thread's window messages and further events.
MIDL_INTERFACE("57213F19-00E6-49FA-8E07-898EA01ECBD2")
ICoreWebView2WebMessageReceivedEventHandler : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                           ICoreWebView2WebMessageReceivedEventArgs* args) = 0;
};

// Registered with add_PermissionRequested. The answer travels back through args and not through
// the return value: returning S_OK without calling put_State leaves the state at what it was,
// rather than granting the request.
MIDL_INTERFACE("15E1C6A3-C72A-4DF3-91D7-D097FBEC6BFD")
ICoreWebView2PermissionRequestedEventHandler : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                           ICoreWebView2PermissionRequestedEventArgs* args) = 0;
};

// Called when a navigation ends, whether it worked or failed, so arrival of the event is no proof
// that the page is shown. The same type is named by slot 19 for frames, but in this header only
// slot 15 is marked as used.
MIDL_INTERFACE("D33A35BF-1C49-4F98-93AB-006E0533FE1C")
ICoreWebView2NavigationCompletedEventHandler : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                           ICoreWebView2NavigationCompletedEventArgs* args) = 0;
};

// ---- environment options (the loader takes it; NULL is allowed) ----

MIDL_INTERFACE("2FDE08A8-1E9A-4766-8C05-95A9CEB9D1C5")
ICoreWebView2EnvironmentOptions : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR*) VIRETA_WV2_PLACEHOLDER    // 3
  virtual HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR) VIRETA_WV2_PLACEHOLDER    // 4
  virtual HRESULT STDMETHODCALLTYPE get_Language(LPWSTR*) VIRETA_WV2_PLACEHOLDER                      // 5
  virtual HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR) VIRETA_WV2_PLACEHOLDER                      // 6
  virtual HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR*) VIRETA_WV2_PLACEHOLDER // 7
  virtual HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR) VIRETA_WV2_PLACEHOLDER // 8
  virtual HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL*) VIRETA_WV2_PLACEHOLDER // 9
  virtual HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL) VIRETA_WV2_PLACEHOLDER  // 10
};

// ---- settings, shared buffer, event arguments ----

MIDL_INTERFACE("E562E4F0-D7FA-43AC-8D71-C05150499F00")
ICoreWebView2Settings : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_IsScriptEnabled(BOOL*) VIRETA_WV2_PLACEHOLDER                  // 3
  virtual HRESULT STDMETHODCALLTYPE put_IsScriptEnabled(BOOL) VIRETA_WV2_PLACEHOLDER                   // 4
  virtual HRESULT STDMETHODCALLTYPE get_IsWebMessageEnabled(BOOL*) VIRETA_WV2_PLACEHOLDER              // 5
  virtual HRESULT STDMETHODCALLTYPE put_IsWebMessageEnabled(BOOL) VIRETA_WV2_PLACEHOLDER               // 6
  virtual HRESULT STDMETHODCALLTYPE get_AreDefaultScriptDialogsEnabled(BOOL*) VIRETA_WV2_PLACEHOLDER   // 7
  virtual HRESULT STDMETHODCALLTYPE put_AreDefaultScriptDialogsEnabled(BOOL) VIRETA_WV2_PLACEHOLDER    // 8
  virtual HRESULT STDMETHODCALLTYPE get_IsStatusBarEnabled(BOOL*) VIRETA_WV2_PLACEHOLDER               // 9
  virtual HRESULT STDMETHODCALLTYPE put_IsStatusBarEnabled(BOOL isStatusBarEnabled) = 0;               // 10
  virtual HRESULT STDMETHODCALLTYPE get_AreDevToolsEnabled(BOOL*) VIRETA_WV2_PLACEHOLDER               // 11
  virtual HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL areDevToolsEnabled) = 0;               // 12
  virtual HRESULT STDMETHODCALLTYPE get_AreDefaultContextMenusEnabled(BOOL*) VIRETA_WV2_PLACEHOLDER    // 13
  virtual HRESULT STDMETHODCALLTYPE put_AreDefaultContextMenusEnabled(BOOL enabled) = 0;               // 14
  virtual HRESULT STDMETHODCALLTYPE get_AreHostObjectsAllowed(BOOL*) VIRETA_WV2_PLACEHOLDER            // 15
  virtual HRESULT STDMETHODCALLTYPE put_AreHostObjectsAllowed(BOOL) VIRETA_WV2_PLACEHOLDER             // 16
  virtual HRESULT STDMETHODCALLTYPE get_IsZoomControlEnabled(BOOL*) VIRETA_WV2_PLACEHOLDER             // 17
  virtual HRESULT STDMETHODCALLTYPE put_IsZoomControlEnabled(BOOL) VIRETA_WV2_PLACEHOLDER              // 18
  virtual HRESULT STDMETHODCALLTYPE get_IsBuiltInErrorPageEnabled(BOOL*) VIRETA_WV2_PLACEHOLDER        // 19
  virtual HRESULT STDMETHODCALLTYPE put_IsBuiltInErrorPageEnabled(BOOL) VIRETA_WV2_PLACEHOLDER         // 20
};

// Memory shared between the program and page script, created at slot 24 of
// ICoreWebView2Environment12. The order is create, get_Buffer, fill, post with
// PostSharedBufferToScript, and Close when the program no longer needs it. The pointer from
// get_Buffer belongs to this object: do not free it, and do not use it after Close. get_Size gives
// the limit for writes in bytes, as 64 bits even in a 32-bit program.
MIDL_INTERFACE("B747A495-0C6F-449E-97B8-2F81E9D6AB43")
ICoreWebView2SharedBuffer : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_Size(UINT64* value) = 0;                  // 3
  virtual HRESULT STDMETHODCALLTYPE get_Buffer(BYTE** value) = 0;                 // 4
  virtual HRESULT STDMETHODCALLTYPE OpenStream(IStream** value) = 0;              // 5
  virtual HRESULT STDMETHODCALLTYPE get_FileMappingHandle(HANDLE* value) = 0;     // 6
  virtual HRESULT STDMETHODCALLTYPE Close() = 0;                                  // 7
};

// One message from the page. Each method returns a new string that the caller releases with
// CoTaskMemFree. If the page posts the string hi, get_WebMessageAsJson gives it with JSON quotes,
// four characters, and TryGetWebMessageAsString gives the bare two. If the page posts an object,
// the latter fails, so its HRESULT must be checked before the string is used. get_Source tells
// which document sent the message, which matters once other pages can load.
MIDL_INTERFACE("0F99A40C-E962-4207-9E92-E3D542EFF849")
ICoreWebView2WebMessageReceivedEventArgs : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* value) = 0;                // 3
  virtual HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* value) = 0;      // 4
  virtual HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* value) = 0;  // 5
};

// One permission request and its answer. Read get_PermissionKind and, where the answer depends on
// the site, get_Uri, whose string the caller frees with CoTaskMemFree; then call put_State.
// get_IsUserInitiated writes a 4-byte BOOL, so pass the address of a BOOL and not of a C++ bool.
MIDL_INTERFACE("973AE2EF-FF18-4894-8FB2-3C758F046810")
ICoreWebView2PermissionRequestedEventArgs : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;                                            // 3
  virtual HRESULT STDMETHODCALLTYPE get_PermissionKind(COREWEBVIEW2_PERMISSION_KIND* permissionKind) = 0; // 4
  virtual HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* isUserInitiated) = 0;                       // 5
  virtual HRESULT STDMETHODCALLTYPE get_State(COREWEBVIEW2_PERMISSION_STATE* state) = 0;                  // 6
  virtual HRESULT STDMETHODCALLTYPE put_State(COREWEBVIEW2_PERMISSION_STATE state) = 0;                   // 7
  virtual HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral**) VIRETA_WV2_PLACEHOLDER            // 8
};

// Result of one navigation. get_NavigationId tells overlapping navigations apart: when a second
// Navigate overtakes the first, the failure of the first still arrives, and without the id it
// could be taken for a failure of the second.
MIDL_INTERFACE("30D68B7D-20D9-4752-A9CA-EC8448FBB5C1")
ICoreWebView2NavigationCompletedEventArgs : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_IsSuccess(BOOL* isSuccess) = 0;                                   // 3
  virtual HRESULT STDMETHODCALLTYPE get_WebErrorStatus(COREWEBVIEW2_WEB_ERROR_STATUS* webErrorStatus) = 0; // 4
  virtual HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* navigationId) = 0;                           // 5
};

// ---- environment chain ----

MIDL_INTERFACE("B96D755E-0319-4E92-A296-23436F46A1FC")
ICoreWebView2Environment : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND parentWindow, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) = 0;  // 3
  virtual HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IStream*, int, LPCWSTR, LPCWSTR,
      ICoreWebView2WebResourceResponse**) VIRETA_WV2_PLACEHOLDER                                    // 4
  virtual HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR*) VIRETA_WV2_PLACEHOLDER        // 5
  virtual HRESULT STDMETHODCALLTYPE add_NewBrowserVersionAvailable(
      ICoreWebView2NewBrowserVersionAvailableEventHandler*, EventRegistrationToken*) VIRETA_WV2_PLACEHOLDER  // 6
  virtual HRESULT STDMETHODCALLTYPE remove_NewBrowserVersionAvailable(EventRegistrationToken) VIRETA_WV2_PLACEHOLDER  // 7
};

// Starts at slot 8 because IUnknown fills 0 to 2 and the base environment 3 to 7. Single
// inheritance appends new slots after the inherited ones, so the versions must form one chain in
// this order. Versions 2 to 11 have no pure slots of their own; they are here to bring
// CreateSharedBuffer to its index.
MIDL_INTERFACE("41F3632B-5EF4-404F-AD82-2D606C5A9A21")
ICoreWebView2Environment2 : public ICoreWebView2Environment {
  virtual HRESULT STDMETHODCALLTYPE CreateWebResourceRequest(LPCWSTR, LPCWSTR, IStream*, LPCWSTR,
      ICoreWebView2WebResourceRequest**) VIRETA_WV2_PLACEHOLDER  // 8
};

// Slots 9 and 10. The first returns its result through a handler and the second through an out
// pointer, but each still costs exactly one slot; the number of source lines a declaration takes
// has no bearing on the index.
MIDL_INTERFACE("80A22AE3-BE7C-4CE2-AFE1-5A50056CDEEB")
ICoreWebView2Environment3 : public ICoreWebView2Environment2 {
  virtual HRESULT STDMETHODCALLTYPE CreateCoreWebView2CompositionController(HWND,
      ICoreWebView2CreateCoreWebView2CompositionControllerCompletedHandler*) VIRETA_WV2_PLACEHOLDER  // 9
  virtual HRESULT STDMETHODCALLTYPE CreateCoreWebView2PointerInfo(ICoreWebView2PointerInfo**) VIRETA_WV2_PLACEHOLDER  // 10
};

// A single slot, 11. The version stays a struct of its own because its identifier names the
// interface that ends here, and the next one derives from it.
MIDL_INTERFACE("20944379-6DCF-41D6-A0A0-ABC0FC50DE0D")
ICoreWebView2Environment4 : public ICoreWebView2Environment3 {
  virtual HRESULT STDMETHODCALLTYPE GetAutomationProviderForWindow(HWND, IUnknown**) VIRETA_WV2_PLACEHOLDER  // 11
};

// An add and remove pair at 12 and 13. The first writes an EventRegistrationToken through a
// pointer, and the second takes the same 8-byte token by value; giving both the same form would
// change the arguments of the call.
MIDL_INTERFACE("319E423D-E0D7-4B8D-9254-AE9475DE9B17")
ICoreWebView2Environment5 : public ICoreWebView2Environment4 {
  virtual HRESULT STDMETHODCALLTYPE add_BrowserProcessExited(ICoreWebView2BrowserProcessExitedEventHandler*,
      EventRegistrationToken*) VIRETA_WV2_PLACEHOLDER                                                      // 12
  virtual HRESULT STDMETHODCALLTYPE remove_BrowserProcessExited(EventRegistrationToken) VIRETA_WV2_PLACEHOLDER  // 13
};

// Slot 14. The bodies in these placeholders are defined inside the struct and so are inline, which
// lets the header be included by several source files without duplicate definitions.
MIDL_INTERFACE("E59EE362-ACBD-4857-9A8E-D3644D9459A9")
ICoreWebView2Environment6 : public ICoreWebView2Environment5 {
  virtual HRESULT STDMETHODCALLTYPE CreatePrintSettings(ICoreWebView2PrintSettings**) VIRETA_WV2_PLACEHOLDER  // 14
};

// Slot 15. Had a program class to override this getter, it would have to return memory from
// CoTaskMemAlloc, since COM callers free such strings themselves.
MIDL_INTERFACE("43C22296-3BBD-43A4-9C00-5C0DF6DD29A2")
ICoreWebView2Environment7 : public ICoreWebView2Environment6 {
  virtual HRESULT STDMETHODCALLTYPE get_UserDataFolder(LPWSTR*) VIRETA_WV2_PLACEHOLDER  // 15
};

// Three slots, 16 to 18. Dropping the last because nobody calls it would shift the next version to
// 18 and leave CreateSharedBuffer at 23, where the runtime has a different method.
MIDL_INTERFACE("D6EB91DD-C3D2-45E5-BD29-6DC2BC4DE9CF")
ICoreWebView2Environment8 : public ICoreWebView2Environment7 {
  virtual HRESULT STDMETHODCALLTYPE add_ProcessInfosChanged(ICoreWebView2ProcessInfosChangedEventHandler*,
      EventRegistrationToken*) VIRETA_WV2_PLACEHOLDER                                                    // 16
  virtual HRESULT STDMETHODCALLTYPE remove_ProcessInfosChanged(EventRegistrationToken) VIRETA_WV2_PLACEHOLDER  // 17
  virtual HRESULT STDMETHODCALLTYPE GetProcessInfos(ICoreWebView2ProcessInfoCollection**) VIRETA_WV2_PLACEHOLDER  // 18
};

// Slot 19, with a mix of a string, a stream and an enum. The calling convention macro matters as
// much as the types: on 32-bit x86 STDMETHODCALLTYPE makes the callee clear the stack, so a
// declaration without it would corrupt the stack pointer.
MIDL_INTERFACE("F06F41BF-4B5A-49D8-B9F6-FA16CD29F274")
ICoreWebView2Environment9 : public ICoreWebView2Environment8 {
  virtual HRESULT STDMETHODCALLTYPE CreateContextMenuItem(LPCWSTR, IStream*, COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND,
      ICoreWebView2ContextMenuItem**) VIRETA_WV2_PLACEHOLDER  // 19
};

// Slots 20 to 22. Slot 21 is the variant of CreateCoreWebView2Controller that takes options, and
// it reports to the same handler type, so moving to it would leave the program's controller
// handler unchanged.
MIDL_INTERFACE("EE0EB9DF-6F12-46CE-B53F-3F47B9C928E0")
ICoreWebView2Environment10 : public ICoreWebView2Environment9 {
  virtual HRESULT STDMETHODCALLTYPE CreateCoreWebView2ControllerOptions(ICoreWebView2ControllerOptions**) VIRETA_WV2_PLACEHOLDER  // 20
  virtual HRESULT STDMETHODCALLTYPE CreateCoreWebView2ControllerWithOptions(HWND, ICoreWebView2ControllerOptions*,
      ICoreWebView2CreateCoreWebView2ControllerCompletedHandler*) VIRETA_WV2_PLACEHOLDER  // 21
  virtual HRESULT STDMETHODCALLTYPE CreateCoreWebView2CompositionControllerWithOptions(HWND,
      ICoreWebView2ControllerOptions*, ICoreWebView2CreateCoreWebView2CompositionControllerCompletedHandler*)
      VIRETA_WV2_PLACEHOLDER  // 22
};

// Slot 23, the last placeholder before the one the program calls.
MIDL_INTERFACE("F0913DC6-A0EC-42EF-9805-91DFF3A2966A")
ICoreWebView2Environment11 : public ICoreWebView2Environment10 {
  virtual HRESULT STDMETHODCALLTYPE get_FailureReportFolderPath(LPWSTR*) VIRETA_WV2_PLACEHOLDER  // 23
};

// Slot 24, at byte offset 24 * 8 = 192 of the vtable in a 64-bit program. The loader hands out the
// base interface, so get this one with QueryInterface or ComPtr::As and never by a cast: an older
// runtime answers E_NOINTERFACE, and the program then has to do without shared buffers. Size is in
// bytes, and the caller owns the reference written to value.
MIDL_INTERFACE("F503DB9B-739F-48DD-B151-FDFCF253F54E")
ICoreWebView2Environment12 : public ICoreWebView2Environment11 {
  virtual HRESULT STDMETHODCALLTYPE CreateSharedBuffer(UINT64 Size, ICoreWebView2SharedBuffer** value) = 0;  // 24
};

// ---- controller ----

MIDL_INTERFACE("4D00C0D1-9434-4EB6-8078-8697A560334F")
ICoreWebView2Controller : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL*) VIRETA_WV2_PLACEHOLDER           // 3
  virtual HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL) VIRETA_WV2_PLACEHOLDER            // 4
  virtual HRESULT STDMETHODCALLTYPE get_Bounds(RECT* bounds) = 0;                         // 5
  virtual HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) = 0;                          // 6
  virtual HRESULT STDMETHODCALLTYPE get_ZoomFactor(double*) VIRETA_WV2_PLACEHOLDER        // 7
  virtual HRESULT STDMETHODCALLTYPE put_ZoomFactor(double) VIRETA_WV2_PLACEHOLDER         // 8
  virtual HRESULT STDMETHODCALLTYPE add_ZoomFactorChanged(ICoreWebView2ZoomFactorChangedEventHandler*,
      EventRegistrationToken*) VIRETA_WV2_PLACEHOLDER                                     // 9
  virtual HRESULT STDMETHODCALLTYPE remove_ZoomFactorChanged(EventRegistrationToken) VIRETA_WV2_PLACEHOLDER  // 10
  virtual HRESULT STDMETHODCALLTYPE SetBoundsAndZoomFactor(RECT, double) VIRETA_WV2_PLACEHOLDER  // 11
  virtual HRESULT STDMETHODCALLTYPE MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON) VIRETA_WV2_PLACEHOLDER  // 12
  virtual HRESULT STDMETHODCALLTYPE add_MoveFocusRequested(ICoreWebView2MoveFocusRequestedEventHandler*,
      EventRegistrationToken*) VIRETA_WV2_PLACEHOLDER                                     // 13
  virtual HRESULT STDMETHODCALLTYPE remove_MoveFocusRequested(EventRegistrationToken) VIRETA_WV2_PLACEHOLDER  // 14
  virtual HRESULT STDMETHODCALLTYPE add_GotFocus(ICoreWebView2FocusChangedEventHandler*,
      EventRegistrationToken*) VIRETA_WV2_PLACEHOLDER                                     // 15
  virtual HRESULT STDMETHODCALLTYPE remove_GotFocus(EventRegistrationToken) VIRETA_WV2_PLACEHOLDER  // 16
  virtual HRESULT STDMETHODCALLTYPE add_LostFocus(ICoreWebView2FocusChangedEventHandler*,
      EventRegistrationToken*) VIRETA_WV2_PLACEHOLDER                                     // 17
  virtual HRESULT STDMETHODCALLTYPE remove_LostFocus(EventRegistrationToken) VIRETA_WV2_PLACEHOLDER  // 18
  virtual HRESULT STDMETHODCALLTYPE add_AcceleratorKeyPressed(ICoreWebView2AcceleratorKeyPressedEventHandler*,
      EventRegistrationToken*) VIRETA_WV2_PLACEHOLDER                                     // 19
  virtual HRESULT STDMETHODCALLTYPE remove_AcceleratorKeyPressed(EventRegistrationToken) VIRETA_WV2_PLACEHOLDER  // 20
  virtual HRESULT STDMETHODCALLTYPE get_ParentWindow(HWND*) VIRETA_WV2_PLACEHOLDER        // 21
  virtual HRESULT STDMETHODCALLTYPE put_ParentWindow(HWND) VIRETA_WV2_PLACEHOLDER         // 22
  virtual HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() VIRETA_WV2_PLACEHOLDER  // 23
  virtual HRESULT STDMETHODCALLTYPE Close() = 0;                                          // 24
  virtual HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** coreWebView2) = 0;   // 25
};

// ---- browser chain ----

MIDL_INTERFACE("76ECEACB-0462-4D94-AC83-423A6793775E")
ICoreWebView2 : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) = 0;  // 3
  virtual HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) = 0;                         // 4
  virtual HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) = 0;                           // 5
  virtual HRESULT STDMETHODCALLTYPE NavigateToString(LPCWSTR htmlContent) = 0;           // 6
  virtual HRESULT STDMETHODCALLTYPE add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler*,
      EventRegistrationToken*) VIRETA_WV2_PLACEHOLDER                                    // 7
  virtual HRESULT STDMETHODCALLTYPE remove_NavigationStarting(EventRegistrationToken) VIRETA_WV2_PLACEHOLDER  // 8
  virtual HRESULT STDMETHODCALLTYPE add_ContentLoading(ICoreWebView2ContentLoadingEventHandler*,
      EventRegistrationToken*) VIRETA_WV2_PLACEHOLDER                                    // 9
  virtual HRESULT STDMETHODCALLTYPE remove_ContentLoading(EventRegistrationToken) VIRETA_WV2_PLACEHOLDER  // 10
  virtual HRESULT STDMETHODCALLTYPE add_SourceChanged(ICoreWebView2SourceChangedEventHandler*,
      EventRegistrationToken*) VIRETA_WV2_PLACEHOLDER                                    // 11
  virtual HRESULT STDMETHODCALLTYPE remove_SourceChanged(EventRegistrationToken) VIRETA_WV2_PLACEHOLDER  // 12
  virtual HRESULT STDMETHODCALLTYPE add_HistoryChanged(ICoreWebView2HistoryChangedEventHandler*,
      EventRegistrationToken*) VIRETA_WV2_PLACEHOLDER                                    // 13
  virtual HRESULT STDMETHODCALLTYPE remove_HistoryChanged(EventRegistrationToken) VIRETA_WV2_PLACEHOLDER  // 14
  virtual HRESULT STDMETHODCALLTYPE add_NavigationCompleted(
      ICoreWebView2NavigationCompletedEventHandler* eventHandler, EventRegistrationToken* token) = 0;  // 15
  virtual HRESULT STDMETHODCALLTYPE remove_NavigationCompleted(EventRegistrationToken token) = 0;  // 16
  virtual HRESULT STDMETHODCALLTYPE add_FrameNavigationStarting(ICoreWebView2NavigationStartingEventHandler*,
      EventRegistrationToken*) VIRETA_WV2_PLACEHOLDER                                    // 17
  virtual HRESULT STDMETHODCALLTYPE remove_FrameNavigationStarting(EventRegistrationToken) VIRETA_WV2_PLACEHOLDER  // 18
  virtual HRESULT STDMETHODCALLTYPE add_FrameNavigationCompleted(ICoreWebView2NavigationCompletedEventHandler*,
      EventRegistrationToken*) VIRETA_WV2_PLACEHOLDER                                    // 19
  virtual HRESULT STDMETHODCALLTYPE remove_FrameNavigationCompleted(EventRegistrationToken) VIRETA_WV2_PLACEHOLDER  // 20
  virtual HRESULT STDMETHODCALLTYPE add_ScriptDialogOpening(ICoreWebView2ScriptDialogOpeningEventHandler*,
      EventRegistrationToken*) VIRETA_WV2_PLACEHOLDER                                    // 21
  virtual HRESULT STDMETHODCALLTYPE remove_ScriptDialogOpening(EventRegistrationToken) VIRETA_WV2_PLACEHOLDER  // 22
  virtual HRESULT STDMETHODCALLTYPE add_PermissionRequested(
      ICoreWebView2PermissionRequestedEventHandler* eventHandler, EventRegistrationToken* token) = 0;  // 23
  virtual HRESULT STDMETHODCALLTYPE remove_PermissionRequested(EventRegistrationToken token) = 0;  // 24
  virtual HRESULT STDMETHODCALLTYPE add_ProcessFailed(ICoreWebView2ProcessFailedEventHandler*,
      EventRegistrationToken*) VIRETA_WV2_PLACEHOLDER                                    // 25
  virtual HRESULT STDMETHODCALLTYPE remove_ProcessFailed(EventRegistrationToken) VIRETA_WV2_PLACEHOLDER  // 26
  virtual HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(LPCWSTR,
      ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler*) VIRETA_WV2_PLACEHOLDER  // 27
  virtual HRESULT STDMETHODCALLTYPE RemoveScriptToExecuteOnDocumentCreated(LPCWSTR) VIRETA_WV2_PLACEHOLDER  // 28
  virtual HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR, ICoreWebView2ExecuteScriptCompletedHandler*)
      VIRETA_WV2_PLACEHOLDER                                                             // 29
  virtual HRESULT STDMETHODCALLTYPE CapturePreview(COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT, IStream*,
      ICoreWebView2CapturePreviewCompletedHandler*) VIRETA_WV2_PLACEHOLDER               // 30
  virtual HRESULT STDMETHODCALLTYPE Reload() = 0;                                        // 31
  virtual HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR webMessageAsJson) = 0;   // 32
  virtual HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR webMessageAsString) = 0;  // 33
  virtual HRESULT STDMETHODCALLTYPE add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* handler,
                                                           EventRegistrationToken* token) = 0;  // 34
  virtual HRESULT STDMETHODCALLTYPE remove_WebMessageReceived(EventRegistrationToken token) = 0;  // 35
  virtual HRESULT STDMETHODCALLTYPE CallDevToolsProtocolMethod(LPCWSTR, LPCWSTR,
      ICoreWebView2CallDevToolsProtocolMethodCompletedHandler*) VIRETA_WV2_PLACEHOLDER   // 36
  virtual HRESULT STDMETHODCALLTYPE get_BrowserProcessId(UINT32*) VIRETA_WV2_PLACEHOLDER  // 37
  virtual HRESULT STDMETHODCALLTYPE get_CanGoBack(BOOL*) VIRETA_WV2_PLACEHOLDER           // 38
  virtual HRESULT STDMETHODCALLTYPE get_CanGoForward(BOOL*) VIRETA_WV2_PLACEHOLDER        // 39
  virtual HRESULT STDMETHODCALLTYPE GoBack() VIRETA_WV2_PLACEHOLDER                       // 40
  virtual HRESULT STDMETHODCALLTYPE GoForward() VIRETA_WV2_PLACEHOLDER                    // 41
  virtual HRESULT STDMETHODCALLTYPE GetDevToolsProtocolEventReceiver(LPCWSTR,
      ICoreWebView2DevToolsProtocolEventReceiver**) VIRETA_WV2_PLACEHOLDER               // 42
  virtual HRESULT STDMETHODCALLTYPE Stop() VIRETA_WV2_PLACEHOLDER                         // 43
  virtual HRESULT STDMETHODCALLTYPE add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler*,
      EventRegistrationToken*) VIRETA_WV2_PLACEHOLDER                                    // 44
  virtual HRESULT STDMETHODCALLTYPE remove_NewWindowRequested(EventRegistrationToken) VIRETA_WV2_PLACEHOLDER  // 45
  virtual HRESULT STDMETHODCALLTYPE add_DocumentTitleChanged(ICoreWebView2DocumentTitleChangedEventHandler*,
      EventRegistrationToken*) VIRETA_WV2_PLACEHOLDER                                    // 46
  virtual HRESULT STDMETHODCALLTYPE remove_DocumentTitleChanged(EventRegistrationToken) VIRETA_WV2_PLACEHOLDER  // 47
  virtual HRESULT STDMETHODCALLTYPE get_DocumentTitle(LPWSTR*) VIRETA_WV2_PLACEHOLDER     // 48
  virtual HRESULT STDMETHODCALLTYPE AddHostObjectToScript(LPCWSTR, VARIANT*) VIRETA_WV2_PLACEHOLDER  // 49
  virtual HRESULT STDMETHODCALLTYPE RemoveHostObjectFromScript(LPCWSTR) VIRETA_WV2_PLACEHOLDER  // 50
  virtual HRESULT STDMETHODCALLTYPE OpenDevToolsWindow() VIRETA_WV2_PLACEHOLDER           // 51
  virtual HRESULT STDMETHODCALLTYPE add_ContainsFullScreenElementChanged(
      ICoreWebView2ContainsFullScreenElementChangedEventHandler*, EventRegistrationToken*) VIRETA_WV2_PLACEHOLDER  // 52
  virtual HRESULT STDMETHODCALLTYPE remove_ContainsFullScreenElementChanged(EventRegistrationToken)
      VIRETA_WV2_PLACEHOLDER                                                             // 53
  virtual HRESULT STDMETHODCALLTYPE get_ContainsFullScreenElement(BOOL*) VIRETA_WV2_PLACEHOLDER  // 54
  virtual HRESULT STDMETHODCALLTYPE add_WebResourceRequested(ICoreWebView2WebResourceRequestedEventHandler*,
      EventRegistrationToken*) VIRETA_WV2_PLACEHOLDER                                    // 55
  virtual HRESULT STDMETHODCALLTYPE remove_WebResourceRequested(EventRegistrationToken) VIRETA_WV2_PLACEHOLDER  // 56
  virtual HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(const LPCWSTR,
      const COREWEBVIEW2_WEB_RESOURCE_CONTEXT) VIRETA_WV2_PLACEHOLDER                    // 57
  virtual HRESULT STDMETHODCALLTYPE RemoveWebResourceRequestedFilter(const LPCWSTR,
      const COREWEBVIEW2_WEB_RESOURCE_CONTEXT) VIRETA_WV2_PLACEHOLDER                    // 58
  virtual HRESULT STDMETHODCALLTYPE add_WindowCloseRequested(ICoreWebView2WindowCloseRequestedEventHandler*,
      EventRegistrationToken*) VIRETA_WV2_PLACEHOLDER                                    // 59
  virtual HRESULT STDMETHODCALLTYPE remove_WindowCloseRequested(EventRegistrationToken) VIRETA_WV2_PLACEHOLDER  // 60
};

// Starts at 61 because the base's last slot is 60. As with the environment, versions 2 to 16 add
// placeholders only, and one slot too many or too few in any of them, or in the base, moves
// PostSharedBufferToScript. get_Environment at 67 is a placeholder too, so the program keeps the
// environment from its handler instead of asking the browser for it.
MIDL_INTERFACE("9E8F0CF8-E670-4B5E-B2BC-73E061E3184C")
ICoreWebView2_2 : public ICoreWebView2 {
  virtual HRESULT STDMETHODCALLTYPE add_WebResourceResponseReceived(
      ICoreWebView2WebResourceResponseReceivedEventHandler*, EventRegistrationToken*) VIRETA_WV2_PLACEHOLDER  // 61
  virtual HRESULT STDMETHODCALLTYPE remove_WebResourceResponseReceived(EventRegistrationToken) VIRETA_WV2_PLACEHOLDER  // 62
  virtual HRESULT STDMETHODCALLTYPE NavigateWithWebResourceRequest(ICoreWebView2WebResourceRequest*)
      VIRETA_WV2_PLACEHOLDER                                                             // 63
  virtual HRESULT STDMETHODCALLTYPE add_DOMContentLoaded(ICoreWebView2DOMContentLoadedEventHandler*,
      EventRegistrationToken*) VIRETA_WV2_PLACEHOLDER                                    // 64
  virtual HRESULT STDMETHODCALLTYPE remove_DOMContentLoaded(EventRegistrationToken) VIRETA_WV2_PLACEHOLDER  // 65
  virtual HRESULT STDMETHODCALLTYPE get_CookieManager(ICoreWebView2CookieManager**) VIRETA_WV2_PLACEHOLDER  // 66
  virtual HRESULT STDMETHODCALLTYPE get_Environment(ICoreWebView2Environment**) VIRETA_WV2_PLACEHOLDER  // 67
};

// Slots 68 to 72. Resume has no parameters and still needs its place. The slot comments count on
// through the whole chain, not from zero in each struct, which lets a declaration be compared
// directly with its vtable index.
MIDL_INTERFACE("A0D6DF20-3B92-416D-AA0C-437A9C727857")
ICoreWebView2_3 : public ICoreWebView2_2 {
  virtual HRESULT STDMETHODCALLTYPE TrySuspend(ICoreWebView2TrySuspendCompletedHandler*) VIRETA_WV2_PLACEHOLDER  // 68
  virtual HRESULT STDMETHODCALLTYPE Resume() VIRETA_WV2_PLACEHOLDER                       // 69
  virtual HRESULT STDMETHODCALLTYPE get_IsSuspended(BOOL*) VIRETA_WV2_PLACEHOLDER         // 70
  virtual HRESULT STDMETHODCALLTYPE SetVirtualHostNameToFolderMapping(LPCWSTR, LPCWSTR,
      COREWEBVIEW2_HOST_RESOURCE_ACCESS_KIND) VIRETA_WV2_PLACEHOLDER                     // 71
  virtual HRESULT STDMETHODCALLTYPE ClearVirtualHostNameToFolderMapping(LPCWSTR) VIRETA_WV2_PLACEHOLDER  // 72
};

// Two event pairs, 73 to 76. Each add comes directly before its remove; exchanging them would
// compile, yet a call to add would then hand a pointer to a method that expects a token.
MIDL_INTERFACE("20D02D59-6DF2-42DC-BD06-F98A694B1302")
ICoreWebView2_4 : public ICoreWebView2_3 {
  virtual HRESULT STDMETHODCALLTYPE add_FrameCreated(ICoreWebView2FrameCreatedEventHandler*,
      EventRegistrationToken*) VIRETA_WV2_PLACEHOLDER                                    // 73
  virtual HRESULT STDMETHODCALLTYPE remove_FrameCreated(EventRegistrationToken) VIRETA_WV2_PLACEHOLDER  // 74
  virtual HRESULT STDMETHODCALLTYPE add_DownloadStarting(ICoreWebView2DownloadStartingEventHandler*,
      EventRegistrationToken*) VIRETA_WV2_PLACEHOLDER                                    // 75
  virtual HRESULT STDMETHODCALLTYPE remove_DownloadStarting(EventRegistrationToken) VIRETA_WV2_PLACEHOLDER  // 76
};

// Slots 77 and 78. No virtual destructor may be added here or in any other interface: it would
// take vtable entries of its own and push all later methods away from their indexes. Lifetime is
// handled by Release.
MIDL_INTERFACE("BEDB11B8-D63C-11EB-B8BC-0242AC130003")
ICoreWebView2_5 : public ICoreWebView2_4 {
  virtual HRESULT STDMETHODCALLTYPE add_ClientCertificateRequested(ICoreWebView2ClientCertificateRequestedEventHandler*,
      EventRegistrationToken*) VIRETA_WV2_PLACEHOLDER                                    // 77
  virtual HRESULT STDMETHODCALLTYPE remove_ClientCertificateRequested(EventRegistrationToken) VIRETA_WV2_PLACEHOLDER  // 78
};

// Slot 79 alone. Folding this method into a neighbouring version would keep the index, but the
// identifier of this version would then have no struct that matches it.
MIDL_INTERFACE("499AADAC-D92C-4589-8A75-111BFC167795")
ICoreWebView2_6 : public ICoreWebView2_5 {
  virtual HRESULT STDMETHODCALLTYPE OpenTaskManagerWindow() VIRETA_WV2_PLACEHOLDER        // 79
};

// Slot 80. The result of the print comes through the handler, so the HRESULT of the call itself
// would tell only whether the job was started.
MIDL_INTERFACE("79C24D83-09A3-45AE-9418-487F32A58740")
ICoreWebView2_7 : public ICoreWebView2_6 {
  virtual HRESULT STDMETHODCALLTYPE PrintToPdf(LPCWSTR, ICoreWebView2PrintSettings*,
      ICoreWebView2PrintToPdfCompletedHandler*) VIRETA_WV2_PLACEHOLDER                   // 80
};

// Seven slots, 81 to 87. The flags are BOOL, a 4-byte int; writing bool instead would make a
// getter store four bytes into a one-byte variable and overwrite what lies beside it.
MIDL_INTERFACE("E9632730-6E1E-43AB-B7B8-7B2C9E62E094")
ICoreWebView2_8 : public ICoreWebView2_7 {
  virtual HRESULT STDMETHODCALLTYPE add_IsMutedChanged(ICoreWebView2IsMutedChangedEventHandler*,
      EventRegistrationToken*) VIRETA_WV2_PLACEHOLDER                                    // 81
  virtual HRESULT STDMETHODCALLTYPE remove_IsMutedChanged(EventRegistrationToken) VIRETA_WV2_PLACEHOLDER  // 82
  virtual HRESULT STDMETHODCALLTYPE get_IsMuted(BOOL*) VIRETA_WV2_PLACEHOLDER             // 83
  virtual HRESULT STDMETHODCALLTYPE put_IsMuted(BOOL) VIRETA_WV2_PLACEHOLDER              // 84
  virtual HRESULT STDMETHODCALLTYPE add_IsDocumentPlayingAudioChanged(
      ICoreWebView2IsDocumentPlayingAudioChangedEventHandler*, EventRegistrationToken*) VIRETA_WV2_PLACEHOLDER  // 85
  virtual HRESULT STDMETHODCALLTYPE remove_IsDocumentPlayingAudioChanged(EventRegistrationToken)
      VIRETA_WV2_PLACEHOLDER                                                             // 86
  virtual HRESULT STDMETHODCALLTYPE get_IsDocumentPlayingAudio(BOOL*) VIRETA_WV2_PLACEHOLDER  // 87
};

// Nine slots, 88 to 96, more than any other version after the base. The margin is read through a
// POINT pointer at 95 and set by value at 96; the struct is 8 bytes, two 32-bit values, and has to
// be passed in the same form the runtime expects.
MIDL_INTERFACE("4D7B2EAB-9FDC-468D-B998-A9260B5ED651")
ICoreWebView2_9 : public ICoreWebView2_8 {
  virtual HRESULT STDMETHODCALLTYPE add_IsDefaultDownloadDialogOpenChanged(
      ICoreWebView2IsDefaultDownloadDialogOpenChangedEventHandler*, EventRegistrationToken*) VIRETA_WV2_PLACEHOLDER  // 88
  virtual HRESULT STDMETHODCALLTYPE remove_IsDefaultDownloadDialogOpenChanged(EventRegistrationToken)
      VIRETA_WV2_PLACEHOLDER                                                             // 89
  virtual HRESULT STDMETHODCALLTYPE get_IsDefaultDownloadDialogOpen(BOOL*) VIRETA_WV2_PLACEHOLDER  // 90
  virtual HRESULT STDMETHODCALLTYPE OpenDefaultDownloadDialog() VIRETA_WV2_PLACEHOLDER    // 91
  virtual HRESULT STDMETHODCALLTYPE CloseDefaultDownloadDialog() VIRETA_WV2_PLACEHOLDER   // 92
  virtual HRESULT STDMETHODCALLTYPE get_DefaultDownloadDialogCornerAlignment(
      COREWEBVIEW2_DEFAULT_DOWNLOAD_DIALOG_CORNER_ALIGNMENT*) VIRETA_WV2_PLACEHOLDER       // 93
  virtual HRESULT STDMETHODCALLTYPE put_DefaultDownloadDialogCornerAlignment(
      COREWEBVIEW2_DEFAULT_DOWNLOAD_DIALOG_CORNER_ALIGNMENT) VIRETA_WV2_PLACEHOLDER        // 94
  virtual HRESULT STDMETHODCALLTYPE get_DefaultDownloadDialogMargin(POINT*) VIRETA_WV2_PLACEHOLDER  // 95
  virtual HRESULT STDMETHODCALLTYPE put_DefaultDownloadDialogMargin(POINT) VIRETA_WV2_PLACEHOLDER   // 96
};

// Slots 97 and 98. Parameters are left unnamed in placeholders because their bodies do not use
// them, which also avoids unused-parameter warnings.
MIDL_INTERFACE("B1690564-6F5A-4983-8E48-31D1143FECDB")
ICoreWebView2_10 : public ICoreWebView2_9 {
  virtual HRESULT STDMETHODCALLTYPE add_BasicAuthenticationRequested(
      ICoreWebView2BasicAuthenticationRequestedEventHandler*, EventRegistrationToken*) VIRETA_WV2_PLACEHOLDER  // 97
  virtual HRESULT STDMETHODCALLTYPE remove_BasicAuthenticationRequested(EventRegistrationToken)
      VIRETA_WV2_PLACEHOLDER                                                             // 98
};

// Slots 99 to 101. The first takes three strings where its relative at slot 36 takes two. It has a
// different name and is no overload, which matters because compilers do not agree on the vtable
// order of overloaded virtual methods.
MIDL_INTERFACE("0BE78E56-C193-4051-B943-23B460C08BDB")
ICoreWebView2_11 : public ICoreWebView2_10 {
  virtual HRESULT STDMETHODCALLTYPE CallDevToolsProtocolMethodForSession(LPCWSTR, LPCWSTR, LPCWSTR,
      ICoreWebView2CallDevToolsProtocolMethodCompletedHandler*) VIRETA_WV2_PLACEHOLDER   // 99
  virtual HRESULT STDMETHODCALLTYPE add_ContextMenuRequested(ICoreWebView2ContextMenuRequestedEventHandler*,
      EventRegistrationToken*) VIRETA_WV2_PLACEHOLDER                                    // 100
  virtual HRESULT STDMETHODCALLTYPE remove_ContextMenuRequested(EventRegistrationToken) VIRETA_WV2_PLACEHOLDER  // 101
};

// Slots 102 to 104. These concern the text of the status bar; whether the bar is shown at all is
// decided by put_IsStatusBarEnabled in the settings.
MIDL_INTERFACE("35D69927-BCFA-4566-9349-6B3E0D154CAC")
ICoreWebView2_12 : public ICoreWebView2_11 {
  virtual HRESULT STDMETHODCALLTYPE add_StatusBarTextChanged(ICoreWebView2StatusBarTextChangedEventHandler*,
      EventRegistrationToken*) VIRETA_WV2_PLACEHOLDER                                    // 102
  virtual HRESULT STDMETHODCALLTYPE remove_StatusBarTextChanged(EventRegistrationToken) VIRETA_WV2_PLACEHOLDER  // 103
  virtual HRESULT STDMETHODCALLTYPE get_StatusBarText(LPWSTR*) VIRETA_WV2_PLACEHOLDER     // 104
};

// Slot 105. To use the profile, ICoreWebView2Profile would first need a full definition, since it
// is only forward declared.
MIDL_INTERFACE("F75F09A8-667E-4983-88D6-C8773F315E84")
ICoreWebView2_13 : public ICoreWebView2_12 {
  virtual HRESULT STDMETHODCALLTYPE get_Profile(ICoreWebView2Profile**) VIRETA_WV2_PLACEHOLDER  // 105
};

// Slots 106 to 108. The last one reports completion through a handler, so its effect could not be
// relied on as soon as the call returns.
MIDL_INTERFACE("6DAA4F10-4A90-4753-8898-77C5DF534165")
ICoreWebView2_14 : public ICoreWebView2_13 {
  virtual HRESULT STDMETHODCALLTYPE add_ServerCertificateErrorDetected(
      ICoreWebView2ServerCertificateErrorDetectedEventHandler*, EventRegistrationToken*) VIRETA_WV2_PLACEHOLDER  // 106
  virtual HRESULT STDMETHODCALLTYPE remove_ServerCertificateErrorDetected(EventRegistrationToken)
      VIRETA_WV2_PLACEHOLDER                                                             // 107
  virtual HRESULT STDMETHODCALLTYPE ClearServerCertificateErrorActions(
      ICoreWebView2ClearServerCertificateErrorActionsCompletedHandler*) VIRETA_WV2_PLACEHOLDER  // 108
};

// Slots 109 to 112, with one getter that answers at once through an out string and one method that
// delivers its image later through a handler.
MIDL_INTERFACE("517B2D1D-7DAE-4A66-A4F4-10352FFB9518")
ICoreWebView2_15 : public ICoreWebView2_14 {
  virtual HRESULT STDMETHODCALLTYPE add_FaviconChanged(ICoreWebView2FaviconChangedEventHandler*,
      EventRegistrationToken*) VIRETA_WV2_PLACEHOLDER                                    // 109
  virtual HRESULT STDMETHODCALLTYPE remove_FaviconChanged(EventRegistrationToken) VIRETA_WV2_PLACEHOLDER  // 110
  virtual HRESULT STDMETHODCALLTYPE get_FaviconUri(LPWSTR*) VIRETA_WV2_PLACEHOLDER        // 111
  virtual HRESULT STDMETHODCALLTYPE GetFavicon(COREWEBVIEW2_FAVICON_IMAGE_FORMAT,
      ICoreWebView2GetFaviconCompletedHandler*) VIRETA_WV2_PLACEHOLDER                   // 112
};

// Slots 113 to 115, the end of the placeholders. 3 slots from IUnknown and 113 from the browser
// versions up to this one make 116 entries, numbered 0 to 115, so the next method gets index 116.
MIDL_INTERFACE("0EB34DC9-9F91-41E1-8639-95CD5943906B")
ICoreWebView2_16 : public ICoreWebView2_15 {
  virtual HRESULT STDMETHODCALLTYPE Print(ICoreWebView2PrintSettings*, ICoreWebView2PrintCompletedHandler*)
      VIRETA_WV2_PLACEHOLDER                                                             // 113
  virtual HRESULT STDMETHODCALLTYPE ShowPrintUI(COREWEBVIEW2_PRINT_DIALOG_KIND) VIRETA_WV2_PLACEHOLDER  // 114
  virtual HRESULT STDMETHODCALLTYPE PrintToPdfStream(ICoreWebView2PrintSettings*,
      ICoreWebView2PrintToPdfStreamCompletedHandler*) VIRETA_WV2_PLACEHOLDER             // 115
};

// Slot 116, byte offset 928 in a 64-bit program. Query for this interface from the ICoreWebView2
// the controller returned; on a runtime too old for it the query fails, and the pointer must not
// be used. The buffer has to be posted before it is closed. additionalDataAsJson is JSON text, so
// a plain word needs its quotes, and it is the place to tell the page how the bytes are laid out,
// for example as {"width":640,"height":480}.
MIDL_INTERFACE("702E75D4-FD44-434D-9D70-1A68A6B1192A")
ICoreWebView2_17 : public ICoreWebView2_16 {
  virtual HRESULT STDMETHODCALLTYPE PostSharedBufferToScript(ICoreWebView2SharedBuffer* sharedBuffer,
                                                             COREWEBVIEW2_SHARED_BUFFER_ACCESS access,
                                                             LPCWSTR additionalDataAsJson) = 0;  // 116
};

// ---- loader exports (WebView2Loader.dll) ----

extern "C" {
// extern "C" keeps the name free of C++ decoration, so it equals the string that GetProcAddress
// looks up. Prototypes alone create no link dependency; only a direct call would need the import
// library. The call returns before the environment exists, and the handler is invoked later on the
// calling thread, which must be a single-threaded apartment that pumps messages, or the answer
// never arrives. A null browserExecutableFolder selects the installed runtime.
HRESULT STDAPICALLTYPE CreateCoreWebView2EnvironmentWithOptions(
    PCWSTR browserExecutableFolder, PCWSTR userDataFolder, ICoreWebView2EnvironmentOptions* environmentOptions,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* environmentCreatedHandler);
// Short form of the function above, equal to passing null for both folders and for the options. It
// leaves no way to choose where the browser keeps its user data, which matters when the program's
// own folder is not writable.
HRESULT STDAPICALLTYPE CreateCoreWebView2Environment(
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* environmentCreatedHandler);
// Can be called before any environment is created to find out whether a runtime is installed: a
// failure HRESULT means that none was found. On success the caller frees versionInfo with
// CoTaskMemFree.
HRESULT STDAPICALLTYPE GetAvailableCoreWebView2BrowserVersionString(PCWSTR browserExecutableFolder,
                                                                   LPWSTR* versionInfo);
// Does the same search with the options taken into account, so the answer matches what creating an
// environment with those options would pick. The returned string is freed in the same way.
HRESULT STDAPICALLTYPE GetAvailableCoreWebView2BrowserVersionStringWithOptions(
    PCWSTR browserExecutableFolder, ICoreWebView2EnvironmentOptions* environmentOptions, LPWSTR* versionInfo);
HRESULT STDAPICALLTYPE CompareBrowserVersions(PCWSTR version1, PCWSTR version2, int* result);
}
