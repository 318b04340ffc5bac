// A program starts in the language its build names (VDX_BUILD_LANGUAGE), before
// anything sets one. Built once for each language, with common/language.cpp
// compiled in for that language.
#include <gtest/gtest.h>

#include "common/captions.h"
#include "common/language.h"

namespace {
constexpr std::string_view kBuilt = VDX_BUILD_LANGUAGE;
// Read before main: the language is right from the start.
const std::string_view atStaticInitialisation = VDX_language;
}  // namespace

TEST(LanguageDefault, TheProgramStartsInTheLanguageOfItsBuild) {
    EXPECT_EQ(atStaticInitialisation, kBuilt);
    EXPECT_EQ(VDX_language, kBuilt);
    EXPECT_EQ(vdx::defaultLanguage(), kBuilt);
    EXPECT_EQ(vdx::chineseCaptions(), kBuilt == "cn");
    EXPECT_EQ(vdx::captionFor("Set", "设置"), kBuilt == "cn" ? QString::fromUtf8("设置") : QStringLiteral("Set"));
}
