#include "check/check_report.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <thread>
#include <tuple>

#include "base/argument_quote.h"
#include "base/in_order.h"
#include "check/check_command_line.h"
#include "check/profile_store.h"
#include "check/report_json.h"
#include "check/report_text.h"
#include "discovery/geo_answer.h"
#include "base/text_encoding.h"
#include "support/plans.h"

namespace vantrel {
namespace {

using vantrel::testing::inputs_for;

// The readings that surprise people, each named in the JSON report.
TEST(CheckReport, NamesEachReading) {
  const std::pair<const char*, std::vector<std::string>> cases[] = {  // (overlay, pieces of the report)
      {R"({"auto-lang":"yes"})", {R"("auto-lang":{"value":false,)", R"(\"yes\" reads false)"}},
      {R"({"granular-storage-reset":{"Cookies":true}})", {R"(did you mean \"cookies\")"}},
      // What the object's reader passes over, as the launcher read it: a nested object's "}" ends the object;
      // a name of other characters; a value not true or false.
      {R"({"granular-storage-reset":{"x":{"y":1},"cookies":true}})",
       {R"("value":{})", R"(not read: },\"cookies\":true: after a nested object)", "storage_category_ignored"}},
      {R"({"granular-storage-reset":{"a-b":true,"cookies":"true","shader_cache":true}})",
       {R"("value":{"shader_cache":true})", R"(\"a-b\" is not read: a category name is letters)",
        R"(\"cookies\" is set to \"true\", not true or false)"}},
      {R"({"x":{"lang":"de"}})", {R"("lang":{"value":true,"found":"\"lang\": \"de\"","nested":true,)"
                                  R"("notes":["found inside another object: it counts all the same"]})"}},
      {R"({"auto-timezone":true,"auto-timezone":false})", {R"("auto-timezone":{"value":true,)", "named 2 times"}},
      {R"({"auto-timezon":true,"_note":1,"colour":"red","webgl-profil":1})",
       {R"("unknown_keys":[{"key":"auto-timezon","nearest":"auto-timezone"},{"key":"colour","nearest":null},)"
        R"({"key":"webgl-profil","nearest":"webgl-profile"}])"}},
      {R"({"proxy-server":"socks5://u:secret@127.0.0.1:9","auto-geo":1,"auto-lang":1,"on-proxy-fail":"fallback"})",
       {R"("start":"discovery")", R"("blocks_on_failed_discovery":false)", "--geo-lat=<egress-latitude>",
        R"(\"auto-geo\", \"auto-lang\" need the proxy's egress)"}},
      {R"({"proxy-server":"http://h:1","auto-geo":true})", {R"("start":"passthrough")", R"(\"http\")"}},
      {R"({"webrtc-fake-public-ip":5})", {R"("webrtc-fake-public-ip":{"value":false,)", "not as a non-empty string"}},
      // A password is hidden whatever it holds.
      {R"({"proxy-server":"socks5://u:a secret\"b@h:1"})", {R"("value":"socks5://u:***@h:1")"}},
  };
  // A typo is at most two edits away.
  const std::vector<std::pair<std::string, std::string>> typos{
      {"uto-lang", "auto-lang"}, {"xxto-lang", "auto-lang"}, {"xxxo-lang", ""}, {"auto-timzon", "auto-timezone"}};
  std::vector<std::pair<std::string, std::string>> found;
  for (const UnknownKey& u :
       make_check_report(inputs_for(R"({"uto-lang":1,"xxto-lang":1,"xxxo-lang":1,"auto-timzon":1})"), false).unknown_keys) {
    found.emplace_back(u.key, u.nearest);
  }
  EXPECT_EQ(found, typos);
  for (const auto& [overlay, pieces] : cases) {
    const std::string report = check_report_json(make_check_report(inputs_for(overlay), false));
    for (const std::string& piece : pieces) EXPECT_NE(report.find(piece), std::string::npos) << piece << "\n" << report;
    EXPECT_EQ(report.find("secret"), std::string::npos) << report;
  }
}

// No URL password reaches a report, wherever the overlay, the network or the
// arguments put it; only the JSON's Engine command lines stay exact.
TEST(CheckReport, HidesEveryPassword) {
  ProbeResult egress;
  egress.ip = "203.0.113.7";
  egress.country_code = "FR";
  egress.timezone = "Europe/Paris";
  const std::string overlays[] = {
      R"({"proxy-server":"socks5://user:secret1@127.0.0.1:1080","auto-lang":"socks5://u:secret2@h:1",)"
      R"("start-page":"https://u:secret3@start.example/\u00e9","auto-timezone":true})",
      R"({"chrome-command-line":{"--proxy-server":"socks5://u:secret@h:1","--x":"http://a:secret@b"},"auto-geo":1})",
      R"({"timezone-override":"socks5://u:secret@h:1","lang":"http://a:secret@b/","webgl-profile":"ftp://a:secret@b"})",
      R"({"granular-storage-reset":{"http://a:secret@b":true,"cookies":"http://a:secret@c"},"http://u:secret@k":1})",
      R"({"on-proxy-fail":"http://a:secret@b","x":{"geo-lat":"http://a:secret@b"},"geo-lat":2})",
  };
  for (const std::string& overlay : overlays) {
    CheckInputs in = inputs_for(overlay, L" --x=socks5://a:secret@b --jsn=socks5://a:secret@b");
    for (const bool succeeded : {true, false}) {
      EgressProbe probe;
      probe.ran = true;
      probe.last = egress;
      if (!succeeded) {
        probe.last.error_code = ErrorCode::internal;
        probe.last.message = "curl exit 97 for socks5://u:secret@h:1";
      }
      const auto outcome = std::make_shared<DiscoveryOutcome>();
      outcome->ip = "socks5://u:secret@h";
      probe.outcome = outcome;
      in.probe = probe;
      CheckReport report = make_check_report(in, false);
      const std::string text = check_report_text(report);
      EXPECT_EQ(text.find("secret"), std::string::npos) << text;
      EXPECT_NE(text.find(":***@"), std::string::npos) << text;
      EXPECT_EQ(check_store_block_text("p", report).find("secret"), std::string::npos) << overlay;
      report.engine_command_line.clear();
      report.probed_command_line.clear();
      const std::string json = check_report_json(report);
      EXPECT_EQ(json.find("secret"), std::string::npos) << json;
    }
  }
}

}  // namespace
}  // namespace vantrel
