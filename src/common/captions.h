#pragma once
// The caption rule of the whole user interface: a caption, picture or table
// variant is the Chinese one exactly when the language is the two characters
// "cn"; any other value ("en", "CN", "zh", empty) selects English.
#include <QString>
#include <string_view>

#include "common/language.h"

namespace vdx {

inline bool usesChineseCaptions(std::string_view language) {
    return language == "cn";
}

// The caption of the given language; both texts are UTF-8.
inline QString captionFor(std::string_view language, const char* english, const char* chinese) {
    return QString::fromUtf8(usesChineseCaptions(language) ? chinese : english);
}

// The caption of the language in use (common/language.h).
inline QString captionFor(const char* english, const char* chinese) {
    return captionFor(VDX_language, english, chinese);
}

}  // namespace vdx
