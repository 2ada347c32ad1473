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
#include "support/temp_dir.h"

namespace vantrel {
namespace {

// The plan of a start with the profile folder `dir` (the launcher's folder
// too, with an Engine), as the check makes it.
LaunchPlan plan_for(const vantrel::testing::TempDir& dir, const std::wstring& more_arguments = L"") {
  vantrel::testing::write_file(dir.fs() / "vantrel-engine.exe", "");
  const LauncherArguments args =
      read_launcher_arguments(quote_windows_argument(L"--user-data-dir=" + dir.wide()) + more_arguments);
  return plan_launch(args, choose_profile(args), dir.wide(), PlanUse::check);
}

// What the check sees of an overlay read from a profile folder.
CheckInputs inputs_for(const std::string& overlay, const std::wstring& more_arguments = L"") {
  vantrel::testing::TempDir dir;
  vantrel::testing::write_file(dir.fs() / "command-line.json", overlay);
  CheckInputs in;
  in.plan = plan_for(dir, more_arguments);
  return in;
}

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

// A store's block per profile: the start, the probe's verdict, what disagrees.
TEST(CheckReport, StoreBlock) {
  EgressProbe paris;
  paris.ran = true;
  paris.last.ip = "203.0.113.7";
  paris.last.country_code = "FR";
  paris.last.timezone = "Europe/Paris";
  paris.outcome = std::make_shared<DiscoveryOutcome>();
  EgressProbe timeout = paris;
  timeout.last.error_code = ErrorCode::proxy_timeout;
  EgressProbe not_run;
  not_run.not_run_reason = "why";
  EgressProbe blocked = timeout;  // the launcher's discovery blocked on that failure
  blocked.outcome = std::make_shared<DiscoveryOutcome>();
  const_cast<DiscoveryOutcome&>(*blocked.outcome).blocked = true;
  const std::string dead = R"({"proxy-server":"socks5://h:1","auto-timezone":true})";
  const std::string nyc = R"({"proxy-server":"socks5://h:1","auto-geo":true,"timezone-override":"America/New_York",)"
                          R"("lang":"fr","accept-language":"de","geo-lat":1})";
  const std::tuple<std::string, const EgressProbe*, std::string> cases[] = {
      {nyc, &paris,
       "p: would end started, discovery start, egress 203.0.113.7 (FR): 1 mismatch\n"
       "  note geo-lat: only geo-lat is named: no position to compare\n"
       "  note accept-language: not the language the launcher would derive for FR (\"fr-FR,fr;q=0.9,en;q=0.8\"); people do "
       "browse in another language than their country's\n"
       "  mismatch timezone-override: \"America/New_York\" is not the egress's time zone \"Europe/Paris\"\n"},
      {"{\"geo-lat\":null}", &timeout,
       "p: would end started, passthrough start, probe failed: PROXY_TIMEOUT\n  warning presence_without_value (geo-lat): "
       "\"geo-lat\" is named "
       "with null: that still stops the value the launcher would add, and gives the Engine none\n"},
      {"{}", &not_run, "p: would end started, passthrough start, the global overlay applies (C:\\g.json), not probed: why\n"},
      {"", nullptr, "p: would end started, passthrough start, no overlay (every setting keeps its default)\n"},
      // What a discovery start would end as depends on the probe; what is decided before anything begins, not.
      {dead, nullptr, "p: would end needs_probe, discovery start\n"},
      {dead, &blocked, "p: would end blocked, discovery start, probe failed: PROXY_TIMEOUT\n"},
      {dead, &timeout, "p: would end started, discovery start, probe failed: PROXY_TIMEOUT\n"},
      {"missing engine", nullptr, "p: would end engine_missing, passthrough start\n"},
  };
  for (const auto& [overlay, probe, expected] : cases) {
    const bool no_engine = overlay == "missing engine";
    CheckInputs in = inputs_for(no_engine ? "{}" : overlay);
    in.plan.engine_found = !no_engine;
    in.plan.overlay_state = overlay.empty() ? platform::FileRead::missing : platform::FileRead::read;
    in.plan.profile.folder = platform::file_path(L"C:\\p");
    in.plan.overlay_path = platform::file_path(overlay == "{}" ? L"C:\\g.json" : L"C:\\p\\command-line.json");
    in.plan.path = choose_start_path(in.plan.overlay);
    if (probe != nullptr) in.probe = *probe;
    const std::string text = check_store_block_text("p", make_check_report(in, false));
    EXPECT_EQ(no_engine ? text.substr(0, text.find('\n') + 1) : text, expected) << overlay;
  }
}

// The check's own options come first; the rest is the launcher's, unchanged.
TEST(CheckCommandLine, OwnOptionsFirst) {
  // (command line, what was read: flags | the rest | arguments passed on, or "error")
  const std::pair<std::wstring, std::string> cases[] = {
      {L"\"c d.exe\" --json  --probe --user-data-dir=C:\\p \"a b\"", "json probe |--user-data-dir=C:\\p \"a b\"|2"},
      {L"c.exe /? --jsonx", "help |--jsonx|1"},
      {L"c.exe --help", "help ||0"},
      {L"c.exe --json=1 x", "json |x|error"},
      {L"c.exe x --probe", "|x --probe|error"},
      {L"c.exe x -- --probe --jsn", "|x -- --probe --jsn|1"},  // after "--": the Engine's
      {L"c.exe --strict --profiles \"D:\\s t\" --json", "json strict D:\\s t||0"},
      {L"c.exe --profiles=D:\\s", "D:\\s||0"},
      {L"c.exe --profiles", "||error"},
      {L"c.exe --profiles D:\\s --user-data-dir=x", "D:\\s|--user-data-dir=x|error"},
      // No blank after the quoted name: the runtime's remainder starts after
      // "--json", and the arguments are read from that same text.
      {L"\"c.exe\"--json --x --user-data-dir=C:\\p", "|--x --user-data-dir=C:\\p|2"},
  };
  for (const auto& [line, expected] : cases) {
    const CheckCommandLine c = parse_check_command_line(line);
    const std::string read = std::string(c.json ? "json " : "") + (c.probe ? "probe " : "") + (c.help ? "help " : "") +
                             (c.strict ? "strict " : "") + wide_to_utf8(c.profiles) + "|" +
                             wide_to_utf8(c.launcher.pass_through) + "|" +
                             (c.usage_error.empty() ? std::to_string(c.launcher.own.size()) : "error");
    EXPECT_EQ(read, expected) << wide_to_utf8(line);
  }
  // How many profiles of a store at once: 1 to 16, 4 unless given. (command line, jobs, a usage error)
  const std::tuple<std::wstring, unsigned, bool> jobs[] = {
      {L"c.exe --profiles D:\\s", 4, false}, {L"c.exe --jobs 16 --profiles D:\\s", 16, false},
      {L"c.exe --jobs=1 --profiles D:\\s", 1, false}, {L"c.exe --jobs 0 --profiles D:\\s", 0, true},
      {L"c.exe --jobs=17 --profiles D:\\s", 17, true}, {L"c.exe --jobs x --profiles D:\\s", 0, true},
      {L"c.exe --jobs", 0, true},
  };
  for (const auto& [line, count, error] : jobs) {
    const CheckCommandLine c = parse_check_command_line(line);
    EXPECT_EQ(std::make_pair(c.jobs, !c.usage_error.empty()), std::make_pair(count, error)) << wide_to_utf8(line);
  }
}

// Each value the overlay fixes, against the egress of Paris (203.0.113.7).
TEST(Consistency, AgainstTheEgress) {
  ProbeResult paris;
  paris.ip = "203.0.113.7";
  paris.country_code = "FR";
  paris.timezone = "Europe/Paris";
  paris.geo_lat = "48.8566";
  paris.geo_lng = "2.3522";
  ProbeResult bare;  // the fallback's answer: an address alone
  bare.ip = "203.0.113.7";
  const std::tuple<const char*, const ProbeResult*, std::string> cases[] = {  // (overlay, egress, verdicts)
      {R"({"timezone-override":"Europe/Paris","webrtc-fake-public-ip":"203.0.113.7"})", &paris,
       "webrtc-fake-public-ip agrees|timezone-override agrees|"},
      {R"({"timezone-override":"America/New_York","webrtc-fake-public-ip":"198.51.100.1"})", &paris,
       "webrtc-fake-public-ip mismatch|timezone-override mismatch|"},
      // 5 km, 344 km (London), 5837 km (New York); the first occurrence counts, nested or not.
      {R"({"x":{"geo-lat":48.9},"geo-lat":0,"geo-lng":"2.35"})", &paris, "geo-lat/geo-lng agrees 5 km|"},
      {R"({"geo-lat":51.5074,"geo-lng":-0.1278})", &paris, "geo-lat/geo-lng agrees 344 km|"},
      {R"({"geo-lat":40.7128,"geo-lng":-74.006})", &paris, "geo-lat/geo-lng mismatch 5837 km|"},
      {R"({"geo-lat":"north","geo-lng":2,"lang":"fr-CA","accept-language":"en-US,en;q=0.9"})", &paris,
       "geo-lat/geo-lng note|lang agrees|accept-language note|"},
      {R"({"geo-lat":1,"timezone-override":"UTC","lang":5})", &bare,
       "geo-lat note|lang note|timezone-override note|"},
      {R"({"geo-lat":48.8,"geo-lng":2.3,"device-memory":8})", &bare, "geo-lat/geo-lng note|"},
  };
  for (const auto& [overlay, egress, expected] : cases) {
    std::string got;
    const OverlayReading reading = read_overlay(overlay);
    for (const Comparison& c : compare_with_egress(reading.settings, *egress)) {
      got += c.setting + " " + verdict_text(c.verdict) +
             (c.distance_km >= 0 ? " " + std::to_string(std::lround(c.distance_km)) + " km" : "") + "|";
    }
    EXPECT_EQ(got, expected) << overlay;
  }
  // Across the antimeridian: Fiji to Samoa is near, not half the world away.
  EXPECT_NEAR(great_circle_km(-17.7, 178.0, -13.8, -172.0), 1140, 15);
  EXPECT_NEAR(great_circle_km(0, 179.9, 0, -179.9), 22, 1);
}

// The readings that lose what the writer meant, one code each; --strict makes them exit 5.
TEST(Problems, OneCodeEach) {
  const std::pair<std::string, std::string> cases[] = {  // (overlay, the codes with their settings)
      {"{\"auto-lang\":true}", ""},
      {std::string("\xFF\xFE{\0\"\0", 6), "overlay_not_utf8"},
      {R"({"auto-lang":true,"start-page":"https://x/)", "overlay_incomplete"},
      {R"({"geo-lat":null,"lang":"","timezone-override":0})", "presence_without_value geo-lat|presence_without_value lang"},
      {R"({"start-page":"https://b\u00fccher.example/","proxy-server":"SOCKS5://h:1","webrtc-fake-public-ip":"\u00e9"})",
       "proxy_scheme_not_socks5 proxy-server|unicode_escape_kept webrtc-fake-public-ip|unicode_escape_kept start-page"},
      {R"({"proxy-server":"socks5h://h:1","granular-storage-reset":{"cookies":"true","cache_storage":true}})",
       "proxy_scheme_not_socks5 proxy-server|storage_category_ignored granular-storage-reset"},
      {R"({"webgl-profile":"nv"})", "webgl_profile_not_found webgl-profile"},
      {"{\"start-page\":\"https://x/" + std::string(32700, 'a') + "\"}", "command_line_too_long"},
      // Saved in a Windows code page: 1252's "ü"; 932's "表" (0x95 0x5C) whose
      // second byte escapes the closing quote.
      {"{\"lang\":\"de\",\"start-page\":\"https://b\xFC" "cher.example/\"}", "overlay_not_utf8 36"},
      {"{\"start-page\":\"https://x.example.jp/?q=\x95\x5C\", \"auto-lang\":true}", "overlay_not_utf8 39|overlay_incomplete"},
  };
  for (const auto& [overlay, expected] : cases) {
    const CheckInputs in = inputs_for(overlay);
    std::string got;
    for (const Problem& p : check_problems(in)) {
      got += std::string(got.empty() ? "" : "|") + problem_row(p.code).name + (p.setting.empty() ? "" : " " + p.setting);
      // A byte that is not UTF-8 is named by its offset.
      if (p.message.find("offset ") != std::string::npos) {
        got += " " + p.message.substr(p.message.find("offset ") + 7, 2);
      }
    }
    EXPECT_EQ(got, expected) << overlay;
    EXPECT_EQ(make_check_report(in, true).exit, expected.empty() ? CheckExit::reported : CheckExit::problem) << overlay;
    EXPECT_EQ(make_check_report(in, false).exit, CheckExit::reported) << overlay;
  }
  // The launcher's arguments: (remainder, the codes)
  const std::pair<std::wstring, std::string> arguments[] = {
      {L"--jsn --prob=1 --proxy-server=x --json -- --jsn", "check_option_misspelt|check_option_misspelt"},
      {L"--user-data-dir=a -user-data-dir=b", "profile_ambiguous"},
      {L"--user-data-dir=\\\\.\\NUL", "profile_not_a_folder"},
  };
  for (const auto& [remainder, expected] : arguments) {
    CheckInputs in;
    in.plan.engine_found = true;
    in.plan.args = read_launcher_arguments(remainder);
    in.plan.profile = choose_profile(in.plan.args);
    std::string got;
    for (const Problem& p : check_problems(in)) got += std::string(got.empty() ? "" : "|") + problem_row(p.code).name;
    EXPECT_EQ(got, expected) << wide_to_utf8(remainder);
  }
}

// Nothing from outside reaches a terminal as a control character.
TEST(CheckReportText, ShowsControlsVisibly) {
  vantrel::testing::TempDir dir;
  vantrel::testing::write_file(dir.fs() / "command-line.json",
                               "{\"start-page\":\"https://x/\x1b]0;owned\x07\",\"\x1b[2Jevil\":1}");
  CheckInputs in;
  in.plan = plan_for(dir);
  const std::string text = check_report_text(make_check_report(in, false));
  for (char c : text) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << text;
  EXPECT_NE(text.find("\\x1b]0;owned\\x07"), std::string::npos) << text;
}

// A store: its profiles in name order, checked in parallel, reported in order.
TEST(ProfileStore, WalkAndOrder) {
  vantrel::testing::TempDir dir;
  // A profile holds an overlay, a "Local State" file or a "Default" folder; a
  // folder of the overlay's name, a "Local State" folder, a "Default" file or
  // nothing make none.
  for (const char* name : {"b", "a", "c-local-state", "d", "f-default", "g-none"}) {
    std::filesystem::create_directories(dir.fs() / name);
  }
  for (const char* name : {"b", "a"}) vantrel::testing::write_file(dir.fs() / name / "command-line.json", "{}");
  vantrel::testing::write_file(dir.fs() / "c-local-state" / "Local State", "{}");
  std::filesystem::create_directories(dir.fs() / "d" / "command-line.json");
  std::filesystem::create_directories(dir.fs() / "d" / "Local State");
  vantrel::testing::write_file(dir.fs() / "d" / "Default", "");
  std::filesystem::create_directories(dir.fs() / "f-default" / "Default");
  vantrel::testing::make_link(dir.fs() / "a", dir.fs() / "e-link");  // a link is not entered
  // A folder "x." is itself, never the link "x" beside it.
  vantrel::testing::write_file(dir.fs() / "x." / "Local State", "{}");
  vantrel::testing::make_link(dir.fs() / "a", dir.fs() / "x");
  const platform::FilePath store = platform::file_path(dir.wide() + L"\\");
  std::wstring listed;
  for (const StoreProfile& p : store_profiles(store)) {
    listed += p.name + L" ";
    EXPECT_EQ(p.folder, store.child(p.name));
  }
  EXPECT_EQ(listed, L"a b c-local-state f-default x. ");
  EXPECT_TRUE(store_profiles(store.child(L"none")).empty());
  // The first finishes last: it waits until the other threads have done three.
  std::string emitted;
  std::atomic<int> finished{0};
  run_in_order(
      9, 4,
      [&](std::size_t i) {
        while (i == 0 && finished < 3) std::this_thread::yield();
        if (i != 0) ++finished;
        return std::to_string(i);
      },
      [&](const std::string& s) { emitted += s + (finished >= 3 ? "" : "!"); });
  EXPECT_EQ(emitted, "012345678");
  const std::vector<StoreResult> results = {{"a"}, {"b", false, true, 1}, {"c", true, false, 0}};
  EXPECT_EQ(store_summary_text({{"a"}}),
            "1 profile checked: 0 with a failed probe; 0 contradicting their proxy's egress; 0 with problems");
  EXPECT_EQ(store_summary_text(results), "3 profiles checked: 1 with a failed probe (c); 1 contradicting their proxy's "
                                         "egress (b); 1 with problems (b)");
  // One profile's precedence, not the highest number: a failed probe first.
  EXPECT_EQ(store_exit_code(results, true), 3);
  EXPECT_EQ(store_exit_code({{"a", false, false, 2}, {"b", false, true, 0}, {"c"}}, true), 4);
  EXPECT_EQ(store_exit_code({{"a"}, {"b", false, false, 1}}, true), 5);
  EXPECT_EQ(store_exit_code({{"a"}, {"b", false, false, 1}}, false), 0);
  EXPECT_EQ(store_exit_code({}, true), 0);
}

}  // namespace
}  // namespace vantrel
