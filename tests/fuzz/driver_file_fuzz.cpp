// The driver-file reader. The input's first byte picks the adapter, the rest
// is the driver file it asks for, loaded by InitGraph from a folder of the
// fuzzer's own. The reader must agree with the format worked out here line by
// line with regular expressions: whether the file is taken, and if not, the
// line at fault and the kind of fault. A file that is taken must give the
// adapter's mode with its size.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/graphics/driver_file.h"
#include "platform/graphics/graphics.h"
#include "platform/internal.h"
#include "platform/memory/memory.h"
#include "platform/screen.h"

namespace fs = std::filesystem;

namespace {

fs::path Folder;

void RemoveFolder() {
    std::error_code ignored;
    fs::remove_all(Folder, ignored);
}

enum class Fault { None, Malformed, WrongFamily, NotServed };

struct Expected {
    Fault fault = Fault::None;
    int line = 0;
};

// The verdict of the format on `text` for `row`.
Expected Judge(std::string_view text, const AdapterMode& row) {
    std::vector<std::string> lines; // the whole lines, each without its line feed
    for (std::size_t end; (end = text.find('\n')) != std::string_view::npos;
         text.remove_prefix(end + 1))
        lines.emplace_back(text.substr(0, end));
    static const std::regex family("family ([A-Z0-9]+)");
    static const std::regex number("0|[1-9][0-9]{0,4}");
    const auto line = [&](std::size_t i) -> const std::string* {
        return i < lines.size() ? &lines[i] : nullptr;
    };
    const auto malformed = [](std::size_t i) {
        return Expected{Fault::Malformed, static_cast<int>(i) + 1};
    };

    if (!line(0) || *line(0) != "scatter display driver 1") return malformed(0);
    std::smatch name;
    if (!line(1) || !std::regex_match(*line(1), name, family)) return malformed(1);
    const std::string stem =
        std::string(row.driverFile).substr(0, std::string(row.driverFile).find('.'));
    if (name[1] != stem) return {Fault::WrongFamily, 2};
    std::set<std::pair<long, long>> seen;
    bool served = false;
    for (std::size_t i = 2;; ++i) {
        if (!line(i)) return malformed(i);
        if (*line(i) == "end") break;
        // Five fields after "mode", split on single spaces.
        std::vector<std::string> fields;
        std::string rest = *line(i);
        if (rest.rfind("mode ", 0) != 0) return malformed(i);
        rest.erase(0, 5);
        for (std::size_t space; (space = rest.find(' ')) != std::string::npos;
             rest.erase(0, space + 1))
            fields.push_back(rest.substr(0, space));
        fields.push_back(rest);
        if (fields.size() != 5) return malformed(i);
        long value[5];
        for (std::size_t f = 0; f < 5; ++f) {
            if (!std::regex_match(fields[f], number)) return malformed(i);
            value[f] = std::stol(fields[f]);
            if (value[f] > 32767) return malformed(i);
        }
        if (!seen.insert({value[0], value[1]}).second) return malformed(i);
        served =
            served || (value[0] == row.driver && value[1] == row.mode && value[2] == row.maxX &&
                       value[3] == row.maxY && value[4] == row.highestColour);
    }
    return served ? Expected{} : Expected{Fault::NotServed, 0};
}

Fault FaultOf(const std::string& reason) {
    if (reason.empty()) return Fault::None;
    if (reason.starts_with("malformed at line ")) return Fault::Malformed;
    if (reason.starts_with("wrong family: ")) return Fault::WrongFamily;
    if (reason.starts_with("does not serve ")) return Fault::NotServed;
    std::abort(); // a reason of no known kind
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char name[] = "/tmp/scatter-fuzz-drivers-XXXXXX";
    if (mkdtemp(name) == nullptr) std::abort();
    Folder = name;
    std::atexit(RemoveFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size - 1 > static_cast<std::size_t>(DriverFileLimit)) return 0;
    const int index = data[0] % AdapterCount;
    const AdapterMode& row = AdapterTable[index];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const Expected expected = Judge(text, row);

    // The reader's verdict on the bytes themselves.
    static DriverImage image;
    image.size = static_cast<long>(text.size());
    std::copy(text.begin(), text.end(), image.bytes);
    const DriverVerdict verdict = CheckDriverFile(image, row);
    if ((verdict.status == 0) != (expected.fault == Fault::None) ||
        FaultOf(verdict.reason) != expected.fault || verdict.line != expected.line ||
        (verdict.status != 0 && verdict.status != GraphBadDriverFile))
        std::abort();

    // The same file loaded by InitGraph. Each one is a new file: rewriting a
    // truncated one would make ext4 flush it to disk every time.
    fs::remove(Folder / row.driverFile);
    {
        std::ofstream out(Folder / row.driverFile, std::ios::binary);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    MemoryReset();
    MemorySetAdapter(index);
    MemorySetDriverFolder(Folder.string());
    std::int16_t driver = 0, mode = 0;
    DetectGraph(driver, mode);
    InitGraph(driver, mode, "");
    const std::int16_t status = GraphResult();
    if ((status == 0) != (expected.fault == Fault::None)) std::abort();
    if (status == 0 && (!TheScreen.graphics || TheScreen.adapter != &row || GetMaxX() != row.maxX ||
                        GetMaxY() != row.maxY || !GraphicsFailure().empty()))
        std::abort();
    if (status != 0 &&
        (TheScreen.graphics || GraphicsFailure().find(verdict.reason) == std::string_view::npos))
        std::abort();
    return 0;
}
