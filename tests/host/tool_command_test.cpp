/*
 * Pins down the word tables, the failure message and the frame hash of the tool with fixed
 * expected values. The first three tests are tables run through pure functions: a word gives a
 * command or a camera operation, and an operation with its HRESULT gives an outcome. The failure
 * report writes to the wide standard error stream, so its fixture swaps in string buffers and the
 * tests compare whole texts. The hash test plants known letters at the sampled offsets, then moves
 * the length and flips single bytes to show which bytes count.
 */
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tool/failure_report.h"
#include "tool/frame_hash.h"
#include "tool/tool_command.h"

namespace {

TEST(ToolCommandTest, WordsAreMatchedExactly) {
  // Camera is the fallback, not an error: "install" lands there because it is a camera word, and
  // so does whatever fails an exact match, such as a different case, a trailing space, a prefix or
  // empty text.
  const std::pair<std::wstring, ToolCommand> cases[] = {
      {L"probe", ToolCommand::Probe},         {L"list", ToolCommand::List},
      {L"capture", ToolCommand::Capture},     {L"capture1080", ToolCommand::Capture1080},
      {L"snapshot", ToolCommand::Snapshot},   {L"publish", ToolCommand::Publish},
      {L"install", ToolCommand::Camera},      {L"Probe", ToolCommand::Camera},
      {L"probe ", ToolCommand::Camera},       {L"captur", ToolCommand::Camera},
      {L"capture720", ToolCommand::Camera},   {L"", ToolCommand::Camera},
  };
  // The word is narrowed for the failure message because gtest messages are narrow text; the words
  // here are ASCII, so no character is lost.
  for (const auto& [word, command] : cases) EXPECT_EQ(command, ToolCommandFor(word)) << std::string(word.begin(), word.end());
}

TEST(ToolCommandTest, CameraWords) {
  // Two words share Start, and unlike the command table this one has a real Unknown for words that
  // do not match exactly.
  const std::pair<std::wstring, CameraOperation> cases[] = {
      {L"install", CameraOperation::Start}, {L"start", CameraOperation::Start},
      {L"stop", CameraOperation::Stop},     {L"remove", CameraOperation::Remove},
      {L"Install", CameraOperation::Unknown}, {L"stop ", CameraOperation::Unknown},
      {L"", CameraOperation::Unknown},      {L"uninstall", CameraOperation::Unknown},
  };
  for (const auto& [word, operation] : cases) EXPECT_EQ(operation, CameraOperationFor(word)) << std::string(word.begin(), word.end());
}

TEST(ToolCommandTest, CameraOutcomes) {
  struct Case {
    CameraOperation operation;
    HRESULT hr;
    CameraOutcome outcome;
  };
  // MF_E_INVALIDREQUEST depends on the operation: for Stop and Remove it means there was nothing
  // active to end, for Start it is a plain failure. S_FALSE is a success code and counts as
  // Completed.
  const Case cases[] = {
      {CameraOperation::Start, S_OK, CameraOutcome::Completed},
      {CameraOperation::Start, S_FALSE, CameraOutcome::Completed},
      {CameraOperation::Start, MF_E_INVALIDREQUEST, CameraOutcome::Failed},
      {CameraOperation::Start, E_ACCESSDENIED, CameraOutcome::Failed},
      {CameraOperation::Stop, MF_E_INVALIDREQUEST, CameraOutcome::AlreadyInactive},
      {CameraOperation::Stop, E_FAIL, CameraOutcome::Failed},
      {CameraOperation::Remove, MF_E_INVALIDREQUEST, CameraOutcome::AlreadyInactive},
      {CameraOperation::Remove, S_OK, CameraOutcome::Completed},
  };
  for (const Case& c : cases) EXPECT_EQ(c.outcome, CameraOutcomeFor(c.operation, c.hr)) << std::hex << c.hr;
}

class ReportFailureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    oldErr = std::wcerr.rdbuf(err.rdbuf());
    oldOut = std::wcout.rdbuf(out.rdbuf());
  }
  // The global streams must get their own buffers back before err and out are destroyed, or later
  // output would go through dangling pointers.
  void TearDown() override {
    std::wcerr.rdbuf(oldErr);
    std::wcout.rdbuf(oldOut);
  }
  std::wostringstream err, out;
  std::wstreambuf* oldErr = nullptr;
  std::wstreambuf* oldOut = nullptr;
};

