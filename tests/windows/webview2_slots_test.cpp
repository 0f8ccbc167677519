// The WebView2 declarations must put every method the program calls at the SDK's vtable
// slot: a recorder implements the interfaces, and each slot is then called by its index,
// as the real runtime's objects would be reached.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "platform/webview2/webview2.h"

namespace {

// Holds the name of the last recorded method and is shared by all recorders. ExpectSlots clears it
// before each call, so a slot whose method records nothing leaves it empty instead of showing the
// name from the case before.
std::string g_last;

// Expands to a whole function body, braces included, so it stands directly after `override` and
// takes no semicolon. `#name` turns the argument into text: RECORD(get_Bounds) stores
// "get_Bounds", which a SlotCase name must match letter for letter. Nothing ties the argument to
// the method it follows, so keep the two equal when adding a line.
#define RECORD(name) \
  {                  \
    g_last = #name;  \
    return S_OK;     \
  }

// IUnknown without counting: the recorders live on the stack.
template <typename I>
struct Recorder : I {
  // Records the call but leaves the out pointer unwritten, so a recorder can't stand in for a real
  // object in code that uses the queried pointer.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override RECORD(QueryInterface)
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  // AddRef and Release fill slots 1 and 2 and don't touch g_last, so a SlotCase can't name them.
  // Together with QueryInterface at 0 they make 3 the first slot of an interface that derives
  // directly from IUnknown.
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
};

// Overrides only the methods that are to be recognised by name; the other slots keep the bodies
// from the interface declaration, which answer E_NOTIMPL. `override` makes the compiler compare
// each signature with the declaration, but a wrong position in the vtable shows only when the slot
// is called.
struct EnvironmentRecorder : Recorder<ICoreWebView2Environment12> {
  HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler*) override RECORD(CreateCoreWebView2Controller)
  HRESULT STDMETHODCALLTYPE CreateSharedBuffer(UINT64, ICoreWebView2SharedBuffer**) override RECORD(CreateSharedBuffer)
};

// put_Bounds takes its RECT by value. On x64 a 16-byte structure is passed as a pointer to a copy,
// so the null from CallSlot fills that one register, and the body never reads it.
struct ControllerRecorder : Recorder<ICoreWebView2Controller> {
  HRESULT STDMETHODCALLTYPE get_Bounds(RECT*) override RECORD(get_Bounds)
  HRESULT STDMETHODCALLTYPE put_Bounds(RECT) override RECORD(put_Bounds)
  HRESULT STDMETHODCALLTYPE Close() override RECORD(Close)
  HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2**) override RECORD(get_CoreWebView2)
};

// The order of the overrides here has no effect on the vtable: each one replaces the entry that
// the interface declaration gave it. The list can be regrouped freely, while moving a line in the
// declaration changes what the tests see.
struct WebViewRecorder : Recorder<ICoreWebView2_17> {
  HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings**) override RECORD(get_Settings)
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR*) override RECORD(get_Source)
  HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR) override RECORD(Navigate)
  HRESULT STDMETHODCALLTYPE NavigateToString(LPCWSTR) override RECORD(NavigateToString)
  HRESULT STDMETHODCALLTYPE add_NavigationCompleted(ICoreWebView2NavigationCompletedEventHandler*,
                                                    EventRegistrationToken*) override RECORD(add_NavigationCompleted)
  HRESULT STDMETHODCALLTYPE remove_NavigationCompleted(EventRegistrationToken) override
      RECORD(remove_NavigationCompleted)
  HRESULT STDMETHODCALLTYPE add_PermissionRequested(ICoreWebView2PermissionRequestedEventHandler*,
                                                    EventRegistrationToken*) override RECORD(add_PermissionRequested)
  HRESULT STDMETHODCALLTYPE remove_PermissionRequested(EventRegistrationToken) override
      RECORD(remove_PermissionRequested)
  HRESULT STDMETHODCALLTYPE Reload() override RECORD(Reload)
  HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR) override RECORD(PostWebMessageAsJson)
  HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR) override RECORD(PostWebMessageAsString)
  HRESULT STDMETHODCALLTYPE add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler*,
                                                   EventRegistrationToken*) override RECORD(add_WebMessageReceived)
  HRESULT STDMETHODCALLTYPE remove_WebMessageReceived(EventRegistrationToken) override
      RECORD(remove_WebMessageReceived)
  HRESULT STDMETHODCALLTYPE PostSharedBufferToScript(ICoreWebView2SharedBuffer*, COREWEBVIEW2_SHARED_BUFFER_ACCESS,
                                                     LPCWSTR) override RECORD(PostSharedBufferToScript)
};

