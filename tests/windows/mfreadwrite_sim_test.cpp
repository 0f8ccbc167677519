// The MFReadWrite.dll stand-in as the recording tests rely on it: every call in its transcript
// with its arguments, and the chosen call failing while the others go on.
#include <windows.h>
#include <mfapi.h>
#include <mferror.h>
#include <mfidl.h>
#include <mfreadwrite.h>
#include <wrl/client.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/windows/test_folder.h"

using Microsoft::WRL::ComPtr;

namespace {

using CreateSinkWriter = HRESULT(STDAPICALLTYPE*)(LPCWSTR, IMFByteStream*, IMFAttributes*, IMFSinkWriter**);

// Built beside the tests' folder, on no search path: loaded by its full path.
std::wstring StandInPath() {
  wchar_t own[MAX_PATH];
  std::wstring path(own, GetModuleFileNameW(nullptr, own, MAX_PATH));
  path.erase(path.find_last_of(L'\\'));
  return path.substr(0, path.find_last_of(L'\\')) + L"\\sim-beside\\MFReadWrite.dll";
}

std::vector<std::string> Lines(const std::wstring& path) {
  std::ifstream file(path.c_str(), std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

ComPtr<IMFSample> Sample(LONGLONG time, DWORD bytes) {
  ComPtr<IMFMediaBuffer> buffer;
  ComPtr<IMFSample> sample;
  if (FAILED(MFCreateMemoryBuffer(bytes, &buffer)) || FAILED(buffer->SetCurrentLength(bytes)) ||
      FAILED(MFCreateSample(&sample)) || FAILED(sample->AddBuffer(buffer.Get()))) {
    return nullptr;
  }
  sample->SetSampleTime(time);
  sample->SetSampleDuration(333333);
  return sample;
}

TEST(MFReadWriteSim, RecordsEveryCallAndFailsOnlyTheChosenOne) {
  ASSERT_EQ(MFStartup(MF_VERSION, MFSTARTUP_FULL), S_OK);
  TestFolder folder;
  const std::wstring transcript = folder / L"sink-writer.jsonl";
  SetEnvironmentVariableW(L"VIRETA_MFREADWRITE_TRANSCRIPT", transcript.c_str());
  SetEnvironmentVariableW(L"VIRETA_MFREADWRITE_FAIL", L"WriteSample 0x80004005 2");
  HMODULE library = LoadLibraryExW(StandInPath().c_str(), nullptr, 0);
  ASSERT_NE(library, nullptr);
  const auto create = reinterpret_cast<CreateSinkWriter>(
      reinterpret_cast<void*>(GetProcAddress(library, "MFCreateSinkWriterFromURL")));
  ASSERT_NE(create, nullptr);

  const std::wstring file = folder / L"video.mp4";
  IMFSinkWriter* writer = nullptr;
  ASSERT_EQ(create(file.c_str(), nullptr, nullptr, &writer), S_OK);
  EXPECT_NE(GetFileAttributesW(file.c_str()), INVALID_FILE_ATTRIBUTES);
  ComPtr<IMFMediaType> type;
  ASSERT_EQ(MFCreateMediaType(&type), S_OK);
  type->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Video);
  type->SetGUID(MF_MT_SUBTYPE, MFVideoFormat_H264);
  type->SetUINT64(MF_MT_FRAME_SIZE, (UINT64{1920} << 32) | 1080);
  DWORD stream = 7;
  EXPECT_EQ(writer->AddStream(type.Get(), &stream), S_OK);
  EXPECT_EQ(stream, 0u);
  EXPECT_EQ(writer->SetInputMediaType(1, type.Get(), nullptr), MF_E_INVALIDSTREAMNUMBER);
  EXPECT_EQ(writer->BeginWriting(), S_OK);
  const HRESULT expected[] = {S_OK, E_FAIL, S_OK};
  for (int i = 0; i < 3; ++i) {
    ComPtr<IMFSample> sample = Sample(i * 10, 24);
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(writer->WriteSample(0, sample.Get()), expected[i]) << i;
  }
  EXPECT_EQ(writer->Finalize(), S_OK);
  EXPECT_EQ(writer->Release(), 0u);
  SetEnvironmentVariableW(L"VIRETA_MFREADWRITE_FAIL", nullptr);
  MFShutdown();

  const std::vector<std::string> lines = Lines(transcript);
  const std::string url(file.begin(), file.end());
  std::string escaped;
  for (char c : url) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
  const std::vector<std::string> starts = {
      R"({"call":"MFCreateSinkWriterFromURL","url":")" + escaped + R"(","byteStream":false,"attributes":false,"result":"0x00000000","t":)",
      R"({"call":"AddStream","type":{"major":"video","subtype":"H264","width":1920,"height":1080},"stream":0,"result":"0x00000000","t":)",
      R"({"call":"SetInputMediaType","stream":1,"type":{"major":"video","subtype":"H264","width":1920,"height":1080},"parameters":false,"result":"0xC00D36B3","t":)",
      R"({"call":"BeginWriting","result":"0x00000000","t":)",
      R"({"call":"WriteSample","stream":0,"time":0,"duration":333333,"bytes":24,"result":"0x00000000","t":)",
      R"({"call":"WriteSample","stream":0,"time":10,"duration":333333,"bytes":24,"result":"0x80004005","t":)",
      R"({"call":"WriteSample","stream":0,"time":20,"duration":333333,"bytes":24,"result":"0x00000000","t":)",
      R"({"call":"Finalize","result":"0x00000000","t":)",
      R"({"released":"IMFSinkWriter","t":)",
  };
  ASSERT_EQ(lines.size(), starts.size());
  for (size_t i = 0; i < starts.size(); ++i) EXPECT_EQ(lines[i].rfind(starts[i], 0), 0u) << lines[i];
}

}  // namespace