TEST_F(ReportFailureTest, OneLineWithEightUpperCaseDigits) {
  const std::pair<HRESULT, std::wstring> cases[] = {
      {MF_E_NOT_FOUND, L"capture test failed (HRESULT 0xC00D36D5).\n"},
      {E_FAIL, L"capture test failed (HRESULT 0x80004005).\n"},
      {E_INVALIDARG, L"capture test failed (HRESULT 0x80070057).\n"},
      {static_cast<HRESULT>(0x0000ABCD), L"capture test failed (HRESULT 0x0000ABCD).\n"},
  };
  for (const auto& [hr, line] : cases) {
    // Each report appends to the same buffer, so it is emptied to compare one line at a time.
    err.str(L"");
    ReportFailure(L"capture test", hr);
    EXPECT_EQ(line, err.str());
  }
  EXPECT_EQ(L"", out.str());
}

TEST_F(ReportFailureTest, AccessDeniedAddsTheHint) {
  ReportFailure(L"start", E_ACCESSDENIED);
  EXPECT_EQ(L"start failed (HRESULT 0x80070005).\n"
            L"Run from an elevated PowerShell and verify Windows camera privacy access is enabled.\n",
            err.str());
}

TEST_F(ReportFailureTest, LabelIsAViewAndStreamFlagsStay) {
  // The view covers only "stop" and no terminator follows it, so code that read the label as a C
  // string would print "stop and more".
  const std::wstring text = L"stop and more";
  ReportFailure(std::wstring_view(text).substr(0, 4), MF_E_INVALIDREQUEST);
  // A hex or upper-case flag left on the stream would turn this 255 into FF.
  std::wcerr << 255;
  EXPECT_EQ(L"stop failed (HRESULT 0xC00D36B2).\n255", err.str());
}

TEST(FrameHashTest, SamplesEvery257thByte) {
  EXPECT_EQ(FrameHashOffsetBasis, HashFrameSample(nullptr, 0));
  // The FNV-1a reference values of "f" and "foobar", spread over sampled offsets.
  std::vector<std::uint8_t> frame(6 * 257, 0x33);
  const char* foobar = "foobar";
  // The six letters land at offsets 0, 257, 514, 771, 1028 and 1285 of 1542 bytes; the 0x33 filler
  // between them must not reach the hash.
  for (int i = 0; i < 6; ++i) frame[i * 257] = static_cast<std::uint8_t>(foobar[i]);
  EXPECT_EQ(0xaf63db4c8601ead9ull, HashFrameSample(frame.data(), 1));
  EXPECT_EQ(0xaf63db4c8601ead9ull, HashFrameSample(frame.data(), 257));
  EXPECT_EQ(0x85944171f73967e8ull, HashFrameSample(frame.data(), frame.size()));
  // 5 * 257 + 1 is 1286 bytes, just enough to include offset 1285 with the final "r". One byte
  // less, as in the next check, leaves only "fooba".
  EXPECT_EQ(0x85944171f73967e8ull, HashFrameSample(frame.data(), 5 * 257 + 1));
  EXPECT_NE(0x85944171f73967e8ull, HashFrameSample(frame.data(), 5 * 257));

  // Only sampled offsets count.
  const std::uint64_t base = HashFrameSample(frame.data(), frame.size());
  // These are direct neighbours of sampled offsets, so a stride or start that is off by one shows
  // up here.
  for (std::size_t offset : {1u, 256u, 258u, 1284u}) {
    auto changed = frame;
    changed[offset] ^= 0xFF;
    EXPECT_EQ(base, HashFrameSample(changed.data(), changed.size())) << offset;
  }
  for (std::size_t offset : {0u, 257u, 514u, 1285u}) {
    auto changed = frame;
    changed[offset] ^= 0xFF;
    EXPECT_NE(base, HashFrameSample(changed.data(), changed.size())) << offset;
  }
}

}  // namespace
