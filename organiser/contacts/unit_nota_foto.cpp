// The contacts window's photo: shown with the record, chosen through the
// picture dialog, opened for editing, reloaded and deleted.
#include "unit_nota.h"

#include "application.h"
#include "dane_kontaktow.h"
#include "exceptions.h"
#include "files.h"
#include "nota_zdjecie.h"
#include "picture.h"
#include "seam.h"

#include <QAction>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

namespace {

// A double-click on the photo area chooses a photo.
class PodwojneKlikniecie : public QObject {
public:
    PodwojneKlikniecie(QObject* parent, std::function<void()> f) : QObject(parent), f_(std::move(f)) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonDblClick) {
            f_();
            return true;
        }
        return false;
    }

private:
    std::function<void()> f_;
};

} // namespace

void TForm_Notatniczek::polaczZdjecie() {
    OpenPic.picturePreview = true;
    auto* filtr = new PodwojneKlikniecie(this, [this] { plat::Guarded([this] { Panel_ZdjecieDblClick(); }); });
    Panel1->installEventFilter(filtr);
    Image_Zdjecie->installEventFilter(filtr);
    connect(pm_dodaj, &QAction::triggered, this, plat::Handler([this] { Panel_ZdjecieDblClick(); }));
    connect(pm_edytuj, &QAction::triggered, this, plat::Handler([this] { pm_edytujClick(); }));
    connect(pm_odswiez, &QAction::triggered, this, plat::Handler([this] { pm_odswiezClick(); }));
    connect(pm_usun, &QAction::triggered, this, plat::Handler([this] { pm_usunClick(); }));
}

// A contact is shown and its identifier names a photo file.
bool TForm_Notatniczek::jestKontakt() const {
    return Biezacy >= 0 && Biezacy < SH_Data.Count() && !PlikZdjecia.isEmpty() &&
           PlikZdjecia == nota::SciezkaZdjecia(plat::seam().ProgramFolder(), Edit_ID->text());
}

void TForm_Notatniczek::pokazObraz(const QImage& obraz) {
    // Stretched over the whole area, not kept in proportion.
    Image_Zdjecie->setPixmap(
        QPixmap::fromImage(obraz.scaled(Image_Zdjecie->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    Image_Zdjecie->show();
}

void TForm_Notatniczek::pokazZdjecie() {
    const QImage obraz = nota::WczytajZdjecie(PlikZdjecia);
    // No photo, or one that cannot be decoded: the record shows without it.
    if (obraz.isNull()) usunZdjecie();
    else pokazObraz(obraz);
    // A file that cannot be decoded can still be edited, reloaded or removed.
    const bool jest = !PlikZdjecia.isEmpty() && plat::FileExists(PlikZdjecia);
    pm_edytuj->setEnabled(jest);
    pm_odswiez->setEnabled(jest);
    pm_usun->setEnabled(jest);
}

void TForm_Notatniczek::usunZdjecie() {
    Image_Zdjecie->clear();
    Image_Zdjecie->hide();
}

void TForm_Notatniczek::Panel_ZdjecieDblClick() {
    // A photo belongs to a contact: none is stored under a name of no one.
    if (!jestKontakt()) {
        plat::MessageBeep(plat::MB_ICONEXCLAMATION);
        return;
    }
    OpenPic.title = QStringLiteral("Wybierz plik ze zdjęciem...");
    OpenPic.filter = QStringLiteral("Zdjęcia (*.jpg;*.jpeg;*.bmp)|*.jpg;*.jpeg;*.bmp");
    const QString plik = plat::seam().FileDialog(this, OpenPic);
    if (plik.isEmpty()) return;
    // A file that is no picture ends here, before anything is stored.
    const plat::Picture obraz = plat::LoadPicture(plik, nota::RozmiarZdjecia);
    pokazObraz(obraz.image);
    nota::ZapiszZdjecie(obraz, PlikZdjecia);
    pm_edytuj->setEnabled(true);
    pm_odswiez->setEnabled(true);
    pm_usun->setEnabled(true);
}

void TForm_Notatniczek::pm_edytujClick() {
    // The desktop's opener gets the file as one argument.
    if (!PlikZdjecia.isEmpty() && plat::FileExists(PlikZdjecia))
        plat::seam().ShellOpen(QStringLiteral("edit"), PlikZdjecia);
    else plat::MessageBeep(plat::MB_ICONEXCLAMATION);
}

void TForm_Notatniczek::pm_odswiezClick() {
    const QImage obraz = nota::WczytajZdjecie(PlikZdjecia);
    if (obraz.isNull()) usunZdjecie();
    else pokazObraz(obraz);
}

void TForm_Notatniczek::pm_usunClick() {
    if (!jestKontakt()) {
        plat::MessageBeep(plat::MB_ICONEXCLAMATION);
        return;
    }
    if (plat::MessageBox(this, QStringLiteral("Chcesz skasować zdjęcie?"), QStringLiteral("Ostrzeżenie!"),
                         plat::MB_OKCANCEL | plat::MB_ICONSTOP | plat::MB_DEFBUTTON2) != plat::IDOK)
        return;
    // A file that stays would come back with the contact.
    if (QFileInfo::exists(PlikZdjecia) && !plat::DeleteFile(PlikZdjecia))
        throw plat::Exception(QStringLiteral("Nie można usunąć pliku %1").arg(QDir::toNativeSeparators(PlikZdjecia)));
    usunZdjecie();
    pm_edytuj->setEnabled(false);
    pm_odswiez->setEnabled(false);
    pm_usun->setEnabled(false);
}
