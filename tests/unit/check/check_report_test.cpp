#include "check/check_report.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace vantrel {
namespace {

// The readings that surprise people, each named in the JSON report.
TEST(CheckReport, NamesEachReading) {
  const std::pair<const char*, std::vector<std::string>> cases[] = {  // (overlay, pieces of the report)
      {R"({"auto-lang":"yes"})", {R"("auto-lang":{"value":false,)", R"(\"yes\" reads false)"}},
      {R"({"granular-storage-reset":{"Cookies":true}})", {R"(did you mean \"cookies\")"}},
      {R"({"x":{"lang":"de"}})", {R"("lang":{"value":true,"found":"\"lang\": \"de\"","nested":true,)"
                                  R"("notes":["found inside another object: it counts all the same"]})"}},
      {R"({"auto-timezone":true,"auto-timezone":false})", {R"("auto-timezone":{"value":true,)", "named 2 times"}},
      {R"({"auto-timezon":true,"_note":1,"colour":"red","webgl-profil":1})",
       {R"("unknown_keys":[{"key":"auto-timezon","nearest":"auto-timezone"},{"key":"colour","nearest":null},)"
        R"({"key":"webgl-profil","nearest":"webgl-profile"}])"}},
      {R"({"proxy-server":"socks5://u:secret@127.0.0.1:9","auto-geo":1,"on-proxy-fail":"fallback"})",
       {R"("start":"discovery")", R"("blocks_on_failed_discovery":false)", "--geo-lat=<egress-latitude>"}},
      {R"({"proxy-server":"http://h:1","auto-geo":true})", {R"("start":"passthrough")", R"(\"http\")"}},
  };
  // A typo is at most two edits away.
  const std::vector<std::pair<std::string, std::string>> typos{
      {"uto-lang", "auto-lang"}, {"xxto-lang", "auto-lang"}, {"xxxo-lang", ""}, {"auto-timzon", "auto-timezone"}};
  EXPECT_EQ(unknown_overlay_keys(R"({"uto-lang":1,"xxto-lang":1,"xxxo-lang":1,"auto-timzon":1})"), typos);
  for (const auto& [overlay, pieces] : cases) {
    vantrel::testing::TempDir dir;
    vantrel::testing::write_file(dir.fs() / "command-line.json", overlay);
    CheckInputs in;
    in.plan = plan_launch({L"--user-data-dir=" + dir.wide()}, L"");
    const std::string report = check_report_json(in);
    for (const std::string& piece : pieces) EXPECT_NE(report.find(piece), std::string::npos) << piece << "\n" << report;
    EXPECT_EQ(report.find("secret"), std::string::npos) << report;
  }
}

}  // namespace
}  // namespace vantrel
