#include "qvn.h"

#include "aboutp.h"
#include "application.h"
#include "byteeditor.h"
#include "fitcaption.h"
#include "numbertext.h"
#include "valuetable.h"
#include "placewindow.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include <functional>

TForm1* Form1 = nullptr;

namespace {

QPushButton* button(QWidget* parent, int x, int y, int w, int h, const QString& caption, const char* name) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(x, y, w, h);
    return b;
}

QGroupBox* group(QWidget* parent, int x, int y, int w, int h, const QString& caption, const char* name) {
    auto* g = new QGroupBox(caption, parent);
    g->setObjectName(QLatin1String(name));
    g->setGeometry(x, y, w, h);
    return g;
}

QLineEdit* edit(QWidget* parent, int x, int y, int w, int h, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setGeometry(x, y, w, h);
    return e;
}

// A list box that tells OnKeyMove when the user moves its selection with
// the keys (arrows, Home, End, the page keys, a typed letter), as a click
// tells its own handler; loading or clearing it tells nothing.
class KeyedListBox : public QListWidget {
public:
    using QListWidget::QListWidget;
    std::function<void()> OnKeyMove;

protected:
    void keyPressEvent(QKeyEvent* e) override {
        const int before = TForm1::ItemIndex(this);
        QListWidget::keyPressEvent(e);
        if (TForm1::ItemIndex(this) != before && OnKeyMove) plat::Guarded(OnKeyMove);
    }
};

