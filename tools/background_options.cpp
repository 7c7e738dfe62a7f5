#include "tools/background_options.h"

#include "platform/quoted.h"
#include "tools/saver_options.h"

std::string ParseBackgroundOptions(std::span<const std::string_view> args,
                                   BackgroundOptions& options) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view option = args[i];
        if (option.starts_with("--")) option.remove_prefix(1);
        if (option == "-same") {
            options.same = true;
            continue;
        }
        if (option != "-passes" && option != "-pace" && option != "-adapter")
            return "unknown option " + Quoted(args[i]);
        if (i + 1 == args.size()) return std::string(option) + " needs a value";
        const std::string error =
            ParseDrawingOption(option, args[++i], options.passes, options.pace, options.adapter);
        if (!error.empty()) return error;
    }
    return {};
}

std::string BackgroundUsage(std::string_view program) {
    return "usage: " + std::string(program) + " [-same] [-passes N] [-pace N] [-adapter NAME]";
}
