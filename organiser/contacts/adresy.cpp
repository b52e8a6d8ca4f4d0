#include "adresy.h"

#include "shell/mailto.h"

#include <QRegularExpression>
#include <QUrl>

namespace adresy {

namespace {

// Blanks at the ends, as the address bar drops them.
QString bezBlankow(const QString& s) {
    qsizetype b = 0, e = s.size();
    while (b < e && s[b] == QLatin1Char(' ')) ++b;
    while (e > b && s[e - 1] == QLatin1Char(' ')) --e;
    return s.mid(b, e - b);
}

bool znakDozwolony(QChar c) {
    const char16_t u = c.unicode();
    if (u < 0x80) {
        if (u <= 0x20 || u == 0x7F) return false;
        // Not URL characters, or shell syntax a web address does not need.
        static const char16_t zakazane[] = u"`$;|<>\"'\\^{}";
        for (const char16_t* z = zakazane; *z; ++z)
            if (u == *z) return false;
        return true;
    }
    // Letters of a page name in another alphabet are fine; invisible and
    // blank characters are not. Surrogate pairs are checked by the caller.
    if (c.isSpace()) return false;
    switch (c.category()) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph: return false;
    default: return true;
    }
}

} // namespace

std::optional<QString> AdresStrony(const QString& tekst) {
    const QString a = bezBlankow(tekst);
    if (a.isEmpty()) return std::nullopt;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].isHighSurrogate() && i + 1 < a.size() && a[i + 1].isLowSurrogate()) {
            const char32_t cp = QChar::surrogateToUcs4(a[i], a[i + 1]);
            const auto cat = QChar::category(cp);
            if (cat == QChar::Other_PrivateUse || cat == QChar::Other_NotAssigned || cat == QChar::Other_Format)
                return std::nullopt;
            ++i;
            continue;
        }
        if (a[i].isSurrogate() || !znakDozwolony(a[i])) return std::nullopt;
    }
    // Local paths, also in their Windows forms.
    if (a.startsWith(QLatin1Char('/')) || a.startsWith(QLatin1Char('.')) || a.startsWith(QLatin1Char('~')))
        return std::nullopt;

    // "scheme:" unless what follows the colon is a port ("localhost:8080").
    static const QRegularExpression schemat(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):(?!\\d+(?:[/?#]|$))"));
    QString adres = a;
    const auto m = schemat.match(a);
    if (m.hasMatch()) {
        const QString s = m.captured(1).toLower();
        if (s != QLatin1String("http") && s != QLatin1String("https") && s != QLatin1String("ftp")) return std::nullopt;
        if (!a.mid(m.capturedLength()).startsWith(QLatin1String("//"))) return std::nullopt;
    } else {
        adres = QStringLiteral("http://") + a;
    }
    const QUrl url(adres, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || url.isLocalFile()) return std::nullopt;
    return adres;
}

QString AdresPoczty(const QString& tekst) { return MailtoAddress(tekst); }

} // namespace adresy
