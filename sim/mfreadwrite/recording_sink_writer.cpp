#include "sim/mfreadwrite/recording_sink_writer.h"

#include <mfapi.h>
#include <mferror.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <new>

#include "sim/webview2/environment_variable.h"
#include "sim/webview2/transcript.h"

namespace vireta::sim {
namespace {

std::string FourCc(const GUID& subtype) {
  std::string text;
  for (int shift = 0; shift < 32; shift += 8) text += static_cast<char>((subtype.Data1 >> shift) & 0xFF);
  return text;
}

std::string Ratio(IMFAttributes* attributes, const GUID& key) {
  UINT64 value = 0;
  if (FAILED(attributes->GetUINT64(key, &value))) return {};
  return "\"" + std::to_string(value >> 32) + "/" + std::to_string(value & 0xFFFFFFFF) + "\"";
}

// The attributes the receiver sets, as one JSON object; absent ones are left out.
std::string MediaTypeJson(IMFMediaType* type) {
  if (type == nullptr) return "null";
  std::string json;
  auto add = [&json](const char* key, const std::string& value) {
    if (value.empty()) return;
    json += (json.empty() ? "{\"" : ",\"") + std::string(key) + "\":" + value;
  };
  GUID guid{};
  if (SUCCEEDED(type->GetGUID(MF_MT_MAJOR_TYPE, &guid))) add("major", guid == MFMediaType_Video ? "\"video\"" : "\"other\"");
  if (SUCCEEDED(type->GetGUID(MF_MT_SUBTYPE, &guid))) add("subtype", "\"" + FourCc(guid) + "\"");
  UINT32 number = 0;
  if (SUCCEEDED(type->GetUINT32(MF_MT_AVG_BITRATE, &number))) add("bitrate", std::to_string(number));
  if (SUCCEEDED(type->GetUINT32(MF_MT_INTERLACE_MODE, &number))) add("interlace", std::to_string(number));
  UINT64 size = 0;
  if (SUCCEEDED(type->GetUINT64(MF_MT_FRAME_SIZE, &size))) {
    add("width", std::to_string(size >> 32));
    add("height", std::to_string(size & 0xFFFFFFFF));
  }
  add("frameRate", Ratio(type, MF_MT_FRAME_RATE));
  add("pixelAspect", Ratio(type, MF_MT_PIXEL_ASPECT_RATIO));
  return json.empty() ? "{}" : json + "}";
}

}  // namespace

Transcript& SinkWriterTranscript() {
  static Transcript* transcript = [] {
    auto* made = new Transcript();  // kept to the process's end: a sink writer may outlive any order
    made->Open(EnvironmentVariable(L"VIRETA_MFREADWRITE_TRANSCRIPT"));
    return made;
  }();
  return *transcript;
}

HRESULT ChosenFailure(const char* method) {
  static std::mutex lock;
  static std::map<std::string, unsigned> calls;
  const std::wstring setting = EnvironmentVariable(L"VIRETA_MFREADWRITE_FAIL");
  std::string words(setting.begin(), setting.end());
  const size_t blank = words.find(' ');
  if (blank == std::string::npos || words.substr(0, blank) != method) return S_OK;
  char* end = nullptr;
  const HRESULT hr = static_cast<HRESULT>(std::strtoul(words.c_str() + blank + 1, &end, 0));
  const unsigned wanted = static_cast<unsigned>(std::strtoul(end, nullptr, 10));
  std::lock_guard<std::mutex> guard(lock);
  const unsigned call = ++calls[method];
  return wanted == 0 || wanted == call ? hr : S_OK;
}

HRESULT RecordingSinkWriter::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (iid == __uuidof(IUnknown) || iid == __uuidof(IMFSinkWriter)) {
    *object = static_cast<IMFSinkWriter*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG RecordingSinkWriter::AddRef() { return ++references_; }

ULONG RecordingSinkWriter::Release() {
  const ULONG left = --references_;
  if (left == 0) {
    SinkWriterTranscript().Write(Record("released", "IMFSinkWriter"));
    delete this;
  }
  return left;
}

HRESULT RecordingSinkWriter::AddStream(IMFMediaType* type, DWORD* index) {
  Record record("call", "AddStream");
  record.Json("type", MediaTypeJson(type));
  HRESULT hr = ChosenFailure("AddStream");
  if (SUCCEEDED(hr) && (type == nullptr || index == nullptr)) hr = E_POINTER;
  if (SUCCEEDED(hr)) {
    *index = streams_++;
    record.Unsigned("stream", *index);
  }
  SinkWriterTranscript().Write(record.Hresult("result", hr));
  return hr;
}

HRESULT RecordingSinkWriter::SetInputMediaType(DWORD index, IMFMediaType* type, IMFAttributes* parameters) {
  Record record("call", "SetInputMediaType");
  record.Unsigned("stream", index).Json("type", MediaTypeJson(type)).Flag("parameters", parameters != nullptr);
  HRESULT hr = ChosenFailure("SetInputMediaType");
  if (SUCCEEDED(hr) && index >= streams_) hr = MF_E_INVALIDSTREAMNUMBER;
  SinkWriterTranscript().Write(record.Hresult("result", hr));
  return hr;
}

HRESULT RecordingSinkWriter::BeginWriting() {
  const HRESULT hr = ChosenFailure("BeginWriting");
  SinkWriterTranscript().Write(Record("call", "BeginWriting").Hresult("result", hr));
  return hr;
}

HRESULT RecordingSinkWriter::WriteSample(DWORD index, IMFSample* sample) {
  Record record("call", "WriteSample");
  record.Unsigned("stream", index);
  if (sample != nullptr) {
    LONGLONG time = 0, duration = 0;
    DWORD bytes = 0;
    if (SUCCEEDED(sample->GetSampleTime(&time))) record.Number("time", time);
    if (SUCCEEDED(sample->GetSampleDuration(&duration))) record.Number("duration", duration);
    if (SUCCEEDED(sample->GetTotalLength(&bytes))) record.Unsigned("bytes", bytes);
  }
  HRESULT hr = ChosenFailure("WriteSample");
  if (SUCCEEDED(hr) && sample == nullptr) hr = E_POINTER;
  if (SUCCEEDED(hr) && index >= streams_) hr = MF_E_INVALIDSTREAMNUMBER;
  SinkWriterTranscript().Write(record.Hresult("result", hr));
  return hr;
}

HRESULT RecordingSinkWriter::Finalize() {
  const HRESULT hr = ChosenFailure("Finalize");
  SinkWriterTranscript().Write(Record("call", "Finalize").Hresult("result", hr));
  return hr;
}

// Calls the receiver never makes.
HRESULT RecordingSinkWriter::SendStreamTick(DWORD, LONGLONG) { return E_NOTIMPL; }
HRESULT RecordingSinkWriter::PlaceMarker(DWORD, void*) { return E_NOTIMPL; }
HRESULT RecordingSinkWriter::NotifyEndOfSegment(DWORD) { return E_NOTIMPL; }
HRESULT RecordingSinkWriter::Flush(DWORD) { return E_NOTIMPL; }
HRESULT RecordingSinkWriter::GetServiceForStream(DWORD, REFGUID, REFIID, void** object) {
  if (object != nullptr) *object = nullptr;
  return E_NOTIMPL;
}
HRESULT RecordingSinkWriter::GetStatistics(DWORD, MF_SINK_WRITER_STATISTICS*) { return E_NOTIMPL; }

}  // namespace vireta::sim
