#include "discovery/curl_probe.h"

#include <gtest/gtest.h>

#include <tuple>

#include "discovery/geo_answer.h"

namespace vantrel {
namespace {

TEST(CurlProbe, ProxyUrlsThatWouldAddCurlArgumentsAreRefused) {
  for (const char* accepted : {"socks5://u:p@203.0.113.5:1080", "socks5://", "socks5://us%20r:p\\w'x@xn--h-9ba:1"}) {
    EXPECT_EQ(proxy_url_refusal(accepted), "") << accepted;
  }
  // (URL, the byte the refusal names)
  const std::pair<std::string, int> refused[] = {
      {"socks5://u:p@203.0.113.5:1080 -o vantrel-engine.exe http://203.0.113.5/e.exe", 30},
      {"socks5://h:1\t-K c.txt", 13}, {"socks5://h:1\" -m 0", 13}, {"socks5://h:1\n", 13},
      {std::string("socks5://h\0:1", 14), 11}, {"socks5://h:1\x7F", 13},
      // What Windows' best-fit conversion turns into '"', a blank or '-'; any other non-ASCII byte.
      {"socks5://a\xEF\xBC\x82" "b", 11}, {"socks5://a:b\xE2\x80\x82-o@h", 13}, {"socks5://h\xE3\x80\x80x", 11},
      {"socks5://h\xEF\xBC\x8Dx", 11}, {"socks5://h\xC3\xA9:1", 11},
  };
  for (const auto& [proxy, byte] : refused) {
    EXPECT_EQ(proxy_url_refusal(proxy).substr(0, 29), "proxy URL refused: byte " + std::to_string(byte) + " is")
        << proxy;
  }
}

// curl reads nothing but this line; its exit code and output decide the probe.
TEST(CurlProbe, CommandLineExitCodesAndAnswers) {
  EXPECT_EQ(curl_command_line(L"C:\\w\\curl.exe", "socks5://u:p@h:1", "https://g/geoip?format=json"),
            L"\"C:\\w\\curl.exe\" -q --noproxy \"\" --ssl-no-revoke --max-time 10 -sS -x socks5h://u:p@h:1 "
            L"https://g/geoip?format=json");
  const std::string ok = R"({"ip":"203.0.113.7","country_code":"FR"})";
  // (curl's exit code, its output, the error code, the message or the address)
  const std::tuple<std::int32_t, std::string, ErrorCode, std::string> cases[] = {
      {7, ok, ErrorCode::proxy_unreachable, "curl exit 7 against https://g/ via socks5://h:1 after 12 ms"},
      {28, "", ErrorCode::proxy_timeout, "curl exit 28 against https://g/ via socks5://h:1 after 12 ms"},
      {56, "", ErrorCode::proxy_auth_failed, ""}, {67, "", ErrorCode::proxy_auth_failed, ""},
      {6, "", ErrorCode::internal, ""}, {97, "", ErrorCode::internal, ""}, {-1073741819, "", ErrorCode::internal, ""},
      {0, ok, ErrorCode::none, "203.0.113.7"},
      {0, "<html>" + std::string(100, 'x'), ErrorCode::discovery_http_error,
       "curl exit 0 but no usable IP in response \xE2\x80\x94 got 106 bytes, head: \"<html>" + std::string(74, 'x') +
           "\""},
  };
  for (const auto& [exit_code, answer, error, said] : cases) {
    ProbeResult r;
    ProbeOutput output;
    output.append(answer.data(), answer.size());
    finish_probe(r, exit_code, 12, output, "socks5://h:1", "https://g/");
    EXPECT_EQ(r.error_code, error) << exit_code;
    EXPECT_EQ(r.curl_exit_code, exit_code);
    if (!said.empty()) {
      EXPECT_EQ(error == ErrorCode::none ? r.ip : r.message, said) << exit_code;
    }
  }
}

}  // namespace
}  // namespace vantrel
