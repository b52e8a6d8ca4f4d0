/*
 * Reads the running program's version strings through the platform seam. It first gets the size of
 * the file's version block and then the block itself. It then makes one query per TVersionType,
 * and decodes each value it finds from code page 1250 into texts_.
 */
#include "rpversioninfo.h"

#include "cp1250.h"
#include "seam.h"
#include "versioninfo.h"

namespace {

// The value names, each the type's name without its "vt".
const char* const kNames[] = {"CompanyName",     "FileDescription",  "FileVersion", "InternalName",   "LegalCopyright",
                              "LegalTradeMarks", "OriginalFileName", "ProductName", "ProductVersion", "Comments"};
// kNames is indexed by TVersionType, so it needs exactly one name per enum value, in the enum's
// order; a type added without a name stops the build here.
static_assert(std::size(kNames) == vtComments + 1);

} // namespace

TrpVersionInfo::TrpVersionInfo(QObject* owner) : QObject(owner) { TrpVersionInfo::LoadVersionStrings(); }

QString TrpVersionInfo::GetVersionString(TVersionType which) const {
    return which >= vtCompanyName && which <= vtComments ? texts_[which] : QString();
}

void TrpVersionInfo::LoadVersionStrings() {
    const QString file = plat::seam().ProgramFile();
    const std::uint32_t size = plat::GetFileVersionInfoSize(file);
    // A file without version data leaves every text empty.
    if (size == 0) return;
    plat::Bytes block;
    if (!plat::GetFileVersionInfo(file, size, block)) return;
    for (int i = vtCompanyName; i <= vtComments; ++i) {
        plat::Bytes value;
        if (plat::VerQueryValue(block, QStringLiteral("StringFileInfo\\041504E2\\") + QLatin1String(kNames[i]), value))
            texts_[i] = plat::fromCp1250(value);
    }
}
