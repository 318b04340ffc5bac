#pragma once
// The language of the user interface, "en" or "cn". The program starts in the
// build's default (the CMake option VDX_LANGUAGE) and the command line may
// choose the other one (--lang) before any window is built. Captions, pictures
// and model-table twins are picked from it each time they are made, by the
// rule of common/captions.h. Set and read on the GUI thread only.
#include <string_view>

// "en" or "cn": the language now in use (read-only; vdx::setLanguage changes it).
extern const std::string_view& VDX_language;

namespace vdx {

// The language the program starts in: the build's VDX_LANGUAGE.
std::string_view defaultLanguage();

// Whether `language` names a language of the user interface: exactly "en" or "cn".
bool isLanguage(std::string_view language);

// Makes `language` the language in use; false, and nothing changes, unless it
// is exactly "en" or "cn".
bool setLanguage(std::string_view language);

// Whether captions, pictures and table twins are the Chinese ones now.
bool chineseCaptions();

}  // namespace vdx
