// The settings' forms and their messages. The input's first byte picks the
// form (window size, pace, time of day, adapter, or all four through the
// environment), the rest is the value. Each parser must agree with the form
// checked here on the text, give values in range that read back the same
// when written out, and answer a bad value with one short line in which the
// value, its escapes undone, is the value's start.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/display/display_settings.h"
#include "platform/display/setting_forms.h"
#include "platform/graphics/adapters.h"
#include "platform/quoted.h"

namespace {

// The decimal digits `text`, leading zeros aside, from 1 to `highest`.
bool InRange(std::string_view text, unsigned long highest) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    text.remove_prefix(std::min(text.find_first_not_of('0'), text.size()));
    if (text.empty() || text.size() > 10) return false;
    const unsigned long value = std::stoul(std::string(text));
    return value >= 1 && value <= highest;
}

void Require(bool condition) {
    if (!condition) std::abort();
}

// UTF-8 of `point`.
std::string Utf8(unsigned point) {
    std::string out;
    if (point < 0x80) {
        out += static_cast<char>(point);
    } else if (point < 0x800) {
        out += static_cast<char>(0xC0 | point >> 6);
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        out += static_cast<char>(0xE0 | point >> 12);
        out += static_cast<char>(0x80 | (point >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | point >> 18);
        out += static_cast<char>(0x80 | (point >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (point >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
    return out;
}

// The length of the UTF-8 sequence at the start of `text`, which a message
// may show as it stands: valid (shortest form, no surrogate, at most
// U+10FFFF) and visible (none of the controls, format characters and
// invisible code points that ShownEscaped names).
std::size_t RawCharacter(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const std::size_t length = byte(0) >= 0xF0 ? 4 : byte(0) >= 0xE0 ? 3 : 2;
    Require(byte(0) >= 0xC2 && byte(0) <= 0xF4 && text.size() >= length);
    unsigned point = byte(0) & (0x7Fu >> length);
    for (std::size_t i = 1; i < length; ++i) {
        Require((byte(i) & 0xC0u) == 0x80u);
        point = point << 6 | (byte(i) & 0x3Fu);
    }
    const unsigned lowest[] = {0, 0, 0x80, 0x800, 0x10000};
    Require(point >= lowest[length] && point <= 0x10FFFF && (point < 0xD800 || point > 0xDFFF));
    Require(!ShownEscaped(point));
    return length;
}

// Checks `shown` = Quoted(value): only printable ASCII and the value's own
// printable UTF-8, no more than the limit of characters, and with the escapes
// undone the value itself, or its start and its length when it was cut.
void CheckQuoted(std::string_view value, std::string_view shown) {
    Require(shown.size() >= 2 && shown[0] == '"');
    std::string undone;
    std::size_t at = 1, characters = 0;
    for (; at < shown.size() && shown[at] != '"'; ++characters) {
        const auto c = static_cast<unsigned char>(shown[at]);
        Require(c >= 0x20 && c != 0x7F);
        if (c >= 0x80) {
            const std::size_t length = RawCharacter(shown.substr(at));
            undone += shown.substr(at, length);
            at += length;
            continue;
        }
        if (c != '\\') {
            undone += shown[at++];
            continue;
        }
        Require(at + 1 < shown.size());
        const char kind = shown[at + 1];
        const std::size_t digits = kind == 'x' ? 2 : kind == 'u' ? 4 : kind == 'U' ? 8 : 0;
        if (digits != 0) {
            Require(at + 2 + digits <= shown.size());
            const std::string hex(shown.substr(at + 2, digits));
            Require(hex.find_first_not_of("0123456789ABCDEF") == std::string::npos);
            const auto code = static_cast<unsigned>(std::stoul(hex, nullptr, 16));
            undone += kind == 'x' ? std::string(1, static_cast<char>(code)) : Utf8(code);
        } else {
            const std::string_view plain = "\"\\nrt";
            Require(plain.find(kind) != std::string_view::npos);
            undone += kind == 'n' ? '\n' : kind == 'r' ? '\r' : kind == 't' ? '\t' : kind;
        }
        at += 2 + digits;
    }
    Require(at < shown.size() && characters <= QuotedLimit);
    const std::string_view rest = shown.substr(at + 1);
    if (rest.empty()) {
        Require(undone == value);
    } else {
        Require(characters == QuotedLimit && undone.size() < value.size() &&
                value.substr(0, undone.size()) == undone);
        Require(rest == "... (" + std::to_string(value.size()) + " bytes)");
    }
}

// A bad value's message: one line that names `name` and ends with the value
// quoted.
void CheckMessage(const std::string& message, std::string_view name, std::string_view value) {
    Require(message.starts_with(name) && message.find('\n') == std::string::npos);
    const std::size_t quote = message.find(", not \"");
    Require(quote != std::string::npos);
    CheckQuoted(value, std::string_view(message).substr(quote + 6));
    Require(message.size() < 200 + 6 * QuotedLimit);
}

void Window(std::string_view text) {
    int width = 0, height = 0;
    const std::string error = ParseWindowSetting(text, width, height);
    const std::size_t cross = text.find_first_of("xX");
    const bool form = cross != std::string_view::npos &&
                      InRange(text.substr(0, cross), LargestWindowSide) &&
                      InRange(text.substr(cross + 1), LargestWindowSide);
    Require(error.empty() == form);
    if (!form) return CheckMessage(error, "SCATTER_WINDOW", text);
    int w = 0, h = 0;
    Require(ParseWindowSetting(std::to_string(width) + "x" + std::to_string(height), w, h).empty());
    Require(w == width && h == height && width >= 1 && height >= 1);
}

void Pace(std::string_view text) {
    std::uint32_t pace = 7;
    const std::string error = ParsePaceSetting(text, pace);
    const bool form = text == "max" || InRange(text, 100'000'000);
    Require(error.empty() == form);
    if (!form) return CheckMessage(error, "SCATTER_PACE", text);
    Require(text == "max" ? pace == 0 : pace == std::stoul(std::string(text)));
}

void Clock(std::string_view text) {
    const std::optional<TimeOfDay> time = ParseTimeOfDay(text);
    // Two digits up to `highest`: "1" and the digits, from 100 to 100 + highest.
    const auto two = [&](std::size_t at, unsigned long highest) {
        return InRange("1" + std::string(text.substr(at, 2)), 100 + highest);
    };
    const bool form = text.size() == 11 && text[2] == ':' && text[5] == ':' && text[8] == '.' &&
                      two(0, 23) && two(3, 59) && two(6, 59) && two(9, 99);
    Require(time.has_value() == form);
    if (!form) return;
    char written[16];
    std::snprintf(written, sizeof written, "%02u:%02u:%02u.%02u", unsigned{time->hour},
                  unsigned{time->minute}, unsigned{time->second}, unsigned{time->hundredths});
    Require(text == written);
}

void Adapter(std::string_view text) {
    const std::optional<int> row = ParseAdapter(text);
    bool named = false;
    for (const AdapterMode& mode : AdapterTable)
        named = named || text == mode.name;
    Require(row.has_value() == named);
    if (row) Require(AdapterTable[*row].name == text);
}

// The four settings from NUL-separated values, read as the programs do.
void Environment(std::string_view text) {
    const char* names[] = {"SCATTER_WINDOW", "SCATTER_PACE", "SCATTER_ADAPTER", "SCATTER_CLOCK"};
    std::string values[4];
    for (int i = 0; i < 4; ++i) {
        const std::size_t end = std::min(text.find('\0'), text.size());
        values[i] = std::string(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
        setenv(names[i], values[i].c_str(), 1);
    }
    DisplaySettings settings;
    const std::string error = ReadDisplaySettings(settings);
    for (int i = 0; i < 4 && !error.empty(); ++i)
        if (error.starts_with(names[i])) {
            CheckMessage(error, names[i], values[i]);
            return;
        }
    Require(error.empty());
    Require(settings.windowWidth >= 1 && settings.windowHeight >= 1 && settings.adapter >= 0 &&
            settings.adapter < AdapterCount && settings.clockFixed);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view value(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 5) {
    case 0:
        Window(value);
        break;
    case 1:
        Pace(value);
        break;
    case 2:
        Clock(value);
        break;
    case 3:
        Adapter(value);
        break;
    default:
        Environment(value);
        break;
    }
    // Any value at all, as a message shows it.
    CheckQuoted(value, Quoted(value));
    return 0;
}