KeyedListBox* listBox(QWidget* parent, int x, int y, int w, int h, const char* name) {
    auto* l = new KeyedListBox(parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(x, y, w, h);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    return l;
}

QCheckBox* checkBox(QWidget* parent, int x, int y, int w, int h, const QString& caption, const char* name) {
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(QLatin1String(name));
    c->setGeometry(x, y, w, h);
    return c;
}

QStringList itemsOf(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

// The wait cursor while a pass runs; input waits until it ends.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

// ---- the window's side of a pass

class TForm1::PassProgress : public qvn::PassView {
public:
    explicit PassProgress(TForm1& form) : form_(form) {}
    void Message(const QString& text) override {
        QApplication::setOverrideCursor(Qt::ArrowCursor);
        plat::ShowMessage(text);
        QApplication::restoreOverrideCursor();
    }
    void Progress(int position) override {
        form_.ProgressBar1->setValue(position);
        form_.ProgressBar1->repaint();
        // Paint and expose only: clicks and keys wait for the end of the pass.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }

private:
    TForm1& form_;
};

// ---- TForm1

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
    Form1 = this;
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Quorvane ALPHA 0.01"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(670, 456);
    plat::PlaceWindow(this, QPoint(50, 67));

    GroupBox1 = group(this, 8, 8, 137, 49, QStringLiteral("Plik SAVE"), "GroupBox1");
    Edit1 = edit(GroupBox1, 8, 16, 89, 21, "Edit1");
    Button14 = button(GroupBox1, 104, 16, 25, 25, QStringLiteral("..."), "Button14");

    GroupBox2 = group(this, 8, 64, 137, 105, QStringLiteral("Adresy"), "GroupBox2");
    Edit2 = edit(GroupBox2, 8, 16, 121, 21, "Edit2");
    Button1 = button(GroupBox2, 8, 40, 57, 25, QStringLiteral("Zapisz"), "Button1");
    Button2 = button(GroupBox2, 72, 40, 57, 25, QStringLiteral("Wczytaj"), "Button2");
    Edit3 = edit(GroupBox2, 72, 72, 33, 21, "Edit3");
    Label1 = new QLabel(QStringLiteral("Wartosc"), GroupBox2);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(8, 80, 40, 13);

    RadioGroup1 = new TRadioGroup(
        QStringLiteral("Sposob wyszukiwania"),
        {QStringLiteral("Normalny"), QString::fromUtf8("Zmiana wg. wartości"), QStringLiteral("Wektor zmian")}, this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1->setGeometry(8, 176, 137, 105);

    // Settings that were never finished: shown, never used.
    GroupBox3 = group(this, 8, 288, 137, 89, QStringLiteral("Ustawienia"), "GroupBox3");
    GroupBox3->setEnabled(false);
    CheckBox1 = checkBox(GroupBox3, 8, 16, 121, 17, QStringLiteral("SAVE o zmiennej dlg."), "CheckBox1");
    CheckBox2 = checkBox(GroupBox3, 8, 40, 97, 17, QStringLiteral("Hint-y"), "CheckBox2");
    CheckBox3 = checkBox(GroupBox3, 8, 64, 97, 17, QStringLiteral("IQ x 2"), "CheckBox3");
    CheckBox2->setChecked(true);
    for (QCheckBox* c : {CheckBox1, CheckBox2, CheckBox3}) c->setEnabled(false);

    GroupBox4 = group(this, 152, 8, 305, 161, QStringLiteral("Znalezione adresy"), "GroupBox4");
    KeyedListBox* results = listBox(GroupBox4, 8, 16, 281, 105, "ListBox2");
    results->OnKeyMove = [this] { ListBox2Click(); };
    ListBox2 = results;
    Button3 = button(GroupBox4, 16, 128, 75, 25, QStringLiteral("START"), "Button3");
    Button4 = button(GroupBox4, 104, 128, 75, 25, QStringLiteral("RESET"), "Button4");
    Button5 = button(GroupBox4, 192, 128, 97, 25, QStringLiteral("KONTYNUACJA"), "Button5");
    for (QPushButton* b : {Button3, Button4, Button5}) b->setEnabled(false);

    GroupBox5 = group(this, 152, 176, 305, 201, QStringLiteral("Wartosci do zapisania w SAVE"), "GroupBox5");
    ListBox1 = listBox(GroupBox5, 8, 16, 193, 177, "ListBox1");
    Button6 = button(GroupBox5, 216, 16, 75, 25, QString::fromUtf8("Usuń"), "Button6");
    Button7 = button(GroupBox5, 216, 48, 75, 25, QStringLiteral("Dodaj"), "Button7");
    Button8 = button(GroupBox5, 216, 80, 75, 25, QStringLiteral("Wczytaj"), "Button8");
    Button9 = button(GroupBox5, 216, 112, 75, 25, QStringLiteral("Zapisz"), "Button9");
    Edit4 = edit(GroupBox5, 216, 144, 81, 21, "Edit4");
    Edit5 = edit(GroupBox5, 216, 168, 81, 21, "Edit5");

    GroupBox6 = group(this, 464, 8, 201, 73, QStringLiteral("Wartosc do odnalezienia"), "GroupBox6");
    Edit6 = edit(GroupBox6, 8, 16, 185, 21, "Edit6");
    Button10 = button(GroupBox6, 8, 40, 33, 25, QStringLiteral("?"), "Button10");
    ComboBox1 = new QComboBox(GroupBox6);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setGeometry(48, 40, 145, 21);
    ComboBox1->addItems({QStringLiteral("NONE"), QStringLiteral("1 bajt"), QStringLiteral("2 bajty"),
                         QStringLiteral("3 bajty"), QStringLiteral("4 bajty"), QStringLiteral("float")});
    ComboBox1->setCurrentIndex(0);
    ComboBox1->setEnabled(false);

    GroupBox7 = group(this, 464, 88, 201, 57, QString::fromUtf8("Postęp"), "GroupBox7");
    ProgressBar1 = new QProgressBar(GroupBox7);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(8, 24, 185, 16);
    ProgressBar1->setRange(0, qvn::ProgressSteps);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);

    GroupBox8 = group(this, 464, 152, 201, 225, QStringLiteral("Monitor"), "GroupBox8");
    ListBox3 = listBox(GroupBox8, 8, 16, 185, 169, "ListBox3");
    Button11 = button(GroupBox8, 8, 192, 67, 25, QStringLiteral("<<<<"), "Button11");
    Button13 = button(GroupBox8, 88, 192, 25, 25, QStringLiteral("o"), "Button13");
    Button12 = button(GroupBox8, 128, 192, 65, 25, QStringLiteral(">>>>"), "Button12");
    Button11->setEnabled(false);
    Button12->setEnabled(false);

    GroupBox9 = group(this, 8, 384, 657, 49, QStringLiteral("Opcje"), "GroupBox9");
    Button15 = button(GroupBox9, 24, 16, 75, 25, QStringLiteral("Funkcja XOR"), "Button15");
    Button16 = button(GroupBox9, 112, 16, 75, 25, QStringLiteral("Edytuj"), "Button16");
    Button17 = button(GroupBox9, 200, 16, 75, 25, QStringLiteral("Trainer"), "Button17");
    Button18 = button(GroupBox9, 288, 16, 75, 25, QStringLiteral("Czysc"), "Button18");
    Button19 = button(GroupBox9, 376, 16, 75, 25, QStringLiteral("Pomoc"), "Button19");
    Button20 = button(GroupBox9, 464, 16, 75, 25, QStringLiteral("O programie"), "Button20");
    Button21 = button(GroupBox9, 552, 16, 75, 25, QStringLiteral("Koniec"), "Button21");
    for (QPushButton* b : {Button15, Button16, Button17, Button18}) b->setEnabled(false);

    // Captions laid out for a narrower font get room inside their frames.
    for (QCheckBox* c : findChildren<QCheckBox*>()) plat::FitCaption(c, c->parentWidget()->width() - 2);
    for (QLabel* l : findChildren<QLabel*>()) plat::FitCaption(l, l->parentWidget()->width() - 2);

    OpenDialog1.filter = QStringLiteral("Wszystkie pliki (*.*)|*.*");
    OpenDialog2.filter = QStringLiteral("Tablice QVN|*.qvn");

    connect(Button14, &QPushButton::clicked, this, plat::Handler([this] { Button14Click(); }));
    connect(Button13, &QPushButton::clicked, this, plat::Handler([this] { Button13Click(); }));
    connect(Button19, &QPushButton::clicked, this, plat::Handler([this] { Button19Click(); }));
    connect(Button20, &QPushButton::clicked, this, plat::Handler([this] { Button20Click(); }));
    connect(Button21, &QPushButton::clicked, this, plat::Handler([this] { Button21Click(); }));
    connect(RadioGroup1, &TRadioGroup::Click, this, plat::Handler([this] { RadioGroup1Click(); }));
    connect(Button3, &QPushButton::clicked, this, plat::Handler([this] { Button3Click(); }));
    connect(Button5, &QPushButton::clicked, this, plat::Handler([this] { Button5Click(); }));
    connect(Button4, &QPushButton::clicked, this, plat::Handler([this] { Button4Click(); }));
    connect(Button10, &QPushButton::clicked, this, plat::Handler([this] { Button10Click(); }));
    connect(ListBox2, &QListWidget::itemClicked, this, plat::Handler([this] { ListBox2Click(); }));
    connect(Button2, &QPushButton::clicked, this, plat::Handler([this] { Button2Click(); }));
    connect(Button1, &QPushButton::clicked, this, plat::Handler([this] { Button1Click(); }));
    connect(Button7, &QPushButton::clicked, this, plat::Handler([this] { Button7Click(); }));
    connect(Button6, &QPushButton::clicked, this, plat::Handler([this] { Button6Click(); }));
    connect(Button9, &QPushButton::clicked, this, plat::Handler([this] { Button9Click(); }));
    connect(Button8, &QPushButton::clicked, this, plat::Handler([this] { Button8Click(); }));
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, plat::Handler([this] { ListBox1DblClick(); }));
    Edit2->installEventFilter(this);
    Edit3->installEventFilter(this);
}

TForm1::~TForm1() {
    if (Form1 == this) Form1 = nullptr;
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == Edit2) plat::Guarded([this] { Edit2DblClick(); });
        else if (watched == Edit3) plat::Guarded([this] { Button1Click(); });
    }
    return QWidget::eventFilter(watched, event);
}

