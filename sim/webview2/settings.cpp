/*
 * Get and Put work on one array of values and record each call with its result. A failure set by
 * the scenario comes first, so a failed put leaves the old value.
 */
#include "sim/webview2/settings.h"

#include "sim/webview2/session.h"

namespace vireta::sim {

HRESULT Settings::Get(const char* method, int index, BOOL* value) {
  Record record("call", method);
  if (auto early = session_->Enter(method)) return session_->Finish(record, *early);
  if (value == nullptr) return session_->Finish(record, E_POINTER);
  *value = values_[index];
  return session_->Finish(record.Number("value", *value), S_OK);
}

HRESULT Settings::Put(const char* method, int index, BOOL value) {
  Record record("call", method);
  record.Number("value", value);
  if (auto early = session_->Enter(method)) return session_->Finish(record, *early);
  // Any nonzero value is stored as TRUE: putting 5 records 5, but a later get returns 1.
  values_[index] = value ? TRUE : FALSE;
  return session_->Finish(record, S_OK);
}

}  // namespace vireta::sim