// The three setters sit at every second slot, 10, 12 and 14; the slots between them stay
// placeholders and are tested as such.
struct SettingsRecorder : Recorder<ICoreWebView2Settings> {
  HRESULT STDMETHODCALLTYPE put_IsStatusBarEnabled(BOOL) override RECORD(put_IsStatusBarEnabled)
  HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL) override RECORD(put_AreDevToolsEnabled)
  HRESULT STDMETHODCALLTYPE put_AreDefaultContextMenusEnabled(BOOL) override RECORD(put_AreDefaultContextMenusEnabled)
};

// This interface has no placeholder among its tested slots: the five methods fill 3 to 7 without a
// gap. Close is also a recorded name of the controller, which does no harm because each case calls
// one known object.
struct SharedBufferRecorder : Recorder<ICoreWebView2SharedBuffer> {
  HRESULT STDMETHODCALLTYPE get_Size(UINT64*) override RECORD(get_Size)
  HRESULT STDMETHODCALLTYPE get_Buffer(BYTE**) override RECORD(get_Buffer)
  HRESULT STDMETHODCALLTYPE OpenStream(IStream**) override RECORD(OpenStream)
  HRESULT STDMETHODCALLTYPE get_FileMappingHandle(HANDLE*) override RECORD(get_FileMappingHandle)
  HRESULT STDMETHODCALLTYPE Close() override RECORD(Close)
};

// get_Source here is slot 3, while the web view's method of the same name is slot 4. The recorded
// text is equal for both, so the interface name in the failure message tells them apart.
struct MessageArgsRecorder : Recorder<ICoreWebView2WebMessageReceivedEventArgs> {
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR*) override RECORD(get_Source)
  HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR*) override RECORD(get_WebMessageAsJson)
  HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR*) override RECORD(TryGetWebMessageAsString)
};

// The getters take pointers to enums and put_State takes the enum itself, so these signatures
// depend on the enum sizes that the last test of this file asserts.
struct PermissionArgsRecorder : Recorder<ICoreWebView2PermissionRequestedEventArgs> {
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR*) override RECORD(get_Uri)
  HRESULT STDMETHODCALLTYPE get_PermissionKind(COREWEBVIEW2_PERMISSION_KIND*) override RECORD(get_PermissionKind)
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL*) override RECORD(get_IsUserInitiated)
  HRESULT STDMETHODCALLTYPE get_State(COREWEBVIEW2_PERMISSION_STATE*) override RECORD(get_State)
  HRESULT STDMETHODCALLTYPE put_State(COREWEBVIEW2_PERMISSION_STATE) override RECORD(put_State)
};

// All three methods are getters that would write through their pointer; the recorded bodies don't,
// which is what lets CallSlot pass null.
struct NavigationArgsRecorder : Recorder<ICoreWebView2NavigationCompletedEventArgs> {
  HRESULT STDMETHODCALLTYPE get_IsSuccess(BOOL*) override RECORD(get_IsSuccess)
  HRESULT STDMETHODCALLTYPE get_WebErrorStatus(COREWEBVIEW2_WEB_ERROR_STATUS*) override RECORD(get_WebErrorStatus)
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64*) override RECORD(get_NavigationId)
};

// For handlers the direction is reversed: the program implements them and the runtime calls Invoke
// through the vtable. A wrong slot would make the runtime enter the wrong method of the program's
// object. The five handler recorders all record the same name, so each is checked on its own
// object.
struct EnvironmentHandlerRecorder : Recorder<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler> {
  HRESULT STDMETHODCALLTYPE Invoke(HRESULT, ICoreWebView2Environment*) override RECORD(Invoke)
};
struct ControllerHandlerRecorder : Recorder<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler> {
  HRESULT STDMETHODCALLTYPE Invoke(HRESULT, ICoreWebView2Controller*) override RECORD(Invoke)
};
struct MessageHandlerRecorder : Recorder<ICoreWebView2WebMessageReceivedEventHandler> {
  HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs*) override RECORD(Invoke)
};
struct PermissionHandlerRecorder : Recorder<ICoreWebView2PermissionRequestedEventHandler> {
  HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2*, ICoreWebView2PermissionRequestedEventArgs*) override
      RECORD(Invoke)
};
struct NavigationHandlerRecorder : Recorder<ICoreWebView2NavigationCompletedEventHandler> {
  HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs*) override
      RECORD(Invoke)
};

