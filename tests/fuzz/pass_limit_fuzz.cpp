// The pass limit from the command line. The input is the program's arguments,
// separated by NUL bytes. TextToInt32 on the input taken whole, and PassLimit
// after ReadPassLimit, must equal what the conversion rules give when they are
// worked out on the text itself: the digits checked with a character set, the
// range compared as decimal text, no accumulating loop. Those rules are first
// held against the documented table.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system.h"
#include "tests/pass_limit_table.h"
#include "viewer/viewer.h"

namespace {

// The 32-bit pattern of the converted argument, or nothing when the
// conversion fails.
std::optional<std::uint32_t> Converted(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
        if (text.empty()) return {};
    }
    const bool hexadecimal = !text.empty() && text[0] == '$';
    if (hexadecimal) {
        text.remove_prefix(1);
        if (text.empty()) return {};
    }
    if (text.empty()) return {};
    const std::string_view digits = hexadecimal ? "0123456789ABCDEFabcdef" : "0123456789";
    if (text.find_first_not_of(digits) != std::string_view::npos) return {};
    text.remove_prefix(std::min(text.find_first_not_of('0'), text.size()));
    // Hexadecimal: at most 32 bits, so eight significant digits. Decimal: at
    // most 2147483647, ten digits compared as text.
    if (hexadecimal ? text.size() > 8
                    : text.size() > 10 || (text.size() == 10 && text > "2147483647"))
        return {};
    const std::uint32_t value =
        text.empty() ? 0u
                     : static_cast<std::uint32_t>(
                           std::strtoul(std::string(text).c_str(), nullptr, hexadecimal ? 16 : 10));
    return negative ? 0u - value : value;
}

std::int16_t ExpectedPassLimit(std::string_view line) {
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    std::size_t start = 0;
    while (start < line.size() && blank(line[start]))
        ++start;
    if (start == line.size()) return 12;
    std::size_t end = start;
    while (end < line.size() && !blank(line[end]))
        ++end;
    const std::uint32_t value = Converted(line.substr(start, end - start)).value_or(0);
    const auto low = static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFFu));
    return low < 0 && low != INT16_MIN ? static_cast<std::int16_t>(-low) : low;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    for (const LimitCase& row : DocumentedPassLimits)
        if (ExpectedPassLimit(row.argument) != row.limit) std::abort();
    // No argument, and blanks that separate.
    if (ExpectedPassLimit("") != 12 || ExpectedPassLimit("   ") != 12 ||
        ExpectedPassLimit("5 7") != 5 || ExpectedPassLimit("\t8") != 8)
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::int32_t converted = TextToInt32(input);
    if (static_cast<std::uint32_t>(converted) != Converted(input).value_or(0)) std::abort();

    // The arguments as the program gets them; the platform joins them with
    // spaces into the command line.
    std::vector<std::string> words{"scatter"};
    for (std::size_t at = 0; at <= size;) {
        const std::size_t end = std::min(input.find('\0', at), size);
        words.emplace_back(input.substr(at, end - at));
        at = end + 1;
    }
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    PlatformStart(static_cast<int>(words.size()), argv.data());
    ReadPassLimit();
    std::string line;
    for (std::size_t i = 1; i < words.size(); ++i)
        line += (i > 1 ? " " : "") + words[i];
    if (PassLimit != ExpectedPassLimit(line)) std::abort();
    return 0;
}
