#include "dane_kontaktow.h"

#include "exceptions.h"
#include "files.h"
#include "rekord_kontaktu.h"
#include "shell/unit_shared.h"

#include <QDir>
#include <QFileInfo>
#include <charconv>
#include <unordered_set>

namespace {
plat::EFOpenError nieOtwarty(const QString& path) {
    return plat::EFOpenError(QStringLiteral("Cannot open file %1").arg(QDir::toNativeSeparators(path)));
}
} // namespace

void DaneKontaktow::Wczytaj(const QString& path) {
    Strings.clear();
    if (!QFileInfo::exists(path)) return;
    auto data = plat::ReadBytes(path);
    if (!data) throw nieOtwarty(path);
    Strings = plat::LineList::Split(*data);
}

plat::Bytes DaneKontaktow::Tresc(int pomin) const {
    size_t n = 0;
    for (const plat::Bytes& l : Strings) n += l.size() + 2;
    plat::Bytes out;
    out.reserve(n);
    for (size_t i = 0; i < Strings.size(); ++i) {
        if (static_cast<int>(i) == pomin) continue;
        out += Strings[i];
        out += "\r\n";
    }
    return out;
}

void DaneKontaktow::Zapisz(const QString& path, int pomin) const { plat::SaveBytesAtomic(path, Tresc(pomin)); }

plat::Bytes DaneKontaktow::NowyIdentyfikator() const {
    if (Strings.empty()) return "10000";
    const std::string_view ostatni = nota::Przytnij(std::string_view(Strings.back()).substr(0, 5));
    long long n = 0;
    {
        std::string_view t = ostatni;
        bool minus = false;
        if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
            minus = t[0] == '-';
            t.remove_prefix(1);
        }
        const auto r = std::from_chars(t.data(), t.data() + t.size(), n);
        if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size())
            throw plat::EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(plat::fromCp1250(ostatni)));
        if (minus) n = -n;
    }
    std::unordered_set<std::string_view> zajete;
    zajete.reserve(Strings.size() * 2);
    for (const plat::Bytes& l : Strings) zajete.insert(std::string_view(l).substr(0, 5));
    // Past 999999 every 5-digit prefix has come up: none is free.
    while (n < 1000000) {
        ++n;
        plat::Bytes kandydat = DopelnijBajty(std::to_string(n), 5);
        if (!zajete.count(kandydat)) return kandydat;
    }
    throw plat::Exception(QStringLiteral("Brak wolnego identyfikatora dla nowego kontaktu"));
}

std::string_view DaneKontaktow::Nazwa(int i) const {
    return nota::Przytnij(RekordKontaktu::Wycinek(Strings[static_cast<size_t>(i)], nota::Nazwa));
}

namespace nota {

namespace {
// An identifier from a file edited by hand may hold anything; it must not
// lead the file name out of its folder.
bool wlasnaNazwa(const QString& id) {
    return !id.isEmpty() && !id.contains(QLatin1Char('/')) && !id.contains(QLatin1Char('\\')) && !id.contains(QChar(0));
}
} // namespace

QString SciezkaNotatek(const QString& programFolder, const QString& id) {
    if (!wlasnaNazwa(id)) return {};
    return programFolder + QStringLiteral("notes/") + id + QStringLiteral(".txt");
}

QString SciezkaZdjecia(const QString& programFolder, const QString& id) {
    if (!wlasnaNazwa(id)) return {};
    return programFolder + QStringLiteral("foto/") + id + QStringLiteral(".jpg");
}

std::optional<std::vector<plat::Bytes>> CzytajNotatki(const QString& path) {
    if (path.isEmpty() || !plat::FileExists(path)) return std::nullopt;
    auto data = plat::ReadBytes(path);
    if (!data) throw nieOtwarty(path);
    return plat::LineList::Split(*data);
}

void ZapiszNotatki(const QString& path, const std::vector<plat::Bytes>& lines) {
    if (path.isEmpty()) return;
    if (lines.empty()) {
        if (plat::FileExists(path)) plat::DeleteFile(path);
        return;
    }
    plat::SaveBytesAtomic(path, plat::LineList::Join(lines));
}

} // namespace nota
