// The receiver's start-up texts: log lines, the error box, the page URL from the command
// line and the client query.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "receiver/client_query.h"
#include "receiver/receiver_command_line.h"
#include "receiver/receiver_log_format.h"

namespace {

// Fields are padded to two digits and followed by two spaces. The HRESULT suffix appears for
// failure codes alone, so S_FALSE adds nothing. The row with %s and a backslash shows that the
// message is copied as text and not used as a format.
TEST(ReceiverLogLine, FormatsTimeMessageAndFailureSuffix) {
  struct Case {
    LogClock time;
    std::wstring message;
    HRESULT hr;
    std::wstring expected;
  };
  const Case cases[] = {
      {{14, 3, 7}, L"Receiver starting", S_OK, L"14:03:07  Receiver starting\n"},
      {{14, 3, 7}, L"Receiver starting", S_FALSE, L"14:03:07  Receiver starting\n"},
      {{14, 3, 7}, L"Receiver starting", E_INVALIDARG, L"14:03:07  Receiver starting (HRESULT 0x80070057)\n"},
      {{0, 0, 0}, L"", S_OK, L"00:00:00  \n"},
      {{23, 59, 59}, L"", E_FAIL, L"23:59:59   (HRESULT 0x80004005)\n"},
      {{9, 5, 1}, L"WebView2 environment callback", HresultFromWin32(2),
       L"09:05:01  WebView2 environment callback (HRESULT 0x80070002)\n"},
      {{1, 2, 3}, L"a (b) %s \\n", S_OK, L"01:02:03  a (b) %s \\n\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatLogLine(c.time, c.message, c.hr), c.expected) << c.hr;
}

TEST(ReceiverLogLine, StoresAsciiAsBytesAndOtherCharactersAsUtf8) {
  EXPECT_EQ(EncodeLogText(L"Receiver starting\n"), "Receiver starting\n");
  EXPECT_EQ(EncodeLogText(L"caf\u00e9 \u20ac"), "caf\xc3\xa9 \xe2\x82\xac");
  // On Windows this character is two wchar_t units, a surrogate pair, which must be joined into
  // one four-byte sequence.
  EXPECT_EQ(EncodeLogText(L"\U0001F600"), "\xf0\x9f\x98\x80");
  // The unpaired surrogate is appended as a number because a string literal may not name one. It
  // is stored as the replacement character, and the text after it survives.
  std::wstring lone = L"a";
  lone += static_cast<wchar_t>(0xD800);
  lone += L"b";
  // The literal is split because a hex escape takes in every hex digit that follows, and "b" is
  // one.
  EXPECT_EQ(EncodeLogText(lone), "a\xef\xbf\xbd" "b");
}

TEST(ReceiverLogLine, PageTextHasItsControlCharactersEscaped) {
  struct Case {
    std::wstring text;
    std::wstring expected;
  };
  std::wstring nul(L"a");
  nul += L'\0';
  const Case cases[] = {
      {L"error:decoder failed", L"error:decoder failed"},
      {L"", L""},
      {L"one\nWeb message: forged", L"one\\nWeb message: forged"},
      {L"a\r\nb\tc", L"a\\r\\nb\\tc"},
      {L"\x1b[31mred\x7f", L"\\u001b[31mred\\u007f"},
      {nul + L"\x1f\x85\x9f\xa0", L"a\\u0000\\u001f\\u0085\\u009f\u00a0"},
      {L"x\u2028y\u2029z", L"x\\u2028y\\u2029z"},
      // A backslash and printable text stay as they are.
      {L"C:\\Users\\n caf\u00e9", L"C:\\Users\\n caf\u00e9"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatPageTextForLog(c.text), c.expected);
}

TEST(ReceiverLogLine, LongPageTextIsCutWithItsLength) {
  EXPECT_EQ(FormatPageTextForLog(std::wstring(512, L'a')), std::wstring(512, L'a'));
  EXPECT_EQ(FormatPageTextForLog(std::wstring(513, L'a')), std::wstring(512, L'a') + L"... (513 characters)");
  const std::wstring megabyte(1 << 20, L'\n');
  const std::wstring cut = FormatPageTextForLog(megabyte);
  EXPECT_EQ(cut.size(), 512 * 2 + std::wstring(L"... (1048576 characters)").size());
  EXPECT_EQ(cut.find(L'\n'), std::wstring::npos);
  // A pair across the cut is dropped whole rather than split.
  std::wstring pair(511, L'a');
  pair += static_cast<wchar_t>(0xD83D);
  pair += static_cast<wchar_t>(0xDE00);
  EXPECT_EQ(FormatPageTextForLog(pair), std::wstring(511, L'a') + L"... (513 characters)");
}

TEST(ReceiverLogSize, CountsBytesAsStoredWithCrLf) {
  EXPECT_EQ(StoredLogSize(""), 0u);
  EXPECT_EQ(StoredLogSize("abc\n"), 5u);
  EXPECT_EQ(StoredLogSize(EncodeLogText(L"\u20ac\n\n")), 7u);
}

TEST(ReceiverLogSize, LimitLineReplacesTheFirstLineThatLeavesNoRoomForItThenNothing) {
  using Verdict = LogSizeBound::Verdict;
  const std::uint64_t limitLine = StoredLogSize(EncodeLogText(FormatLogLine({}, LogLimitMessage, S_OK)));
  ASSERT_EQ(limitLine, 60u);
  LogSizeBound bound(1000);
  bound.Restart(21);
  // A line that leaves exactly the limit line's room still goes in.
  const std::uint64_t room = 1000 - 21 - limitLine;
  EXPECT_EQ(bound.Judge(room), Verdict::Line);
  EXPECT_EQ(bound.Judge(room + 1), Verdict::LimitLine);
  bound.Record(Verdict::Line, 100);
  EXPECT_EQ(bound.Judge(room - 100), Verdict::Line);
  EXPECT_EQ(bound.Judge(room - 99), Verdict::LimitLine);
  bound.Record(Verdict::LimitLine, limitLine);
  // Nothing after the limit line, even a line that would fit in the room it left.
  EXPECT_EQ(bound.Judge(10), Verdict::Nothing);
  // A recreated log has the whole bound again; a huge line neither wraps the count nor slips
  // through.
  bound.Restart(21);
  EXPECT_EQ(bound.Judge(~std::uint64_t{0}), Verdict::LimitLine);
  EXPECT_EQ(bound.Judge(room), Verdict::Line);
}

// Unlike a log line, the box shows the HRESULT for success codes too, padded to eight digits.
TEST(ReceiverErrorBox, ShowsTextEmptyLineAndEightDigitHresult) {
  EXPECT_EQ(FormatErrorBoxText(L"WebView2 Runtime is unavailable.", HresultFromWin32(2)),
            L"WebView2 Runtime is unavailable.\n\nHRESULT: 0x80070002");
  EXPECT_EQ(FormatErrorBoxText(L"LOCALAPPDATA is unavailable.", S_OK),
            L"LOCALAPPDATA is unavailable.\n\nHRESULT: 0x00000000");
  EXPECT_EQ(FormatErrorBoxText(L"x", S_FALSE), L"x\n\nHRESULT: 0x00000001");
}

// The ending, two line breaks and the HRESULT, takes 21 characters. Room for it is kept first and
// the text is cut to what remains, so the code stays readable. A text of 234 characters gives 234
// + 21 = 255 and is kept whole.
TEST(ReceiverErrorBox, ShortensTooLongTextAndKeepsTheHresult) {
  const std::wstring box = FormatErrorBoxText(std::wstring(400, L'a'), E_FAIL);
  EXPECT_EQ(box.size(), ErrorBoxTextCapacity - 1);
  EXPECT_EQ(box.substr(box.size() - 21), L"\n\nHRESULT: 0x80004005");
  EXPECT_EQ(FormatErrorBoxText(std::wstring(234, L'b'), E_FAIL).size(), 255u);
  EXPECT_EQ(FormatErrorBoxText(std::wstring(234, L'b'), E_FAIL).substr(0, 234), std::wstring(234, L'b'));
}

// Matching is exact and case-sensitive. "--embedded" must be the whole tail to give an empty URL,
// and "--url=" must stand at the very start. Everything after it is the URL, trailing blank
// included, less one outer pair of quotes. A single quote character is not a pair, so it stays.
TEST(ReceiverCommandLine, ChoosesThePageUrl) {
  struct Case {
    std::wstring tail;
    std::wstring url;
  };
  const Case cases[] = {
      {L"--embedded", L""},
      {L"--embedded ", DefaultReceiverUrl},
      {L"--Embedded", DefaultReceiverUrl},
      {L"--embedded --url=https://a.test/", DefaultReceiverUrl},
      {L"--url=https://a.test/page", L"https://a.test/page"},
      {L"--url=\"https://a.test/page\"", L"https://a.test/page"},
      {L"--url=\"a \"b\" c\"", L"a \"b\" c"},
      {L"--url=\"abc", L"\"abc"},
      {L"--url=\"", L"\""},
      {L"--url=", L""},
      {L"--url=\"\"", L""},
      {L"--url=x ", L"x "},
      {L"--URL=https://a.test/", DefaultReceiverUrl},
      {L"--verbose --url=https://a.test/", DefaultReceiverUrl},
      {L"", DefaultReceiverUrl},
  };
  for (const Case& c : cases) EXPECT_EQ(ReceiverUrlFromCommandLine(c.tail), c.url) << std::string(c.tail.begin(), c.tail.end());
}

TEST(ReceiverCommandLine, DefaultPageIsSecureWithReceiverPath) {
  const std::wstring url = DefaultReceiverUrl;
  EXPECT_EQ(url.substr(0, 8), L"https://");
  EXPECT_EQ(url.substr(url.size() - 9), L"/receiver");
}

constexpr wchar_t kId[] = L"0f8fad5b-d9cb-469f-a165-70867728950e";
// Both sources count their calls, which lets a test prove that the identifier was not asked for.
int idReads = 0;
std::wstring IdSource() {
  ++idReads;
  return kId;
}
// An empty identifier means that there is none; the query then leaves the parameter out instead of
// sending it blank.
std::wstring NoIdSource() {
  ++idReads;
  return {};
}

TEST(ClientQuery, AppendsIdentifierAndVersionWithTheRightSeparators) {
  struct Case {
    std::wstring url;
    InstallationIdSource source;
    std::wstring expected;
  };
  const std::wstring id = kId;
  const Case cases[] = {
      {L"https://a.test/receiver", IdSource, L"https://a.test/receiver?installationId=" + id + L"&clientVersion=0.1.3"},
      {L"https://a.test/receiver", NoIdSource, L"https://a.test/receiver?clientVersion=0.1.3"},
      {L"https://a.test/r?x=1", IdSource, L"https://a.test/r?x=1&installationId=" + id + L"&clientVersion=0.1.3"},
      {L"https://a.test/r?x=1", NoIdSource, L"https://a.test/r?x=1&clientVersion=0.1.3"},
      {L"https://a.test/page#frag", IdSource, L"https://a.test/page?installationId=" + id + L"&clientVersion=0.1.3#frag"},
      {L"https://a.test/r?x=1#top", NoIdSource, L"https://a.test/r?x=1&clientVersion=0.1.3#top"},
      {L"https://a.test/#/route?x=1", IdSource, L"https://a.test/?installationId=" + id + L"&clientVersion=0.1.3#/route?x=1"},
      {L"https://a.test/r#top?", NoIdSource, L"https://a.test/r?clientVersion=0.1.3#top?"},
      {L"https://a.test/page#", NoIdSource, L"https://a.test/page?clientVersion=0.1.3#"},
      {L"https://a.test/r#a#b", NoIdSource, L"https://a.test/r?clientVersion=0.1.3#a#b"},
      {L"https://a.test/r?clientVersion=9", NoIdSource, L"https://a.test/r?clientVersion=9&clientVersion=0.1.3"},
  };
  for (const Case& c : cases) {
    std::wstring url = c.url;
    AppendClientQueryFrom(&url, c.source);
    EXPECT_EQ(url, c.expected);
  }
}

TEST(ClientQuery, LeavesEmptyOrMissingUrlAloneWithoutReadingTheFile) {
  // The counter is shared with the test above, whose cases raise it, so it must start again from
  // zero.
  idReads = 0;
  std::wstring url;
  AppendClientQueryFrom(&url, IdSource);
  AppendClientQueryFrom(nullptr, IdSource);
  EXPECT_EQ(url, L"");
  EXPECT_EQ(idReads, 0);
}

// The first line ends at a line feed, with or without a carriage return before it, or at the byte
// 0x1A. A carriage return with no line feed counts as content and spoils the match, as do a
// trailing blank and a byte-order mark. Letter case is kept as found.
TEST(InstallationId, AcceptsOnlyAGuidWithoutBracesOnTheFirstLine) {
  struct Case {
    std::string file;
    std::wstring id;
  };
  const std::string lower = "0f8fad5b-d9cb-469f-a165-70867728950e";
  const std::string upper = "0F8FAD5B-D9CB-469F-A165-70867728950E";
  const Case cases[] = {
      {lower, std::wstring(lower.begin(), lower.end())},
      {upper, std::wstring(upper.begin(), upper.end())},
      {lower + "\n", std::wstring(lower.begin(), lower.end())},
      {lower + "\r\n", std::wstring(lower.begin(), lower.end())},
      {lower + "\r\nsecond line\r\n", std::wstring(lower.begin(), lower.end())},
      {lower + "\x1A" "garbage", std::wstring(lower.begin(), lower.end())},
      {"{" + lower + "}", L""},
      {lower + " ", L""},
      {lower + "\r", L""},
      {"0f8fad5bd-9cb-469f-a165-70867728950e", L""},
      {"0f8fad5b-d9cb-469f-a165-70867728950g", L""},
      {"0f8fad5b-d9cb-469f-a165-70867728950", L""},
      {"\xEF\xBB\xBF" + lower, L""},
      {"\n" + lower + "\n", L""},
      {"", L""},
  };
  for (const Case& c : cases) EXPECT_EQ(InstallationIdFromFileBytes(c.file), c.id) << c.file;
}

TEST(InstallationId, ChecksEveryPosition) {
  const std::wstring valid = kId;
  // The loop below proves nothing unless the unchanged identifier is accepted, so a failure here
  // ends the test.
  ASSERT_TRUE(IsInstallationId(valid));
  for (std::size_t i = 0; i < valid.size(); ++i) {
    std::wstring broken = valid;
    // Each position gets a character of the wrong kind, a letter for a hyphen or a hyphen for a
    // digit, while the length stays 36.
    broken[i] = valid[i] == L'-' ? L'a' : L'-';
    EXPECT_FALSE(IsInstallationId(broken)) << i;
  }
}

}  // namespace