int TForm1::ItemIndex(const QListWidget* list) {
    const QListWidgetItem* item = list->currentItem();
    return item && item->isSelected() ? list->row(item) : -1;
}

QString TForm1::execute(const plat::FileDialogRequest& dialog) {
    const QString chosen = plat::seam().FileDialog(this, dialog);
    if (chosen.isEmpty()) return {};
    const QFileInfo info(chosen);
    QDir::setCurrent(info.absolutePath());
    return info.absoluteFilePath();
}

// ---- frame

void TForm1::Button14Click() {
    const QString path = execute(OpenDialog1);
    if (path.isEmpty()) return;
    Edit1->setText(path);
    SaveFileName = Edit1->text();
}

void TForm1::Button13Click() {
    const QStringList lines = qvn::SaveFileLines(SaveFileName);
    ListBox3->clear();
    ListBox3->addItems(lines);
}

void TForm1::Button19Click() {
    // Beside the working files first, else the copy shipped with the program.
    QString help = QDir::current().absoluteFilePath(QStringLiteral("pomoc.txt"));
    if (!QFileInfo(help).isFile()) help = plat::seam().ProgramFolder() + QStringLiteral("pomoc.txt");
    if (QFileInfo(help).isFile()) plat::seam().ShellOpen(QStringLiteral("open"), help);
}

void TForm1::Button20Click() {
    if (!AboutBox) AboutBox = new TAboutBox(this);
    plat::CentreWindow(AboutBox);
    AboutBox->exec();
}

void TForm1::Button21Click() {
    // Ends at once: no close events, the working files stay.
    plat::Application::Terminate();
}

// ---- search

void TForm1::RadioGroup1Click() { Button3->setEnabled(true); }

