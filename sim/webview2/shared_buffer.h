#pragma once
// A shared buffer: a page-file mapping seen through two views, the program's (closed by
// Close) and the page's (kept until the buffer goes).
#include <cstdint>
#include <memory>

#include "platform/webview2/webview2_platform.h"
#include "sim/webview2/sim_com.h"

namespace vireta::sim {

class Session;

class SharedBuffer final : public ComObject<ICoreWebView2SharedBuffer> {
 public:
  static HRESULT Create(std::shared_ptr<Session> session, std::uint64_t size, ComPtr<SharedBuffer>* buffer);
  explicit SharedBuffer(std::shared_ptr<Session> session);
  ~SharedBuffer() override;

  HRESULT STDMETHODCALLTYPE get_Size(UINT64* value) override;
  HRESULT STDMETHODCALLTYPE get_Buffer(BYTE** value) override;
  HRESULT STDMETHODCALLTYPE OpenStream(IStream** value) override;
  HRESULT STDMETHODCALLTYPE get_FileMappingHandle(HANDLE* value) override;
  HRESULT STDMETHODCALLTYPE Close() override;

  std::uint64_t id() const { return id_; }
  std::uint64_t size() const { return size_; }
  bool closed() const { return programView_ == nullptr; }
  unsigned char* PageMemory() const { return pageView_; }

 protected:
  bool Answers(REFIID iid) override { return IsEqualIID(iid, IID_ICoreWebView2SharedBuffer); }

 private:
  HRESULT Property(const char* method);

  std::shared_ptr<Session> session_;
  std::uint64_t id_ = 0;
  std::uint64_t size_ = 0;
  HANDLE mapping_ = nullptr;
  unsigned char* programView_ = nullptr;
  unsigned char* pageView_ = nullptr;
};

// The stand-in's own buffer behind a program's pointer, or null for a foreign one.
SharedBuffer* FindBuffer(Session& session, ICoreWebView2SharedBuffer* buffer);

}  // namespace vireta::sim
