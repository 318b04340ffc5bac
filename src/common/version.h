#pragma once
// The version of the programs (the project's version in CMake) and the text
// their --version prints, in the form help2man reads for the manual pages.
#include <string>
#include <string_view>

namespace vdx {

// "2.25.5": the project() version of the build.
std::string_view programVersion();

// "PROGRAM 2.25.5", then the copyright, licence and warranty lines, each ended by a newline.
std::string versionText(std::string_view program);

}  // namespace vdx
