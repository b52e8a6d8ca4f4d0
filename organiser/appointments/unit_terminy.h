#pragma once
// The appointments window: the stored appointments and the contacts'
// anniversaries in one list, entry fields to add, replace and delete
// appointments, each change written to Kestrova.term at once.
#include "termin.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

// Full path of Kestrova.term, set by the reading.
extern QString PlikTerminow;

class TForm_Terminy : public QDialog {
    Q_OBJECT
public:
    // Builds the controls and runs FormCreate: the person box, the
    // anniversaries, the appointments, the sort and today's date.
    explicit TForm_Terminy(QWidget* parent = nullptr);
    ~TForm_Terminy() override;

    QGroupBox* GroupBox2 = nullptr;
    QLabel* Label_Witam = nullptr;
    QLabel* Label2 = nullptr;
    QWidget* Panel1 = nullptr;
    QTreeWidget* ListView1 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QLineEdit* eData = nullptr;
    QToolButton* SB_Urodziny = nullptr;
    QLineEdit* eOpis = nullptr;
    QComboBox* cbOsoba = nullptr;
    QLineEdit* eMiejsce = nullptr;
    QPushButton* bDodaj = nullptr;
    QPushButton* bKasuj = nullptr;
    QPushButton* Button1 = nullptr;
    // The appointment lines: those the reading kept, then those added since.
    terminy::ListaTerminow SH_Terminy;

    void FormCreate();
    void FormShow();
    void FormClose();
    void TerminyCzytaj();
    void TerminyZapisz();
    int Pozycja(const plat::Bytes& line) const { return SH_Terminy.Pozycja(line); }
    void bDodajClick();
    void bKasujClick();
    void CzyZmienione();
    int ListView1Compare(QTreeWidgetItem* item1, QTreeWidgetItem* item2) const;
    void ListView1SelectItem(QTreeWidgetItem* item, bool selected);
    void cbOsobaChange();
    // key is set to 0 when the key is consumed.
    void ListView1KeyDown(QObject* sender, int& key, Qt::KeyboardModifiers shift);
    void Button1Click();
    void SB_UrodzinyClick();

    // Sorts the list by ListView1Compare.
    void SortujListe();
    // The line the entry fields make.
    plat::Bytes LiniaWpisu() const;
    // The stored line an item stands for; empty for an anniversary.
    static plat::Bytes LiniaElementu(const QTreeWidgetItem* item);
    // 2 = cancel.
    int ShowModal();

    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void buildControls();
    QTreeWidgetItem* dodajElement(const QString& data, const QString& osoba, const QString& miejsce,
                                  const QString& opis, const plat::Bytes& linia);
    void usunElement(QTreeWidgetItem* item);
    QTreeWidgetItem* wybrany() const;
    void ustawPogrubienie(bool bold);
    int zakres() const;

    int wynik_ = 0;
    QTreeWidgetItem* poprzedni_ = nullptr;
    bool wewnetrznaZmiana_ = false;
};
