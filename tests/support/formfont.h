#pragma once
// The fonts the desktop can give the forms' "MS Sans Serif" here: the
// program's choice and fontconfig's default sans. scripts/dev installs both,
// so a missing one is a broken set-up, never a case to skip.
#include <QFont>
#include <QFontDatabase>
#include <QString>
#include <gtest/gtest.h>

#include <string>

namespace testing_support {

class FormFont {
public:
    static constexpr const char* Families[] = {"Liberation Sans", "DejaVu Sans"};

    // For ASSERT_TRUE in a fixture's SetUp: says which font is missing.
    static ::testing::AssertionResult Installed(const char* family) {
        if (QFontDatabase::hasFamily(QString::fromLatin1(family))) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the font " << family << " is not installed (scripts/dev installs it)";
    }
    // The family stands in for "MS Sans Serif" while the object lives.
    explicit FormFont(const char* family) {
        QFont::removeSubstitutions(QStringLiteral("MS Sans Serif"));
        QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QString::fromLatin1(family));
    }
    ~FormFont() { QFont::removeSubstitutions(QStringLiteral("MS Sans Serif")); }
    FormFont(const FormFont&) = delete;
    FormFont& operator=(const FormFont&) = delete;

    // The family's name without blanks, for a parameterised test's name.
    static std::string TestName(const ::testing::TestParamInfo<const char*>& info) {
        return QString::fromLatin1(info.param).remove(QLatin1Char(' ')).toStdString();
    }
};

} // namespace testing_support
