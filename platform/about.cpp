/*
 * Recognises the two informational options by exact match and prints the chosen text, turning a
 * failed write into exit code 1.
 */
#include "platform/about.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifndef SCATTER_VERSION
#error "SCATTER_VERSION (the project's version) must be defined"
#endif

AboutWord AboutWordOf(std::string_view word) {
    if (word == "--help") return AboutWord::Help;
    if (word == "--version") return AboutWord::Version;
    return AboutWord::None;
}

std::string VersionText(std::string_view program) {
    // SCATTER_VERSION must be a string literal, since it is joined to its neighbours at compile
    // time.
    return std::string(program) + " " SCATTER_VERSION "\n"
                                  "Free software under the MIT licence: there is NO WARRANTY.\n";
}

int PrintAbout(AboutWord word, std::string_view program, std::string_view help) {
    const std::string text = word == AboutWord::Help ? std::string(help) : VersionText(program);
    errno = 0;
    // Output is buffered, so a full disk may only show at the flush.
    const bool written =
        std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
    if (written) return 0;
    // The precision bounds the name, as a string_view need not end in a null.
    std::fprintf(stderr, "%.*s: cannot write standard output: %s\n",
                 static_cast<int>(program.size()), program.data(),
                 errno != 0 ? std::strerror(errno) : "write failed");
    return 1;
}
