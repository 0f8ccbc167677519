// Origins of page addresses: which pages count as the receiver's own.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "receiver/web_origin.h"

namespace {

TEST(WebOrigin, KeepsSchemeHostAndPortOrTheWholeFilePath) {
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
      // A file page: the whole path, in one form for typed and canonical addresses.
      {L"file:///C:/pages/receiver.html?clientVersion=0.1.3#top", L"file:///C:/pages/receiver.html"},
      {L"FILE:///C:\\My Pages\\receiver.html", L"file:///C:/My Pages/receiver.html"},
      {L"file:///C:/My%20Pages/Jos%C3%A9/%F0%9F%93%B7.html", L"file:///C:/My Pages/Jos\u00e9/\xD83D\xDCF7.html"},
      {L"file://C:/pages//./old/../receiver.html", L"file:///C:/pages/receiver.html"},
      {L"file:///C|/pages/receiver.html", L"file:///C:/pages/receiver.html"},
      {L"file:///C:/../../receiver.html", L"file:///C:/receiver.html"},
      {L"file://localhost/C:/receiver.html", L"file:///C:/receiver.html"},
      {L"file://Server/share/receiver.html", L"file://server/share/receiver.html"},
      {L"file:///C:/a%2e%2E/%2E%2E/receiver.html", L"file:///C:/receiver.html"},
      {L"file:///C:/%FF.html", std::nullopt},        // no UTF-8: no path to compare
      {L"file:///C:/%C0%AF.html", std::nullopt},     // an overlong form of '/'
      {L"file:///C:/%ED%A0%80.html", std::nullopt},  // a surrogate
      {L"file:///C:/100%.html", L"file:///C:/100%.html"},
      {L"file://", std::nullopt},
      {L"file:///?q", std::nullopt},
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

TEST(IsSameOrigin, OnlyTheSameSchemeHostAndPortOrTheSameFileMatch) {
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
      // Each file page is its own origin; the own file is still recognised in the browser's
      // canonical form of what the user typed.
      {L"file:///C:/Vireta/receiver.html?clientVersion=0.1.3", L"file:///C:/Users/u/Downloads/evil.html", false},
      {L"file:///C:/Vireta/receiver.html", L"file:///C:/Vireta/receiver.htm", false},
      {L"file:///C:/Vireta/receiver.html", L"file:///C:/Vireta/receiver.html/x", false},
      {L"file:///C:/Vireta/receiver.html", L"file://evil.test/C:/Vireta/receiver.html", false},
      {L"file:///C:/Vireta/receiver.html", L"https://c/Vireta/receiver.html", false},
      {L"file:///C:/Vireta/receiver.html?clientVersion=0.1.3", L"file:///C:/Vireta/receiver.html#x", true},
      {L"file:///c:\\vireta\\My Page.html?clientVersion=0.1.3", L"file:///C:/Vireta/My%20Page.html", true},
      {L"file:///C:/Vireta/caf\u00e9.html", L"file:///C:/VIRETA/caf%C3%A9.html", true},
      {L"file:///C:/Vireta/caf\u00e9.html", L"file:///C:/Vireta/caf%C3%89.html", false},  // only ASCII folds
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsSameOrigin(c.page, c.source), c.same) << std::string(c.source.begin(), c.source.end());
  }
}

}  // namespace
