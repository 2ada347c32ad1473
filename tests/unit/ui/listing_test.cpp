#include "ui/listing.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

std::vector<OverlayEntry> entries(std::initializer_list<std::pair<const char*, const char*>> list) {
  std::vector<OverlayEntry> out;
  for (const auto& [k, v] : list) out.push_back({k, v});
  return out;
}

TEST(ListingRows, SortPadAndCut) {
  const auto rows = format_listing_rows(entries({{"b", "true"}, {"a", "\"de-DE\""}, {"ab", "{\"x\":1}"}}));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].key, L"a ");
  EXPECT_EQ(rows[0].value, L"de-DE");
  EXPECT_EQ(rows[1].key, L"ab");
  EXPECT_EQ(rows[1].value, L"{\"x\":1}");
  EXPECT_EQ(rows[2].key, L"b ");
}

TEST(ListingRows, LongKeysAndValues) {
  const std::string key40(40, 'k');
  const std::string value50(50, 'v');
  const auto rows = format_listing_rows(entries({{key40.c_str(), ("\"" + value50 + "\"").c_str()}, {"s", "\""}}));
  EXPECT_EQ(rows[0].key, std::wstring(27, L'k') + L"\x2026");
  EXPECT_EQ(rows[0].value, std::wstring(33, L'v') + L"\x2026");
  EXPECT_EQ(rows[1].key, L"s" + std::wstring(27, L' '));
  EXPECT_EQ(rows[1].value, L"\"");  // a lone quote is no quoted value
  // Exactly 36 bytes stay whole; a nested object is cut like any value.
  const std::string v36(36, 'w');
  EXPECT_EQ(format_listing_rows(entries({{"k", v36.c_str()}}))[0].value, std::wstring(36, L'w'));
  const std::string nested = "{\"a\":\"" + std::string(40, 'n') + "\"}";
  EXPECT_EQ(format_listing_rows(entries({{"k", nested.c_str()}}))[0].value,
            L"{\"a\":\"" + std::wstring(27, L'n') + L"\x2026");
}

TEST(ListingRows, ByteWidthsCutMultiByteCharacters) {
  // A 30-byte key of two-byte characters is cut after 27 bytes: the last
  // half character becomes U+FFFD.
  std::string key;
  for (int i = 0; i < 15; ++i) key += "\xC3\xA9";
  const auto rows = format_listing_rows(entries({{key.c_str(), "1"}, {"\xC3\xA9", "2"}}));
  EXPECT_EQ(rows[0].key, L"\x00E9" + std::wstring(26, L' '));  // 2 bytes + 26 blanks = 28
  EXPECT_EQ(rows[1].key, std::wstring(13, L'\x00E9') + L"\xFFFD\x2026");
  // Keys sort by unsigned bytes: 0xC3 after ASCII.
  const auto sorted = format_listing_rows(entries({{"\xC3\xA9", "1"}, {"z", "2"}}));
  EXPECT_EQ(sorted[0].key, L"z ");
}

TEST(HideUrlPasswords, Table) {
  const std::pair<const char*, const char*> cases[] = {
      {"socks5://u:secret@198.51.100.7:1080", "socks5://u:***@198.51.100.7:1080"},
      {"socks5://u:p@ss:w0rd@h:1", "socks5://u:***@h:1"},
      {"socks5://u@h:1080", "socks5://u@h:1080"},
      {"socks5://h:1080", "socks5://h:1080"},
      {"socks5://u:@h", "socks5://u:***@h"},
      {"a http://x:y@h b https://v:w@k", "a http://x:***@h b https://v:***@k"},
      {"--proxy-server=\"socks5://u:pw@h\" x@y", "--proxy-server=\"socks5://u:***@h\" x@y"},
      {"no url: a@b", "no url: a@b"},
      {"://", "://"},
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(hide_url_passwords(text), shown) << text;
}

TEST(ListingRows, PasswordsHiddenBeforeTheCutAndControlsBlank) {
  // Hidden before the 33-byte cut: a cut would otherwise drop the "@" and
  // leave the password's first bytes in view.
  const auto rows = format_listing_rows(entries({{"proxy-server", "\"socks5://user:averyveryverylongpassword@h:1\""},
                                                 {"o", "{\n\t\"a\": 1\r\n}"}}));
  EXPECT_EQ(rows[1].value, L"socks5://user:***@h:1");
  EXPECT_EQ(rows[0].value, L"{  \"a\": 1  }");
}

TEST(WindowHeight, Formula) {
  EXPECT_EQ(progress_window_height(0, 0, 1024), 240);
  EXPECT_EQ(progress_window_height(3, 0, 1024), 264 + 18 + 48);
  EXPECT_EQ(progress_window_height(0, 1, 1024), 264 + 18 + 16);
  EXPECT_EQ(progress_window_height(2, 2, 1024), 264 + 50 + 50 + 6);
  EXPECT_EQ(progress_window_height(20, 0, 400), 320);
  EXPECT_EQ(progress_window_height(0, 0, 250), 200);
  EXPECT_EQ(progress_window_height(std::size_t{1} << 40, std::size_t{1} << 40, 1080), 864);
}

}  // namespace
}  // namespace vantrel
