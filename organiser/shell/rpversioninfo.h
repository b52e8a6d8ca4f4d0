#pragma once
// The version strings of the running program's file, read once when the
// component is made.
#include <QObject>
#include <QString>

enum TVersionType : int {
    vtCompanyName,
    vtFileDescription,
    vtFileVersion,
    vtInternalName,
    vtLegalCopyright,
    vtLegalTradeMarks,
    vtOriginalFileName,
    vtProductName,
    vtProductVersion,
    vtComments,
};

class TrpVersionInfo : public QObject {
public:
    // Create: loads the strings at once.
    explicit TrpVersionInfo(QObject* owner = nullptr);

    // The loaded text; empty when the file did not hold it.
    virtual QString GetVersionString(TVersionType which) const;
    virtual void LoadVersionStrings();

    QString CompanyName() const { return GetVersionString(vtCompanyName); }
    QString FileDescription() const { return GetVersionString(vtFileDescription); }
    QString FileVersion() const { return GetVersionString(vtFileVersion); }
    QString InternalName() const { return GetVersionString(vtInternalName); }
    QString LegalCopyright() const { return GetVersionString(vtLegalCopyright); }
    QString LegalTradeMarks() const { return GetVersionString(vtLegalTradeMarks); }
    QString OriginalFileName() const { return GetVersionString(vtOriginalFileName); }
    QString ProductName() const { return GetVersionString(vtProductName); }
    QString ProductVersion() const { return GetVersionString(vtProductVersion); }
    QString Comments() const { return GetVersionString(vtComments); }

private:
    QString texts_[vtComments + 1];
};
