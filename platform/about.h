// --help and --version, which every program of the project answers.
#pragma once

#include <string>
#include <string_view>

enum class AboutWord { None, Help, Version };

// Which of the two words `word` is: "--help" or "--version" exactly.
AboutWord AboutWordOf(std::string_view word);

// The text for `--version`: the program's name and the project's version on
// the first line, then the licence.
std::string VersionText(std::string_view program);

// Prints `help` (for AboutWord::Help) or the version text on standard
// output; the exit code: 0, or 1 with a line on standard error when
// standard output could not be written (a full disk, a closed pipe).
int PrintAbout(AboutWord word, std::string_view program, std::string_view help);
