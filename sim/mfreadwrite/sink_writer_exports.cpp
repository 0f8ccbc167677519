// MFReadWrite.dll's one entry the receiver takes: MFCreateSinkWriterFromURL.
#include "sim/mfreadwrite/recording_sink_writer.h"
#include "sim/webview2/transcript.h"

using vireta::sim::ChosenFailure;
using vireta::sim::Record;
using vireta::sim::RecordingSinkWriter;
using vireta::sim::SinkWriterTranscript;

// Every path runs to the end, so a failed call reaches the transcript too, with its arguments and
// its result.
extern "C" HRESULT STDAPICALLTYPE MFCreateSinkWriterFromURL(LPCWSTR url, IMFByteStream* byteStream,
                                                            IMFAttributes* attributes, IMFSinkWriter** writer) {
  Record record("call", "MFCreateSinkWriterFromURL");
  record.Text("url", url).Flag("byteStream", byteStream != nullptr).Flag("attributes", attributes != nullptr);
  // Asked before any work is done, so a chosen failure creates no file and no writer.
  HRESULT hr = ChosenFailure("MFCreateSinkWriterFromURL");
  // A failure already chosen keeps its own code, because the pointers are checked only while hr is
  // a success.
  if (SUCCEEDED(hr) && (writer == nullptr || url == nullptr)) hr = E_POINTER;
  if (SUCCEEDED(hr)) {
    // As the real one does, the file exists from here on (its content is of no interest).
    HANDLE file = CreateFileW(url, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      hr = HRESULT_FROM_WIN32(GetLastError());
    } else {
      CloseHandle(file);
      *writer = new (std::nothrow) RecordingSinkWriter();
      // The nothrow form gives null when memory is short, so the caller gets an HRESULT and no
      // exception crosses the C interface.
      if (*writer == nullptr) hr = E_OUTOFMEMORY;
    }
  }
  SinkWriterTranscript().Write(record.Hresult("result", hr));
  return hr;
}