// Calls vtable entry `slot` of `object`. Every recorded method takes at most three
// integer-class arguments and ignores them; on x64 those travel in registers, so one
// signature with null arguments reaches each of them safely.
HRESULT CallSlot(void* object, int slot) {
  using Method = HRESULT(STDMETHODCALLTYPE*)(void*, void*, void*, void*);
  // The first pointer-sized word of a COM interface is the address of its vtable. `object` must
  // therefore be the address of the interface itself, which is why callers cast to the interface
  // type before the pointer decays to void*.
  void** vtable = *static_cast<void***>(object);
  // The object goes in as the first argument because a COM method receives `this` there. The index
  // isn't checked against the vtable's length, so a case may name only slots that the interface
  // declares. Slots 1 and 2 return a ULONG count and don't fit this signature's result.
  return reinterpret_cast<Method>(vtable[slot])(object, nullptr, nullptr, nullptr);
}

struct SlotCase {
  // Counted from 0 over the whole inheritance chain, IUnknown's three entries included.
  int slot;
  const char* name;  // nullptr: a placeholder that answers E_NOTIMPL
};

// Runs each case as clear, call, compare. The EXPECT macros don't stop the loop, so one run lists
// every slot that is off, which shows whether a single method is misplaced or all those after some
// point have shifted.
void ExpectSlots(void* object, const char* interfaceName, const std::vector<SlotCase>& cases) {
  for (const SlotCase& c : cases) {
    // Without this, a placeholder case that follows a recorded one would still see the earlier
    // name.
    g_last.clear();
    const HRESULT hr = CallSlot(object, c.slot);
    if (c.name == nullptr) {
      EXPECT_EQ(hr, E_NOTIMPL) << interfaceName << " slot " << c.slot;
      // The empty name shows that no recording method was entered, beyond the result code alone.
      EXPECT_EQ(g_last, "") << interfaceName << " slot " << c.slot;
    } else {
      EXPECT_EQ(hr, S_OK) << interfaceName << " slot " << c.slot;
      // S_OK is the same for all recorded methods, so the name is what identifies the slot. If the
      // controller declaration lacked one entry before get_Bounds, slot 5 would reach put_Bounds:
      // the result would still be S_OK, but the name would differ from "get_Bounds". The
      // comparison is of text, not of pointers.
      EXPECT_EQ(g_last, c.name) << interfaceName << " slot " << c.slot;
    }
  }
}

// Slot 24 depends on the number of all entries before it. With one missing, CreateSharedBuffer
// would move to 23, and both the placeholder case at 23 and the named case at 24 would fail. The
// placeholders at 5 and 15 are samples; the others are covered only through that count.
TEST(WebView2Slots, EnvironmentTwelveReachesControllerAndSharedBuffer) {
  EnvironmentRecorder r;
  ExpectSlots(static_cast<ICoreWebView2Environment12*>(&r), "ICoreWebView2Environment12",
              {{0, "QueryInterface"}, {3, "CreateCoreWebView2Controller"}, {5, nullptr}, {15, nullptr},
               {23, nullptr}, {24, "CreateSharedBuffer"}});
}

// The placeholders at 4 and 23 border the named pairs 5, 6 and 24, 25, so a shift by one in either
// direction makes a named method appear where none is expected or go missing where one is.
TEST(WebView2Slots, Controller) {
  ControllerRecorder r;
  ExpectSlots(static_cast<ICoreWebView2Controller*>(&r), "ICoreWebView2Controller",
              {{4, nullptr}, {5, "get_Bounds"}, {6, "put_Bounds"}, {23, nullptr}, {24, "Close"},
               {25, "get_CoreWebView2"}});
}

// The long stretch from 36 to 115 is sampled at five slots. Its length is proved by the end:
// PostSharedBufferToScript must be at 116 while 115 still answers E_NOTIMPL. Any entry added or
// dropped in the base part moves it.
TEST(WebView2Slots, WebViewSeventeenKeepsTheBaseSlotsAndAddsPostSharedBuffer) {
  WebViewRecorder r;
  ExpectSlots(static_cast<ICoreWebView2_17*>(&r), "ICoreWebView2_17",
              {{3, "get_Settings"},
               {4, "get_Source"},
               {5, "Navigate"},
               {6, "NavigateToString"},
               {7, nullptr},
               {15, "add_NavigationCompleted"},
               {16, "remove_NavigationCompleted"},
               {23, "add_PermissionRequested"},
               {24, "remove_PermissionRequested"},
               {30, nullptr},
               {31, "Reload"},
               {32, "PostWebMessageAsJson"},
               {33, "PostWebMessageAsString"},
               {34, "add_WebMessageReceived"},
               {35, "remove_WebMessageReceived"},
               {36, nullptr},
               {60, nullptr},
               {67, nullptr},
               {96, nullptr},
               {115, nullptr},
               {116, "PostSharedBufferToScript"}});
}

