#include "common/language.h"

#include "common/captions.h"

#ifndef VDX_BUILD_LANGUAGE
#define VDX_BUILD_LANGUAGE "en"
#endif

namespace {
constexpr std::string_view kDefault = VDX_BUILD_LANGUAGE;
static_assert(kDefault == "en" || kDefault == "cn", "VDX_LANGUAGE must be en or cn");

// Constant-initialised, so it is right even for code that runs before main.
constinit std::string_view current = kDefault;
}  // namespace

const std::string_view& VDX_language = current;

namespace vdx {

std::string_view defaultLanguage() {
    return kDefault;
}

bool isLanguage(std::string_view language) {
    return language == "en" || language == "cn";
}

bool setLanguage(std::string_view language) {
    if (!isLanguage(language))
        return false;
    // Keep the constant text, not the caller's buffer.
    current = language == "cn" ? std::string_view("cn") : std::string_view("en");
    return true;
}

bool chineseCaptions() {
    return usesChineseCaptions(VDX_language);
}

}  // namespace vdx
