#pragma once
// Running tests in each language of the user interface.
//
// GoogleTest: a value-parameterised suite over kLanguages, named by LanguageName,
// holding a LanguageScope made from GetParam():
//     INSTANTIATE_TEST_SUITE_P(Languages, Suite, ::testing::ValuesIn(vdxtest::kLanguages), vdxtest::LanguageName());
// Qt Test: a "language" data column, or, for a program that builds its windows
// once, one CTest entry per language (vdx_qtest ... LANG en cn), which hands the
// language over in VDX_TEST_LANGUAGE: see programLanguage().
#include <QByteArray>
#include <QtGlobal>

#include <string>
#include <string_view>

#include "common/language.h"

namespace vdxtest {

inline constexpr std::string_view kLanguages[] = {"en", "cn"};

// GoogleTest's test name suffix: the language, "…/en", "…/cn".
struct LanguageName {
    template <class Info>
    std::string operator()(const Info& info) const {
        return std::string(info.param);
    }
};

// Sets a language for its lifetime, then puts back the one before. An unknown
// language is a mistake in the test: the program stops.
class LanguageScope {
public:
    explicit LanguageScope(std::string_view language) : before_(VDX_language) {
        if (!vdx::setLanguage(language))
            qFatal("not a language of the user interface: %.*s", int(language.size()), language.data());
    }
    ~LanguageScope() { vdx::setLanguage(before_); }
    LanguageScope(const LanguageScope&) = delete;
    LanguageScope& operator=(const LanguageScope&) = delete;

private:
    std::string_view before_;  // "en" or "cn": constant text
};

// The language a program registered once per language runs in: the value of
// VDX_TEST_LANGUAGE (which must be "en" or "cn"), or the build's default when
// it is not set (the program started by hand).
inline std::string_view programLanguage() {
    const QByteArray value = qgetenv("VDX_TEST_LANGUAGE");
    if (value.isNull())
        return vdx::defaultLanguage();
    for (std::string_view language : kLanguages)
        if (value == QByteArray(language.data(), qsizetype(language.size())))
            return language;
    qFatal("VDX_TEST_LANGUAGE must be en or cn, not %s", value.constData());
}

}  // namespace vdxtest
