#include "mailto.h"

#include <QUrl>

QString MailtoAddress(const QString& address, const QString& subject) {
    // "@" and "+" are part of an address; everything else beyond letters,
    // digits and "-._~" is encoded.
    QString url = QStringLiteral("mailto:") + QString::fromLatin1(QUrl::toPercentEncoding(address, "@+"));
    if (!subject.isEmpty()) url += QStringLiteral("?subject=") + QString::fromLatin1(QUrl::toPercentEncoding(subject));
    return url;
}
