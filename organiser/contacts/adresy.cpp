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
    // Control characters (C0, DEL, C1) are no part of an address.
    if (u < 0x20 || (u >= 0x7F && u <= 0x9F)) return false;
    if (u < 0x80) return true;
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

bool hex(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

// Path, query and fragment as the address bar sends them: what a URL may
// not hold raw is percent-encoded (blanks, quotes, angle brackets, "\",
// "^", "`", "{", "|", "}", a "%" not starting an escape, a second "#");
// everything else, "'", ";", "$" among it, stays as typed.
QString zakoduj(const QString& s) {
    QString out;
    bool fragment = false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        const char16_t u = c.unicode();
        bool raw = u >= 0x80 || QStringView(u"!$&'()*+,-./:;=?@_~").contains(c) || c.isLetterOrNumber();
        if (u == u'%') raw = i + 2 < s.size() && hex(s[i + 1]) && hex(s[i + 2]);
        if (u == u'#') {
            raw = !fragment;
            fragment = true;
        }
        if (raw) out += c;
        else out += QStringLiteral("%%1").arg(static_cast<unsigned>(u), 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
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
    // The host part goes as typed (a blank or "\\" in it is no address);
    // what follows it is encoded.
    const qsizetype poczatek = adres.indexOf(QLatin1String("//")) + 2;
    qsizetype koniec = poczatek;
    while (koniec < adres.size() && !QStringView(u"/?#").contains(adres[koniec])) ++koniec;
    const QString host = adres.mid(poczatek, koniec - poczatek);
    if (host.contains(QLatin1Char(' ')) || host.contains(QLatin1Char('\\'))) return std::nullopt;
    adres = adres.left(koniec) + zakoduj(adres.mid(koniec));
    const QUrl url(adres, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || url.isLocalFile()) return std::nullopt;
    return adres;
}

QString AdresPoczty(const QString& tekst) { return MailtoAddress(tekst); }

} // namespace adresy
