/*
 * Provides memory that the program and the page share: one file mapping, seen through a separate
 * view for each side, so bytes written through one view appear in the other. Close takes away only
 * the program's view, while the page's view and the mapping last until the object is destroyed.
 * Live buffers are listed in the session, where FindBuffer looks them up.
 */
#include "sim/webview2/shared_buffer.h"

#include <algorithm>

#include "sim/webview2/session.h"

namespace vireta::sim {
namespace {
constexpr HRESULT kClosed = static_cast<HRESULT>(0x80000013);  // RO_E_CLOSED
}

SharedBuffer::SharedBuffer(std::shared_ptr<Session> session) : session_(std::move(session)) {
  id_ = session_->nextBufferId++;
  session_->buffers.push_back(this);
}

// The object leaves the session's list here, so FindBuffer cannot return a destroyed buffer.
SharedBuffer::~SharedBuffer() {
  if (programView_ != nullptr) UnmapViewOfFile(programView_);
  if (pageView_ != nullptr) UnmapViewOfFile(pageView_);
  if (mapping_ != nullptr) CloseHandle(mapping_);
  auto& buffers = session_->buffers;
  buffers.erase(std::remove(buffers.begin(), buffers.end(), this), buffers.end());
  session_->Write(Record("released", "ICoreWebView2SharedBuffer").Unsigned("buffer", id_));
}

HRESULT SharedBuffer::Create(std::shared_ptr<Session> session, std::uint64_t size, ComPtr<SharedBuffer>* buffer) {
  if (size == 0) return E_INVALIDARG;
  ComPtr<SharedBuffer> made = MakeObject<SharedBuffer>(std::move(session));
  if (!made) return E_OUTOFMEMORY;
  made->size_ = size;
  // The mapping is backed by the paging file and takes its size in two halves: 0x100000010 bytes
  // become high 1 and low 0x10.
  made->mapping_ = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, static_cast<DWORD>(size >> 32),
                                      static_cast<DWORD>(size), nullptr);
  // The error code is read before made is released, whose cleanup could change it.
  if (made->mapping_ == nullptr) return HRESULT_FROM_WIN32(GetLastError());
  made->programView_ = static_cast<unsigned char*>(MapViewOfFile(made->mapping_, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  made->pageView_ = static_cast<unsigned char*>(MapViewOfFile(made->mapping_, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  if (made->programView_ == nullptr || made->pageView_ == nullptr) return HRESULT_FROM_WIN32(GetLastError());
  *buffer = std::move(made);
  return S_OK;
}

// A failure set by the scenario takes precedence over the closed state.
HRESULT SharedBuffer::Property(const char* method) {
  if (auto early = session_->Enter(method)) return *early;
  return closed() ? kClosed : S_OK;
}

HRESULT SharedBuffer::get_Size(UINT64* value) {
  Record record("call", "get_Size");
  record.Unsigned("buffer", id_);
  HRESULT hr = Property("get_Size");
  if (SUCCEEDED(hr) && value == nullptr) hr = E_POINTER;
  if (SUCCEEDED(hr)) *value = size_;
  return session_->Finish(record, hr);
}

HRESULT SharedBuffer::get_Buffer(BYTE** value) {
  Record record("call", "get_Buffer");
  record.Unsigned("buffer", id_);
  HRESULT hr = Property("get_Buffer");
  if (SUCCEEDED(hr) && value == nullptr) hr = E_POINTER;
  if (SUCCEEDED(hr)) *value = programView_;
  return session_->Finish(record, hr);
}

HRESULT SharedBuffer::OpenStream(IStream** value) {
  Record record("call", "OpenStream");
  record.Unsigned("buffer", id_);
  // The output is cleared even when the call fails, and this call has no successful outcome.
  if (value != nullptr) *value = nullptr;
  HRESULT hr = Property("OpenStream");
  return session_->Finish(record, SUCCEEDED(hr) ? E_NOTIMPL : hr);
}

HRESULT SharedBuffer::get_FileMappingHandle(HANDLE* value) {
  Record record("call", "get_FileMappingHandle");
  record.Unsigned("buffer", id_);
  HRESULT hr = Property("get_FileMappingHandle");
  if (SUCCEEDED(hr) && value == nullptr) hr = E_POINTER;
  if (SUCCEEDED(hr)) *value = mapping_;
  return session_->Finish(record, hr);
}

HRESULT SharedBuffer::Close() {
  Record record("call", "Close");
  record.Unsigned("buffer", id_);
  // The scenario must name this method "SharedBuffer.Close", although the record says "Close". A
  // repeated Close finds no view and still succeeds.
  if (auto early = session_->Enter("SharedBuffer.Close")) return session_->Finish(record, *early);
  if (programView_ != nullptr) {
    UnmapViewOfFile(programView_);
    programView_ = nullptr;
  }
  return session_->Finish(record, S_OK);
}

// Only compares addresses with the live buffers and never reads through the given pointer, so a
// foreign or released one yields null. The result is borrowed, without an added reference.
SharedBuffer* FindBuffer(Session& session, ICoreWebView2SharedBuffer* buffer) {
  for (SharedBuffer* own : session.buffers) {
    if (static_cast<ICoreWebView2SharedBuffer*>(own) == buffer) return own;
  }
  return nullptr;
}

}  // namespace vireta::sim
