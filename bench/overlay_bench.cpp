// Overlay benchmark (native): planning a start with overlays of 4 KiB, 1 MiB
// and 16 MiB as the launcher does on every run (read the file once, read the
// settings, build the member listing, choose the start).
// Prints the median time per size and per MiB. Then a hostile overlay, one
// unknown key of 100 MiB: the launcher's plan against vantrel-check's whole
// report of it (plan, report, text), and their ratio.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/argument_quote.h"
#include "base/text_encoding.h"
#include "check/check_report.h"
#include "check/report_text.h"
#include "launcher/launch_plan.h"

namespace {

// A realistic overlay grown to `size` bytes with extra members of the kind
// users keep (notes, nested switch objects).
std::string make_overlay(std::size_t size) {
  std::string s =
      "{\n  \"proxy-server\": \"socks5://user:pass@198.51.100.7:1080\",\n  \"auto-timezone\": true,\n"
      "  \"auto-lang\": true,\n  \"webrtc-no-leak\": true,\n  \"start-page\": \"https://start.example/\",\n"
      "  \"granular-storage-reset\": {\"cookies\": true, \"cache_storage\": false},\n"
      "  \"chrome-command-line\": {\"--disable-sync\": true, \"--lang\": \"de\"},\n";
  for (int i = 0; s.size() < size; ++i) {
    s += "  \"_note" + std::to_string(i) + "\": \"persona note with \\\"quotes\\\" and a \\\\ backslash\",\n";
    s += "  \"setting" + std::to_string(i) + "\": {\"a\": [1, 2, {\"b\": \"}\"}], \"c\": false},\n";
  }
  return s + "  \"speech-voices\": \"x\"\n}\n";
}

// The median of `runs` timings of `work`, in milliseconds.
template <typename Work>
double median_ms(int runs, Work work) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    work();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

}  // namespace

int main() {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / "vantrel-overlay-bench";
  fs::create_directories(folder);
  const fs::path file = folder / "command-line.json";
  std::ofstream(folder / "vantrel-engine.exe") << "";  // the folder is the launcher's too: an Engine is there
  const std::wstring launcher_dir = vantrel::utf8_to_wide(folder.string());
  const vantrel::LauncherArguments args =
      vantrel::read_launcher_arguments(vantrel::quote_windows_argument(L"--user-data-dir=" + vantrel::utf8_to_wide(folder.string())));
  const vantrel::ProfileChoice profile = vantrel::choose_profile(args);
  std::printf("%-8s %12s %14s\n", "size", "median ms", "ms per MiB");
  for (const std::size_t size : {std::size_t{4} << 10, std::size_t{1} << 20, std::size_t{16} << 20}) {
    const std::string text = make_overlay(size);
    std::ofstream(file, std::ios::binary) << text;
    const int runs = size > (std::size_t{1} << 20) ? 7 : 31;
    std::vector<double> ms;
    std::size_t sink = 0;
    for (int i = 0; i < runs; ++i) {
      const auto start = std::chrono::steady_clock::now();
      const vantrel::LaunchPlan plan = vantrel::plan_launch(args, profile, launcher_dir);
      const vantrel::OverlayListing& listing = plan.members;  // the window's rows: a discovery start's plan lists them
      ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
      sink += listing.overrides.size() + plan.overlay.start_page.size();
    }
    std::sort(ms.begin(), ms.end());
    const double median = ms[ms.size() / 2];
    const double mib = static_cast<double>(text.size()) / (1 << 20);
    std::printf("%-8s %12.3f %14.3f\n", size < (1 << 20) ? "4 KiB" : (size == (1 << 20) ? "1 MiB" : "16 MiB"), median,
                median / mib);
    if (sink == 0) return 1;
  }
  {
    std::ofstream(file, std::ios::binary) << "{\"" << std::string(std::size_t{100} << 20, 'k') << "\":1}";
  }
  std::size_t sink = 0;
  const double launcher = median_ms(3, [&] { sink += vantrel::plan_launch(args, profile, launcher_dir).overlay_text.size(); });
  const double check = median_ms(3, [&] {
    vantrel::CheckInputs in;
    in.plan = vantrel::plan_launch(args, profile, launcher_dir, vantrel::PlanUse::check);
    sink += vantrel::check_report_text(vantrel::make_check_report(std::move(in), false)).size();
  });
  std::printf("\none unknown key of 100 MiB: launcher %.0f ms, check %.0f ms, ratio %.2f\n", launcher, check,
              check / launcher);
  fs::remove_all(folder);
  return sink == 0 ? 1 : 0;
}
