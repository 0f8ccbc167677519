/*
 * Answers the settings interface with nine getter and setter pairs that a macro maps to slots of
 * one array; Get and Put do the work.
 */
#pragma once
// The browser's settings: every value starts TRUE, as in the runtime, and every put is recorded.
#include <memory>

#include "platform/webview2/webview2_platform.h"
#include "sim/webview2/sim_com.h"

namespace vireta::sim {

class Session;

class Settings final : public ComObject<ICoreWebView2Settings> {
 public:
  explicit Settings(std::shared_ptr<Session> session) : session_(std::move(session)) {}

  bool webMessageEnabled() const { return values_[kWebMessage] != FALSE; }

// The name also forms the method string, such as "put_IsScriptEnabled", under which calls are
// recorded and scenario failures are looked up.
#define VIRETA_SETTING(name, index)                                                               \
  HRESULT STDMETHODCALLTYPE get_##name(BOOL* value) override { return Get("get_" #name, index, value); } \
  HRESULT STDMETHODCALLTYPE put_##name(BOOL value) override { return Put("put_" #name, index, value); }
  VIRETA_SETTING(IsScriptEnabled, 0)
  VIRETA_SETTING(IsWebMessageEnabled, 1)
  VIRETA_SETTING(AreDefaultScriptDialogsEnabled, 2)
  VIRETA_SETTING(IsStatusBarEnabled, 3)
  VIRETA_SETTING(AreDevToolsEnabled, 4)
  VIRETA_SETTING(AreDefaultContextMenusEnabled, 5)
  VIRETA_SETTING(AreHostObjectsAllowed, 6)
  VIRETA_SETTING(IsZoomControlEnabled, 7)
  VIRETA_SETTING(IsBuiltInErrorPageEnabled, 8)
#undef VIRETA_SETTING

 protected:
  // Only this interface's own IID is named here.
  bool Answers(REFIID iid) override { return IsEqualIID(iid, IID_ICoreWebView2Settings); }

 private:
  // Must equal the index given to IsWebMessageEnabled above, or webMessageEnabled would report
  // another setting.
  static constexpr int kWebMessage = 1;
  HRESULT Get(const char* method, int index, BOOL* value);
  HRESULT Put(const char* method, int index, BOOL value);

  std::shared_ptr<Session> session_;
  // Needs one TRUE for each index used above; a shorter list would leave the remaining values
  // FALSE.
  BOOL values_[9] = {TRUE, TRUE, TRUE, TRUE, TRUE, TRUE, TRUE, TRUE, TRUE};
};

}  // namespace vireta::sim
