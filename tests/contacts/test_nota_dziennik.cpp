// What the contacts' files pass over without a word is in the log.
#include "contacts/nota_zdjecie.h"
#include "logcapture.h"
#include "picture.h"
#include "tempdir.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

TEST(DziennikKontaktow, ZdjecieNieDoOdczytaniaJestWDzienniku) {
    testing_support::TempDir dir;
    dir.write(QStringLiteral("10000.jpg"), "\xFF\xD8 to nie jest zdjęcie");
    {
        // Beyond the limit for picture files (sparse: no disk space taken).
        QFile duzy(dir.file(QStringLiteral("10001.jpg")));
        ASSERT_TRUE(duzy.open(QIODevice::WriteOnly));
        ASSERT_TRUE(duzy.resize(plat::kPictureFileLimit + 1));
    }
    struct Case {
        const char* file;
        const char* reason;
    } cases[] = {{"10000.jpg", "not a whole JPEG picture"}, {"10001.jpg", "za duży"}};
    for (const Case& c : cases) {
        testing_support::LogCapture log(QStringLiteral("kestrova.data.debug=true"));
        EXPECT_TRUE(nota::WczytajZdjecie(dir.file(QString::fromLatin1(c.file))).isNull()) << c.file; // no photo
        EXPECT_TRUE(
            log.has(QStringLiteral("kestrova.data"), {QStringLiteral("photo"), QString::fromLatin1(c.file),
                                                      QStringLiteral("not shown:"), QString::fromUtf8(c.reason)}))
            << c.file << "\n"
            << log.dump();
    }
}

} // namespace
