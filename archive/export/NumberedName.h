// Files written outside the archive under a name the user sees (exports, recordings, printed
// pages) never take the place of an earlier one of the same name: the first keeps the plain
// name, the next ones are numbered "_2", "_3" and so on after it.
#pragma once

#include <string>

namespace exportfile {

// Numbers are tried up to this one; past it the name is given up on.
inline constexpr int kMaxFileNumber = 1000;

// `stem` itself for number 1 (or less), "<stem>_<number>" from 2 on.
std::string NumberedName(const std::string& stem, int number);

}  // namespace exportfile
