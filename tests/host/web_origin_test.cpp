// Origins of page addresses: which pages count as the receiver's own.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "receiver/web_origin.h"

namespace {

TEST(WebOrigin, KeepsSchemeHostAndPortOnly) {
  struct Case {
    std::wstring url;
    std::optional<std::wstring> origin;
  };
  const Case cases[] = {
      {L"https://app.vireta.io/receiver?installationId=x&clientVersion=0.1.3", L"https://app.vireta.io"},
      {L"HTTPS://App.Vireta.IO", L"https://app.vireta.io"},
      {L"https://app.vireta.io:443/a", L"https://app.vireta.io"},
      {L"https://app.vireta.io:8443/a", L"https://app.vireta.io:8443"},
      {L"https://app.vireta.io:0443#x", L"https://app.vireta.io"},
      {L"http://127.0.0.1:8080?q", L"http://127.0.0.1:8080"},
      {L"http://a.test:/", L"http://a.test"},
      {L"https://user:secret@a.test/", L"https://a.test"},
      {L"https://a.test@b.test/", L"https://b.test"},
      {L"https://b.test\\@a.test/", L"https://b.test"},
      {L"http://[::1]:9000/page", L"http://[::1]:9000"},
      {L"file:///C:/pages/receiver.html", L"file://"},
      {L"about:blank", L"about:blank"},
      {L"ABOUT:blank#top", L"about:blank"},
      {L"about:srcdoc", std::nullopt},
      {L"data:text/html,<script>1</script>", std::nullopt},
      {L"javascript:alert(1)", std::nullopt},
      {L"https://a.test:65536/", std::nullopt},
      {L"https://a.test:80x/", std::nullopt},
      {L"https:///path", std::nullopt},
      {L"http://[::1/", std::nullopt},
      {L"//a.test/page", std::nullopt},
      {L"receiver.html", std::nullopt},
      {L"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(WebOrigin(c.url), c.origin) << std::string(c.url.begin(), c.url.end());
}

TEST(IsSameOrigin, OnlyTheSameSchemeHostAndPortMatch) {
  struct Case {
    std::wstring page;
    std::wstring source;
    bool same;
  };
  const Case cases[] = {
      {L"https://a.test/receiver?clientVersion=0.1.3", L"https://a.test/other#x", true},
      {L"https://a.test/receiver", L"https://A.TEST:443/", true},
      {L"https://a.test/receiver", L"http://a.test/receiver", false},
      {L"https://a.test/receiver", L"https://a.test:8443/receiver", false},
      {L"https://a.test/receiver", L"https://evil.a.test/receiver", false},
      {L"https://a.test/receiver", L"https://a.test.evil/receiver", false},
      {L"about:blank", L"about:blank", true},
      {L"about:blank", L"https://a.test/", false},
      {L"https://a.test/", L"about:blank", false},
      {L"data:text/html,x", L"data:text/html,x", false},  // opaque: never the own page
      {L"https://a.test/", L"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsSameOrigin(c.page, c.source), c.same) << std::string(c.source.begin(), c.source.end());
  }
}

}  // namespace
