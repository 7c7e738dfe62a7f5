// A value from outside (a setting, a file name) shown inside a one-line
// message, safe for the terminal that shows it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The longest part of a value a message shows, in characters.
inline constexpr std::size_t QuotedLimit = 60;

// `text` in double quotes with C-style escapes: \" and \\, \n, \r and \t,
// \xHH for every other byte that is a control character (C0 and DEL) or not
// part of valid UTF-8, and \uXXXX (\UXXXXXXXX past U+FFFF) for the code
// points a terminal would act on or a reader would not see (ShownEscaped).
// Valid printable UTF-8 stays as it is. Only the first `limit` characters are
// shown; a longer value is marked as cut with "..." after the closing quote
// and its length in bytes:
//   "abc\x1B]0;title\x07"   "aaaa...aaaa"... (130000 bytes)
std::string Quoted(std::string_view text, std::size_t limit = QuotedLimit);

// True for the code points Quoted shows as an escape: the C1 controls, the
// format characters (Unicode's category Cf: soft hyphen, zero-width and
// bidirectional marks, tags ...), the line and paragraph separators, and the
// other code points that show as nothing (variation selectors, Hangul
// fillers, the combining grapheme joiner and their reserved neighbours).
bool ShownEscaped(char32_t point);