TEST(WebView2Slots, SettingsBufferAndEventArguments) {
  SettingsRecorder settings;
  // The case at 20 also requires that the declaration goes on with placeholders after the last
  // setter at 14.
  ExpectSlots(static_cast<ICoreWebView2Settings*>(&settings), "ICoreWebView2Settings",
              {{9, nullptr}, {10, "put_IsStatusBarEnabled"}, {11, nullptr}, {12, "put_AreDevToolsEnabled"},
               {13, nullptr}, {14, "put_AreDefaultContextMenusEnabled"}, {20, nullptr}});
  SharedBufferRecorder buffer;
  ExpectSlots(static_cast<ICoreWebView2SharedBuffer*>(&buffer), "ICoreWebView2SharedBuffer",
              {{3, "get_Size"}, {4, "get_Buffer"}, {5, "OpenStream"}, {6, "get_FileMappingHandle"}, {7, "Close"}});
  MessageArgsRecorder message;
  ExpectSlots(static_cast<ICoreWebView2WebMessageReceivedEventArgs*>(&message), "WebMessageReceivedEventArgs",
              {{3, "get_Source"}, {4, "get_WebMessageAsJson"}, {5, "TryGetWebMessageAsString"}});
  PermissionArgsRecorder permission;
  // Slot 8, after put_State, must exist and be a placeholder, so the declaration can't end at slot
  // 7.
  ExpectSlots(static_cast<ICoreWebView2PermissionRequestedEventArgs*>(&permission), "PermissionRequestedEventArgs",
              {{3, "get_Uri"}, {4, "get_PermissionKind"}, {5, "get_IsUserInitiated"}, {6, "get_State"},
               {7, "put_State"}, {8, nullptr}});
  NavigationArgsRecorder navigation;
  ExpectSlots(static_cast<ICoreWebView2NavigationCompletedEventArgs*>(&navigation), "NavigationCompletedEventArgs",
              {{3, "get_IsSuccess"}, {4, "get_WebErrorStatus"}, {5, "get_NavigationId"}});
}

// Each handler has one method of its own, so slot 3 is the whole contract beyond IUnknown.
TEST(WebView2Slots, HandlersInvokeAtSlotThree) {
  EnvironmentHandlerRecorder a;
  ControllerHandlerRecorder b;
  MessageHandlerRecorder c;
  PermissionHandlerRecorder d;
  NavigationHandlerRecorder e;
  // The cast to IUnknown* still reaches Invoke: with single inheritance the base and the handler
  // interface share one address and one vtable, whose fourth entry lies just past IUnknown's
  // three.
  ExpectSlots(static_cast<IUnknown*>(&a), "EnvironmentCompletedHandler", {{3, "Invoke"}});
  ExpectSlots(static_cast<IUnknown*>(&b), "ControllerCompletedHandler", {{3, "Invoke"}});
  ExpectSlots(static_cast<IUnknown*>(&c), "WebMessageReceivedEventHandler", {{3, "Invoke"}});
  ExpectSlots(static_cast<IUnknown*>(&d), "PermissionRequestedEventHandler", {{3, "Invoke"}});
  ExpectSlots(static_cast<IUnknown*>(&e), "NavigationCompletedEventHandler", {{3, "Invoke"}});
}

// StringFromGUID2 writes 38 characters, braces and dashes included, and a terminating null, so 39
// of the 40 elements are used. It produces upper-case hex digits, and the comparison is
// case-sensitive, so the expected texts must be upper case too.
std::wstring Text(const IID& iid) {
  wchar_t text[40] = {};
  StringFromGUID2(iid, text, 40);
  return text;
}

