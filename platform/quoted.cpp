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

// Code points that print nothing yet change what a terminal does or how the
// text around them reads: C1 controls, zero-width and bidirectional marks,
// the line and paragraph separators, the embeddings, overrides and isolates,
// and the byte-order mark.
bool Invisible(char32_t point) {
    return (point >= 0x80 && point <= 0x9F) || (point >= 0x200B && point <= 0x200F) ||
           (point >= 0x2028 && point <= 0x202E) || (point >= 0x2060 && point <= 0x2069) ||
           point == 0xFEFF;
}

// "\x" or "\u" and `value` in `digits` upper-case hexadecimal digits.
void AppendEscape(std::string& out, char kind, unsigned value, int digits) {
    out += '\\';
    out += kind;
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        out += "0123456789ABCDEF"[value >> shift & 0xFu];
}

} // namespace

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
        } else if (Invisible(d.point)) {
            AppendEscape(out, 'u', static_cast<unsigned>(d.point), 4);
        } else {
            out.append(text.substr(at, d.length));
        }
        at += d.length == 0 ? 1 : d.length;
    }
    out += '"';
    if (at < text.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}
