/*
 * The icon picker window: it builds its controls at fixed pixel positions and chains them so that
 * the drive box moves the folder list, the folder list feeds the file list, and the file list
 * fills the icon list. Each folder change prunes the file list to files holding at least one icon,
 * stepping the progress bar once per file. Choosing a file extracts all its icons into ImageList1,
 * with one empty list item per icon so row k draws image k. The change button hands "file,index"
 * and the image to Form1->SetItemIcon. Closing only hides the window and re-enables Form1, and
 * Form2 points at this instance from construction until destruction.
 */
#include "unit2.h"

#include "application.h"
#include "directorylistbox.h"
#include "extracticon.h"
#include "filelistbox.h"
#include "placewindow.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStorageInfo>

TForm2* Form2 = nullptr;

namespace {

// Turns UTF-8 literals into QString so captions with non-ASCII letters come out as written.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Used three ways: as the first filter's mask, as the file list's starting mask, and as the name
// edit's starting text, so all three agree when the window opens.
const char* const kIconMask = "*.ico;*.exe;*.dll;*.cpl;*.drv;*.ocx;*.vbx;*.icl;*.il;*.nil";

struct FilterEntry {
    const char* text;
    const char* mask;
};
// FilterMasks and the combo box are both built from this array in order, so combo index k always
// selects mask k.
const FilterEntry kFilters[] = {
    {"Pliki ikon", kIconMask},
    {"Ikony (*.ico)", "*.ico"},
    {"Programy (*.exe;*.dll;*.cpl;*.drv;*.ocx;*.vbx)", "*.exe;*.dll;*.cpl;*.drv;*.ocx;*.vbx"},
    {"Biblioteki ikon (*.icl;*.il;*.nil)", "*.icl;*.il;*.nil"},
    {"Wszystkie pliki (*.*)", "*.*"},
};

QLabel* MakeLabel(QWidget* parent, const char* name, const char* text, int l, int t, int w, int h) {
    auto* label = new QLabel(U(text), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(l, t, w, h);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

// A list of fixed cells filled column by column, as a multi-column list box.
void MakeColumns(QListWidget* list, int columns, int rowHeight) {
    // Top-to-bottom flow with wrapping fills one column before starting the next. With the
    // vertical bar off, extra cells scroll sideways.
    list->setFlow(QListView::TopToBottom);
    list->setWrapping(true);
    list->setUniformItemSizes(true);
    // The cell width is taken from the list's current width, for example (417 - 4) / 12 = 34, so
    // the list's geometry must be set before this call.
    list->setGridSize(QSize((list->width() - 4) / columns, rowHeight));
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

} // namespace

const QStringList& TForm2::FilterMasks() {
    // The list is built once, on the first call, and shared afterwards.
    static const QStringList masks = [] {
        QStringList m;
        for (const FilterEntry& f : kFilters) m << QString::fromLatin1(f.mask);
        return m;
    }();
    return masks;
}

TForm2::TForm2(QWidget* parent) : QWidget(parent) {
    Form2 = this;
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(U("Zmień ikonę"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(433, 353);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(11);
    setFont(f);

    Label1 = MakeLabel(this, "Label1", "Szukaj w:", 8, 8, 46, 19);
    Label2 = MakeLabel(this, "Label2", "Nazwa pliku:", 8, 160, 61, 21);
    Label3 = MakeLabel(this, "Label3", "Pliki typu:", 8, 192, 45, 21);

    DriveComboBox1 = new QComboBox(this);
    DriveComboBox1->setObjectName(QStringLiteral("DriveComboBox1"));
    DriveComboBox1->setGeometry(64, 8, 209, 19);
    DirectoryListBox1 = new TDirectoryListBox(this);
    DirectoryListBox1->setObjectName(QStringLiteral("DirectoryListBox1"));
    DirectoryListBox1->setGeometry(8, 32, 201, 121);
    FileListBox1 = new TFileListBox(this);
    FileListBox1->setObjectName(QStringLiteral("FileListBox1"));
    FileListBox1->setGeometry(216, 32, 209, 121);
    // The edit starts out showing the combined icon mask.
    FileNameEdit = new QLineEdit(QString::fromLatin1(kIconMask), this);
    FileNameEdit->setObjectName(QStringLiteral("FileNameEdit"));
    FileNameEdit->setGeometry(80, 160, 241, 21);
    FilterComboBox1 = new QComboBox(this);
    FilterComboBox1->setObjectName(QStringLiteral("FilterComboBox1"));
    FilterComboBox1->setGeometry(80, 192, 241, 21);
    for (const FilterEntry& e : kFilters) FilterComboBox1->addItem(U(e.text));
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setGeometry(8, 224, 417, 121);
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    MakeColumns(ListBox1, 12, 34);
    // The delegate's cell size repeats the grid computation, 34 by 34, so each painted cell fills
    // one grid cell; the lambda forwards every paint to ListBox1DrawItem.
    ListBox1->setItemDelegate(new OwnerDrawDelegate(
        QSize((417 - 4) / 12, 34),
        [this](QPainter* canvas, int index, const QRect& rect, TOwnerDrawState state) {
            ListBox1DrawItem(ListBox1, canvas, index, rect, state);
        },
        ListBox1));
    ChangeButton = new QPushButton(U("&Zmień"), this);
    ChangeButton->setObjectName(QStringLiteral("ChangeButton"));
    ChangeButton->setGeometry(344, 159, 81, 23);
    CancelButton = new QPushButton(QStringLiteral("Anuluj"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setGeometry(344, 191, 81, 23);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(280, 8, 145, 19);
    ProgressBar1->setMinimum(0);
    // With minimum and maximum both 0 the bar shows as busy until DirectoryListBox1Change sets the
    // maximum to the file count.
    ProgressBar1->setMaximum(0);
    ProgressBar1->setTextVisible(false);

    setTabOrder(DriveComboBox1, DirectoryListBox1);
    setTabOrder(DirectoryListBox1, FileListBox1);
    setTabOrder(FileListBox1, FileNameEdit);
    setTabOrder(FileNameEdit, FilterComboBox1);
    setTabOrder(FilterComboBox1, ListBox1);
    setTabOrder(ListBox1, ChangeButton);
    setTabOrder(ChangeButton, CancelButton);

    // The edit only shows what the file list writes into it.
    FileNameEdit->setReadOnly(true);
    // These links are made before the first SetDirectory, so the initial folder already reaches
    // the file list and the edit.
    FileListBox1->FileEdit = FileNameEdit;
    FileListBox1->SetMask(QString::fromLatin1(kIconMask));
    DirectoryListBox1->FileList = FileListBox1;

    // Every change of the file list's chosen file refills the icon list.
    connect(FileListBox1, &TFileListBox::Change, this, plat::Handler([this] { Updateicons(FileListBox1); }));
    connect(DirectoryListBox1, &TDirectoryListBox::Change, this,
            plat::Handler([this] { DirectoryListBox1Change(DirectoryListBox1); }));
    // The filter hands its mask to the file list, which re-reads; that
    // re-read arms the change event's pruning.
    connect(FilterComboBox1, &QComboBox::currentIndexChanged, this, plat::Handler([this](int index) {
                // Guards against -1, which the combo reports when it is cleared, and against any
                // index past the mask list.
                if (index < 0 || index >= FilterMasks().size()) return;
                FileListBox1->SetMask(FilterMasks()[index]);
                // Setting the flag before the call is what lets FilterComboBox1Change prune the
                // re-read list; that handler disarms it again.
                FilterToggle = true;
                FilterComboBox1Change(FilterComboBox1);
            }));
    // A double-click on an icon takes the same path as the change button.
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, plat::Handler([this] { ChangeButtonClick(ListBox1); }));
    connect(ChangeButton, &QPushButton::clicked, this, plat::Handler([this] { ChangeButtonClick(ChangeButton); }));
    connect(CancelButton, &QPushButton::clicked, this, plat::Handler([this] { CancelButtonClick(CancelButton); }));

    // The drive box is filled and its current index set before the activated handler is connected.
    // Activated reports only user choices, so filling never moves the folder list.
    FillDrives();
    connect(DriveComboBox1, &QComboBox::activated, this, plat::Handler([this](int index) { DriveChosen(index); }));

    // Without its signal: the creation prunes once, below.
    {
        const QSignalBlocker quiet(DirectoryListBox1);
        DirectoryListBox1->SetDirectory(QDir::currentPath());
    }
    plat::CentreWindow(this);
    plat::Guarded([this] { DirectoryListBox1Change(this); });
}

TForm2::~TForm2() {
    // The global is cleared only if it still points at this instance.
    if (Form2 == this) Form2 = nullptr;
}

void TForm2::FillDrives() {
    QStringList roots;
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes())
        if (v.isValid() && v.isReady()) roots << v.rootPath();
    roots << QDir::rootPath() << QDir::homePath();
    roots.removeDuplicates();
    std::sort(roots.begin(), roots.end());
    DriveComboBox1->addItems(roots);
    // The volume of the current folder is the one shown.
    const QString current = QStorageInfo(QDir::currentPath()).rootPath();
    const int at = DriveComboBox1->findText(current.isEmpty() ? QDir::rootPath() : current);
    // If the current folder's volume root is not in the list, the first entry is shown instead.
    DriveComboBox1->setCurrentIndex(at < 0 ? 0 : at);
}

void TForm2::DriveChosen(int index) {
    if (index < 0) return;
    // The item text is a root path, handed to the folder list as its new directory.
    DirectoryListBox1->SetDirectory(DriveComboBox1->itemText(index));
}

// ---- handlers ----

void TForm2::DirectoryListBox1Change(QObject*) {
    // The maximum is the file count before pruning, so the bar reaches it only after every file
    // has been checked once.
    ProgressBar1->setMaximum(FileListBox1->count());
    ProgressBar1->setValue(0);
    int i = 0;
    // i advances only when a file is kept, because takeItem shifts the later items down. With
    // files a, b, c where b has no icon, i stays at 1 for two rounds.
    while (i < FileListBox1->count()) {
        ProgressBar1->setValue(ProgressBar1->value() + 1);
        // The bare name is found in the current directory, the shown folder.
        if (plat::ExtractIconCount(FileListBox1->item(i)->text()) == 0) delete FileListBox1->takeItem(i);
        else ++i;
    }
}

void TForm2::FilterComboBox1Change(QObject* Sender) {
    // The list is pruned only while armed, and the flag is always disarmed afterwards, so a call
    // with no fresh re-read leaves the list as it is.
    if (FilterToggle) DirectoryListBox1Change(Sender);
    FilterToggle = false;
}

void TForm2::Updateicons(QObject*) {
    ImageList1.Clear();
    ListBox1->clear();
    const QString f = FileListBox1->FileName();
    // An empty file name gives zero icons, so the list stays empty.
    const int n = f.isEmpty() ? 0 : plat::ExtractIconCount(f);
    for (int k = 0; k < n; ++k) {
        ImageList1.Add(plat::ExtractIconA(f, k));
        ListBox1->addItem(QString());
    }
}

void TForm2::ListBox1DrawItem(QWidget*, QPainter* Canvas, int Index, const QRect& Rect, TOwnerDrawState) {
    // The items carry no text; only the image at the same index is drawn.
    Canvas->fillRect(Rect, Canvas->brush());
    ImageList1.Draw(*Canvas, Rect.left() + 1, Rect.top() + 1, Index);
}

void TForm2::ChangeButtonClick(QObject*) {
    const int k = ListBox1->currentRow();
    // The row must be both current and selected, as in SelectedIconRow.
    if (k < 0 || !ListBox1->item(k)->isSelected()) return;
    const QImage icon = ImageList1.Image(k);
    // The location takes the "file,index" form that LoadItemIcon parses back, such as "file.dll,2"
    // for the third icon.
    const QString location = FileListBox1->FileName() + QLatin1Char(',') + QString::number(k);
    if (Form1) Form1->SetItemIcon(location, icon);
    // close() leads to closeEvent, which runs FormClose and so enables Form1 again.
    close();
}

void TForm2::CancelButtonClick(QObject*) { close(); }

void TForm2::FormClose(QObject*, TCloseAction& Action) {
    // This runs for every way of closing, the close box included, so Form1 never stays disabled
    // after the picker is gone.
    if (Form1) Form1->setEnabled(true);
    Action = caHide;
}

void TForm2::closeEvent(QCloseEvent* event) {
    TCloseAction action = caHide;
    // The action set by FormClose is not read afterwards; the event is accepted in every case.
    plat::Guarded([&] { FormClose(this, action); });
    // Only hidden: the picker lives as long as the program.
    event->accept();
}

void TForm2::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Escape goes through the cancel button's click, so it closes the picker along the same
        // path as a click.
        CancelButton->click();
        return;
    }
    QWidget::keyPressEvent(event);
}