void TForm1::Button3Click() {
    const int mode = RadioGroup1->ItemIndex();
    if (mode < 0) return;
    Button3->setEnabled(false);
    {
        BusyCursor busy;
        PassProgress progress(*this);
        try {
            Search.Start(SaveFileName, static_cast<qvn::SearchMode>(mode), Edit6->text(), progress);
        } catch (...) {
            // Nothing was replaced: the user may try again.
            Search.CurrentAddress = -1;
            Button3->setEnabled(true);
            throw;
        }
    }
    struct EndOfPass {
        qvn::SnapshotSearch& s;
        ~EndOfPass() { s.EndPass(); }
    } end{Search};
    ShowPassResult(true);
    Search.ReleaseReplacedFiles();
}

void TForm1::Button5Click() {
    const int mode = RadioGroup1->ItemIndex();
    if (mode < 0) return;
    Button5->setEnabled(false);
    bool replaced = false;
    {
        BusyCursor busy;
        PassProgress progress(*this);
        try {
            replaced = Search.Continue(SaveFileName, static_cast<qvn::SearchMode>(mode),
                                       qvn::ChangeSignFromCaption(Button10->text()), Edit6->text(), progress);
        } catch (...) {
            Search.CurrentAddress = -1;
            Button5->setEnabled(Search.CandidateCount > 0);
            throw;
        }
    }
    if (!replaced) {
        // The candidates of the last pass are still there.
        Button5->setEnabled(Search.CandidateCount > 0);
        return;
    }
    struct EndOfPass {
        qvn::SnapshotSearch& s;
        ~EndOfPass() { s.EndPass(); }
    } end{Search};
    ShowPassResult(false);
    Search.ReleaseReplacedFiles();
}

void TForm1::ShowPassResult(bool afterStart) {
    ListBox2->clear();
    const std::int64_t found = Search.FoundCount;
    if (found <= qvn::MaxListedCandidates) ListBox2->addItems(Search.ListedCandidates());
    else ListBox2->addItem(QStringLiteral("Znaleziono ") + QString::number(found) + QStringLiteral(" adresow!"));
    Button5->setEnabled(true);
    if (afterStart) Button4->setEnabled(true);
    if (found < 1) {
        ListBox2->addItem(QString::fromUtf8("Nie znaleziono żadnych adresow!!!"));
        Button5->setEnabled(false);
    }
}

void TForm1::Button4Click() {
    Search.Reset();
    Search.ReleaseReplacedFiles();
    ProgressBar1->setValue(0);
    Button3->setEnabled(true);
    Button4->setEnabled(false);
    Button5->setEnabled(false);
    ListBox2->clear();
}

void TForm1::Button10Click() { Button10->setText(qvn::NextChangeSignCaption(Button10->text())); }

void TForm1::ListBox2Click() { Edit2->setText(QString::number(Search.CandidateAt(ItemIndex(ListBox2)))); }

// ---- byte editor

void TForm1::Button2Click() {
    const auto byte = qvn::ReadSaveByte(SaveFileName, qvn::AddressFromText(Edit2->text()));
    // No byte there: the field stays empty rather than showing a made-up value.
    Edit3->setText(byte ? QString::number(static_cast<std::int8_t>(*byte)) : QString());
}

void TForm1::Button1Click() {
    const std::uint8_t value = qvn::ByteFromText(Edit3->text());
    const bool written = qvn::WriteSaveByte(SaveFileName, qvn::AddressFromText(Edit2->text()), value);
    plat::ShowMessage(written ? QStringLiteral("OK!") : QString::fromUtf8("Błąd zapisu!"));
}

void TForm1::Edit2DblClick() { Edit4->setText(qvn::ValueTableEntry::Compose(Edit2->text(), Edit3->text())); }

// ---- value table

void TForm1::Button7Click() { ListBox1->addItem(Edit4->text()); }

void TForm1::Button6Click() {
    const int index = ItemIndex(ListBox1);
    if (index < 0) return;
    delete ListBox1->takeItem(index);
    // The selection goes with the deleted item: a second click deletes nothing.
    ListBox1->setCurrentRow(-1);
    ListBox1->clearSelection();
}

void TForm1::Button9Click() { qvn::ValueTable::Save(Edit5->text(), itemsOf(ListBox1)); }

void TForm1::Button8Click() {
    const QString path = execute(OpenDialog2);
    if (path.isEmpty()) return;
    Edit5->setText(path);
    const QStringList items = qvn::ValueTable::Load(path);
    ListBox1->clear();
    ListBox1->addItems(items);
}

void TForm1::ListBox1DblClick() {
    const qvn::ValueTable::Taken entry = qvn::ValueTable::TakeEntry(Edit5->text(), ItemIndex(ListBox1));
    Edit2->setText(QString::number(entry.address));
    Edit3->setText(QString::number(entry.value));
}
