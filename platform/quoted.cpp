#include "platform/quoted.h"

namespace {

// The code point of the valid UTF-8 sequence at the start of `text` and its
// length, or length 0 when the bytes there are not valid UTF-8 (a stray
// continuation byte, a sequence cut short, an overlong form, a surrogate or
// a value above U+10FFFF).
struct Decoded {
    char32_t point;
    std::size_t length;
};

Decoded DecodeUtf8(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned lead = byte(0);
    std::size_t length = 0;
    char32_t point = 0, lowest = 0;
    if (lead < 0x80) return {lead, 1};
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, point = lead & 0x1Fu, lowest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, point = lead & 0x0Fu, lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, point = lead & 0x07u, lowest = 0x10000;
    } else {
        return {0, 0};
    }
    if (text.size() < length) return {0, 0};
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0u) != 0x80u) return {0, 0};
        point = point << 6 | (byte(i) & 0x3Fu);
    }
    if (point < lowest || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return {0, 0};
    return {point, length};
}

// The code points ShownEscaped names, in ranges: sorted, ends inclusive. The
// reserved ones among them (U+2065, U+FFF0..U+FFF8, most of U+E0000..U+E0FFF)
// are kept by Unicode for more characters that show as nothing.
constexpr struct {
    char32_t first, last;
} InvisibleRanges[] = {
    {0x0080, 0x009F},   {0x00AD, 0x00AD},   {0x034F, 0x034F},   {0x0600, 0x0605},
    {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},   {0x0890, 0x0891},
    {0x08E2, 0x08E2},   {0x115F, 0x1160},   {0x17B4, 0x17B5},   {0x180B, 0x180F},
    {0x200B, 0x200F},   {0x2028, 0x202E},   {0x2060, 0x206F},   {0x3164, 0x3164},
    {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0},   {0xFFF0, 0xFFFB},
    {0x110BD, 0x110BD}, {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3},
    {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
};

// "\x", "\u" or "\U" and `value` in `digits` upper-case hexadecimal digits.
void AppendEscape(std::string& out, char kind, unsigned value, int digits) {
    out += '\\';
    out += kind;
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        out += "0123456789ABCDEF"[value >> shift & 0xFu];
}

} // namespace

bool ShownEscaped(char32_t point) {
    for (const auto& range : InvisibleRanges)
        if (point <= range.last) return point >= range.first;
    return false;
}

std::string Quoted(std::string_view text, std::size_t limit) {
    std::string out = "\"";
    std::size_t at = 0;
    for (std::size_t shown = 0; at < text.size() && shown < limit; ++shown) {
        const unsigned char c = static_cast<unsigned char>(text[at]);
        const Decoded d = DecodeUtf8(text.substr(at));
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F || d.length == 0) {
            AppendEscape(out, 'x', c, 2);
        } else if (ShownEscaped(d.point)) {
            const bool wide = d.point > 0xFFFF;
            AppendEscape(out, wide ? 'U' : 'u', static_cast<unsigned>(d.point), wide ? 8 : 4);
        } else {
            out.append(text.substr(at, d.length));
        }
        at += d.length == 0 ? 1 : d.length;
    }
    out += '"';
    if (at < text.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}
