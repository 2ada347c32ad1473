#include "check/check_report.h"

#include <gtest/gtest.h>

#include <tuple>

#include "base/text_encoding.h"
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
      // A password is hidden whatever it holds.
      {R"({"proxy-server":"socks5://u:a secret\"b@h:1"})", {R"("value":"socks5://u:***@h:1")"}},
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

// The check's own options come first; the rest is the launcher's, unchanged.
TEST(CheckCommandLine, OwnOptionsFirst) {
  // (command line, its split, what was read: flags | the rest | arguments passed on, or "error")
  const std::tuple<std::wstring, std::vector<std::wstring>, std::string> cases[] = {
      {L"\"c d.exe\" --json  --probe --user-data-dir=C:\\p \"a b\"",
       {L"c d.exe", L"--json", L"--probe", L"--user-data-dir=C:\\p", L"a b"},
       "json probe |--user-data-dir=C:\\p \"a b\"|2"},
      {L"c.exe /? --jsonx", {L"c.exe", L"/?", L"--jsonx"}, "help |--jsonx|1"},
      {L"c.exe --help", {L"c.exe", L"--help"}, "help ||0"},
      {L"c.exe --json=1 x", {L"c.exe", L"--json=1", L"x"}, "json |x|error"},
      {L"c.exe x --probe", {L"c.exe", L"x", L"--probe"}, "|x --probe|error"},
  };
  for (const auto& [line, argv, expected] : cases) {
    const CheckCommandLine c = parse_check_command_line(line, argv);
    const std::string read = std::string(c.json ? "json " : "") + (c.probe ? "probe " : "") + (c.help ? "help " : "") +
                             "|" + wide_to_utf8(c.pass_through) + "|" +
                             (c.usage_error.empty() ? std::to_string(c.args.size()) : "error");
    EXPECT_EQ(read, expected) << wide_to_utf8(line);
  }
}

}  // namespace
}  // namespace vantrel
