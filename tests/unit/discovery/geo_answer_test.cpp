#include "discovery/geo_answer.h"

#include <gtest/gtest.h>

#include <tuple>

#include "discovery/curl_probe.h"
#include "support/temp_dir.h"

#ifndef VANTREL_FIXTURES_DIR
#error "VANTREL_FIXTURES_DIR must name tests/fixtures"
#endif

namespace vantrel {
namespace {

std::string fixture(const char* name) {
  return vantrel::testing::read_file(std::filesystem::path(VANTREL_FIXTURES_DIR) / "geo-answers" / name);
}

// "candidate usable|unusable country time-zone latitude longitude", empty
// fields shown as "-".
std::string read_answer(const std::string& output) {
  ProbeResult r;
  const std::string candidate = extract_egress_ip(output, r);
  std::string s = candidate + (is_usable_ip(candidate) ? " usable" : " unusable");
  for (const std::string* f : {&r.country_code, &r.timezone, &r.geo_lat, &r.geo_lng}) s += " " + (f->empty() ? "-" : *f);
  return s;
}

TEST(GeoAnswer, ServiceShapes) {
  const std::pair<std::string, const char*> cases[] = {
      {fixture("flat-full.json"), "203.0.113.7 usable FR Europe/Paris 48.8566 2.3522"},
      {fixture("flat-ipv6.json"), "2001:db8:85a3::8a2e:370:7334 usable DE Europe/Berlin 52.52 13.405"},
      {fixture("coords-as-strings.json"), "203.0.113.20 usable US America/Chicago - -"},  // words dropped
      {fixture("timezone-object.json"), "203.0.113.30 usable JP - 35.6762 139.6503"},
      {fixture("no-ip-key.json"), " unusable - America/Sao_Paulo - -"},
      {fixture("loc-string.json"), "203.0.113.50 usable - America/Toronto - -"},
      {fixture("error-rate-limit.json"), " unusable - - - -"},
      {fixture("plain-ipv6.txt"), "2001:db8::1 usable - - - -"},
      {fixture("plain-crlf-padded.txt"), "203.0.113.77 usable - - - -"},
      {fixture("html-error.html"), "<!DOCTYPEhtml> unusable - - - -"},
      {"\r\n  \t{\"ip\":\"1.2.3.4\"}", "1.2.3.4 usable - - - -"},
      {"\xEF\xBB\xBF{\"ip\":\"1.2.3.4\"}", "\xEF\xBB\xBF{\"ip\":\"1.2.3.4\"} unusable - - - -"},
      {"{\"ip\":1234567890}", " unusable - - - -"},
      {"203.0 .113.5\n", "203.0.113.5 usable - - - -"},
      {"1.2.3\n", "1.2.3 unusable - - - -"},
      {"curl: (60) note\n{\"ip\":\"1.2.3.4\"}", "curl:(60)note unusable - - - -"},
      {"{\"ip\":\"1.2.3.4\",\"timezone\":\"UTC --evil=1\",\"latitude\":\"1 --x\"}", "1.2.3.4 usable - - - -"},
      {"{\"ip\":\"1.2.3.4\",\"latitude\":91,\"longitude\":-181}", "1.2.3.4 usable - - - -"},
      {"{\"ip\":\"1.2.3.4\",\"timezone\":\"Etc/GMT+5\",\"latitude\":-0.5,\"longitude\":180}",
       "1.2.3.4 usable - Etc/GMT+5 -0.5 180"},
  };
  for (const auto& [output, reading] : cases) EXPECT_EQ(read_answer(output), reading) << output;
}

TEST(GeoAnswer, AddressSyntax) {
  const std::pair<const char*, bool> cases[] = {
      {"0.0.0.0", true}, {"255.255.255.255", true}, {"256.1.1.1", false}, {"1.2.3.4.5", false}, {"01.2.3.4", false},
      {"1..2.3", false}, {"1.2.3.4 ", false}, {"::1", true}, {"::", true}, {"fe80::1:2:3:4:5:6", true},
      {"1:2:3:4:5:6:7:8", true}, {"1:2:3:4:5:6:7::", true}, {"::ffff:192.0.2.1", true},
      {"1:2:3:4:5:6:192.0.2.1", true}, {"1:2:3:4:5:6:7:8:9", false}, {"1::2::3", false}, {"12345::1", false},
      {":1:2:3:4:5:6:7", false}, {"1:2:3:4:5:6:7:", false}, {"fe80::1%eth0", false}, {"1.2.3.4\" --x=\"", false},
  };
  for (const auto& [text, valid] : cases) {
    EXPECT_EQ(is_ipv4_address(text) || is_ipv6_address(text), valid) << text;
  }
  EXPECT_FALSE(is_usable_ip("::1"));  // shorter than 7 bytes
  EXPECT_TRUE(is_usable_ip("0:0:0:0:0:ffff:203.0.113.255"));
}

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
