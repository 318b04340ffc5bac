// The language of the user interface: the setter takes exactly "en" and "cn",
// and the caption rule follows the language in use.
#include <gtest/gtest.h>

#include <string>

#include "common/captions.h"
#include "common/language.h"
#include "support/languages.h"

TEST(Language, TheDefaultIsTheConfiguredOne) {
    EXPECT_EQ(vdx::defaultLanguage(), VDX_CONFIGURED_LANGUAGE);  // -DVDX_LANGUAGE
}

TEST(Language, OnlyEnAndCnAreTaken) {
    struct Case {
        std::string_view text;
        bool taken;
    };
    // The last row gives its length, 3, because a view made from the bare literal would stop at
    // the NUL and equal "cn", which is taken.
    const Case cases[] = {{"en", true},   {"cn", true},     {"CN", false},      {"EN", false},
                          {"zh", false},  {"", false},      {"c", false},       {"cn ", false},
                          {" en", false}, {"en-GB", false}, {"chinese", false}, {std::string_view("cn\0", 3), false}};
    const vdxtest::LanguageScope restore("en");
    // The whole table runs from every starting language, so a refusal that fell back to one fixed
    // language would show up.
    for (const std::string_view start : vdxtest::kLanguages) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(start) + " then \"" + std::string(c.text) + "\"");
            // An accepted row leaves its own language in use, so the start is set again for each
            // row: without this, "CN" would run after "cn" whatever the start was.
            ASSERT_TRUE(vdx::setLanguage(start));
            EXPECT_EQ(vdx::isLanguage(c.text), c.taken);
            EXPECT_EQ(vdx::setLanguage(c.text), c.taken);
            EXPECT_EQ(VDX_language, c.taken ? c.text : start) << "a refused value changes nothing";
        }
    }
}

TEST(Language, CaptionsFollowTheLanguageInUse) {
    const vdxtest::LanguageScope restore("en");
    struct Case {
        std::string_view language;
        const char* caption;
        bool chinese;
    };
    // Going to "cn", to "en" and back to "cn" shows that the rule is evaluated afresh after each
    // switch and that no earlier answer sticks.
    const Case cases[] = {{"cn", "设置", true}, {"en", "Set", false}, {"cn", "设置", true}};
    for (const Case& c : cases) {
        ASSERT_TRUE(vdx::setLanguage(c.language));
        EXPECT_EQ(vdx::chineseCaptions(), c.chinese) << c.language;
        EXPECT_EQ(vdx::captionFor("Set", "设置"), QString::fromUtf8(c.caption)) << c.language;
        // the caption of a named language does not depend on the one in use
        EXPECT_EQ(vdx::captionFor("en", "Set", "设置"), QStringLiteral("Set"));
        EXPECT_EQ(vdx::captionFor("cn", "Set", "设置"), QString::fromUtf8("设置"));
    }
}

TEST(Language, TheLanguageOutlivesTheTextItWasSetFrom) {
    const vdxtest::LanguageScope restore("en");
    {
        std::string text = "cn";
        ASSERT_TRUE(vdx::setLanguage(text));
        // Overwriting the text before it goes out of scope makes a setter that kept a view of the
        // caller's buffer fail: VDX_language would then read "xx" or point at a dead string.
        text = "xx";
    }
    EXPECT_EQ(VDX_language, "cn");
    EXPECT_TRUE(vdx::chineseCaptions());
}
