// Text made fit to show a person: URL passwords hidden, control characters
// blanked, cut where a character ends, and the nearest of a few names for a
// typo.
#pragma once

#include <string>
#include <vector>

namespace vantrel {

// `text` with the password of every URL in it ("scheme://user:password@host")
// replaced by "***"; the user name, host and port stay. The progress window is
// always on top and seen in screen shares, and reports are pasted into
// tickets: no proxy password is shown. Errs on the side of hiding: whatever
// stands between the first colon after "://" and the last "@" before the next
// "://" is hidden.
std::string hide_url_passwords(std::string text);

// `text` with every control character (line breaks and tabs among them) as a
// blank: a value written over several lines shows on one.
std::string blank_out_controls(std::string text);

// The longest beginning of `text` of at most `limit` bytes that ends where a
// character ends (bytes that are not UTF-8 count one by one), so that a cut
// never leaves half a character to show as U+FFFD.
std::string cut_at_character(const std::string& text, std::size_t limit);

// `text` as valid UTF-8 with every control character shown instead of
// written, for a terminal: C0 controls (line breaks and ESC among them) and
// DEL as "\x1b", C1 controls (U+0080 to U+009F) as "\u009b", and Unicode's
// format and line-breaking characters (U+00AD, U+061C, U+180E, U+200B to
// U+200F, U+2028 to U+202E, U+2060 to U+2069, U+FEFF, U+FFF9 to U+FFFB) as
// "\u202e", tags (U+E0001 to U+E007F) as "\u{e0001}". A line break, escape
// sequence or direction override inside a value cannot break, hide or
// rewrite a report's own lines.
std::string visible_text(const std::string& text);

// `text` between double quotes, as messages quote a value.
inline std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// `text` with the letters A-Z in lower case, every other byte as it is.
std::string ascii_lower(std::string text);

// The number of single-byte insertions, deletions and substitutions that turn
// `a` into `b`.
std::size_t edit_distance(const std::string& a, const std::string& b);

// The candidate at most two edits from `name` (the nearest, the first of
// equals), or empty. A candidate whose length differs from the name's by more
// than two cannot be that near and is not measured: a name of megabytes costs
// no more than its length.
std::string nearest(const std::string& name, const std::vector<std::string>& candidates);

}  // namespace vantrel
