#pragma once
// A sink writer that writes no file content: each call goes to the transcript with its
// arguments (media types, sample times and sizes, Finalize), and a chosen call can fail.
#include <windows.h>
#include <mfidl.h>
#include <mfreadwrite.h>

#include <atomic>
#include <string>

namespace vireta::sim {

// The failure a test asked for: VIRETA_MFREADWRITE_FAIL holds "<method> <hresult> [<n>]";
// with n only the n-th call (1-based) of that method fails. S_OK for every other call.
HRESULT ChosenFailure(const char* method);

class Transcript;
Transcript& SinkWriterTranscript();

class RecordingSinkWriter final : public IMFSinkWriter {
 public:
  RecordingSinkWriter() = default;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  HRESULT STDMETHODCALLTYPE AddStream(IMFMediaType* type, DWORD* index) override;
  HRESULT STDMETHODCALLTYPE SetInputMediaType(DWORD index, IMFMediaType* type, IMFAttributes* parameters) override;
  HRESULT STDMETHODCALLTYPE BeginWriting() override;
  HRESULT STDMETHODCALLTYPE WriteSample(DWORD index, IMFSample* sample) override;
  HRESULT STDMETHODCALLTYPE SendStreamTick(DWORD index, LONGLONG timestamp) override;
  HRESULT STDMETHODCALLTYPE PlaceMarker(DWORD index, void* context) override;
  HRESULT STDMETHODCALLTYPE NotifyEndOfSegment(DWORD index) override;
  HRESULT STDMETHODCALLTYPE Flush(DWORD index) override;
  HRESULT STDMETHODCALLTYPE Finalize() override;
  HRESULT STDMETHODCALLTYPE GetServiceForStream(DWORD index, REFGUID service, REFIID iid, void** object) override;
  HRESULT STDMETHODCALLTYPE GetStatistics(DWORD index, MF_SINK_WRITER_STATISTICS* statistics) override;

 private:
  ~RecordingSinkWriter() = default;
  // The receiver's calls come from its UI thread; the count alone is shared with COM.
  std::atomic<ULONG> references_{1};
  DWORD streams_ = 0;
};

}  // namespace vireta::sim