// __uuidof (what ComPtr::As and IID_PPV_ARGS use) and IID_X both carry the registry form.
TEST(WebView2Slots, InterfaceIdentifiers) {
  // `uuidOf` is what the compiler attaches to the type and `named` is the separate IID constant;
  // the two can drift apart independently. `text` is the common reference for both.
  struct Case {
    IID uuidOf;
    IID named;
    const wchar_t* text;
  };
  const Case cases[] = {
      {__uuidof(ICoreWebView2Environment), IID_ICoreWebView2Environment, L"{B96D755E-0319-4E92-A296-23436F46A1FC}"},
      {__uuidof(ICoreWebView2Environment12), IID_ICoreWebView2Environment12,
       L"{F503DB9B-739F-48DD-B151-FDFCF253F54E}"},
      {__uuidof(ICoreWebView2Controller), IID_ICoreWebView2Controller, L"{4D00C0D1-9434-4EB6-8078-8697A560334F}"},
      {__uuidof(ICoreWebView2), IID_ICoreWebView2, L"{76ECEACB-0462-4D94-AC83-423A6793775E}"},
      {__uuidof(ICoreWebView2_17), IID_ICoreWebView2_17, L"{702E75D4-FD44-434D-9D70-1A68A6B1192A}"},
      {__uuidof(ICoreWebView2Settings), IID_ICoreWebView2Settings, L"{E562E4F0-D7FA-43AC-8D71-C05150499F00}"},
      {__uuidof(ICoreWebView2SharedBuffer), IID_ICoreWebView2SharedBuffer, L"{B747A495-0C6F-449E-97B8-2F81E9D6AB43}"},
      {__uuidof(ICoreWebView2WebMessageReceivedEventArgs), IID_ICoreWebView2WebMessageReceivedEventArgs,
       L"{0F99A40C-E962-4207-9E92-E3D542EFF849}"},
      {__uuidof(ICoreWebView2PermissionRequestedEventArgs), IID_ICoreWebView2PermissionRequestedEventArgs,
       L"{973AE2EF-FF18-4894-8FB2-3C758F046810}"},
      {__uuidof(ICoreWebView2NavigationCompletedEventArgs), IID_ICoreWebView2NavigationCompletedEventArgs,
       L"{30D68B7D-20D9-4752-A9CA-EC8448FBB5C1}"},
      {__uuidof(ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler),
       IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, L"{4E8A3389-C9D8-4BD2-B6B5-124FEE6CC14D}"},
      {__uuidof(ICoreWebView2CreateCoreWebView2ControllerCompletedHandler),
       IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, L"{6C4819F3-C9B7-4260-8127-C9F5BDE7F68C}"},
      {__uuidof(ICoreWebView2WebMessageReceivedEventHandler), IID_ICoreWebView2WebMessageReceivedEventHandler,
       L"{57213F19-00E6-49FA-8E07-898EA01ECBD2}"},
      {__uuidof(ICoreWebView2PermissionRequestedEventHandler), IID_ICoreWebView2PermissionRequestedEventHandler,
       L"{15E1C6A3-C72A-4DF3-91D7-D097FBEC6BFD}"},
      {__uuidof(ICoreWebView2NavigationCompletedEventHandler), IID_ICoreWebView2NavigationCompletedEventHandler,
       L"{D33A35BF-1C49-4F98-93AB-006E0533FE1C}"},
  };
  // Each identifier is compared with the text rather than with the other, so a failure says which
  // of the two is wrong, and a mistake shared by both is still caught.
  for (const Case& c : cases) {
    EXPECT_EQ(Text(c.uuidOf), c.text);
    EXPECT_EQ(Text(c.named), c.text);
  }
}

TEST(WebView2Slots, EnumsAreFourBytesWithTheSdkValues) {
  // The getters write these enums through a pointer into the caller's variable. If the two sides
  // disagreed on the size, the write would overrun the variable or leave part of it unset. A
  // mismatch stops the build.
  static_assert(sizeof(COREWEBVIEW2_PERMISSION_KIND) == 4);
  static_assert(sizeof(COREWEBVIEW2_WEB_ERROR_STATUS) == 4);
  // The token is passed by value to the remove methods, and at 8 bytes it fits a single x64
  // register, as CallSlot assumes.
  static_assert(sizeof(EventRegistrationToken) == 8);
  EXPECT_EQ(COREWEBVIEW2_PERMISSION_KIND_AUTOPLAY, 9);
  EXPECT_EQ(COREWEBVIEW2_PERMISSION_STATE_ALLOW, 1);
  EXPECT_EQ(COREWEBVIEW2_SHARED_BUFFER_ACCESS_READ_WRITE, 1);
  EXPECT_EQ(COREWEBVIEW2_WEB_ERROR_STATUS_HOST_NAME_NOT_RESOLVED, 13);
  EXPECT_EQ(COREWEBVIEW2_WEB_ERROR_STATUS_VALID_PROXY_AUTHENTICATION_REQUIRED, 18);
}

}  // namespace
