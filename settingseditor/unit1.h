#pragma once
// The settings editor's one window: tab pages of option controls over the
// registry, the hint panel, the three buttons and the about page. A control
// carries its change mark in the property "Tag" (0 unmarked, 1 marked) and
// shows it in blue: a check box in its own text, an edit in its panel.
#include "optiontable.h"
#include "imagelist.h"
#include "ownerdraw.h"
#include "systemicons.h"

#include <QColor>
#include <QImage>
#include <QStringList>
#include <QWidget>
#include <array>
#include <vector>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPainter;
class QPushButton;
class QTabWidget;

enum TCloseAction { caNone, caHide, caFree, caMinimize };

// Font colour of a marked option control.
inline const QColor ChangedColour = QColor(0, 0, 255);
// Text colour of an icon row changed since the last read pass.
inline const QColor ChangedIconTextColour = QColor(255, 255, 255);
// The home page the about page links to.
extern const QString HomePageAddress;

class TForm1 : public QWidget, public OptionControls {
    Q_OBJECT
public:
    // Builds the controls and runs FormCreate; Form1 is set first.
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // Frame.
    QTabWidget* PageControl1 = nullptr;
    QWidget* MenuStart = nullptr;
    QWidget* Pulpit = nullptr;
    QWidget* Eksplorator = nullptr;
    QWidget* Podpowiedzi = nullptr;
    QWidget* System = nullptr;
    QWidget* Ikony = nullptr;
    QWidget* Ograniczenia = nullptr;
    QWidget* Ograniczenia2 = nullptr;
    QWidget* OProgramie = nullptr;
    QFrame* Panel2 = nullptr;
    QLabel* LabelHint = nullptr;
    QPushButton* ZastosujButton = nullptr;
    QPushButton* OdczytajButton = nullptr;
    QPushButton* CloseButton = nullptr;

    // Menu Start.
    QCheckBox* BoxNoRun = nullptr;
    QCheckBox* BoxNoLogOff = nullptr;
    QCheckBox* BoxNoFavoritesMenu = nullptr;
    QCheckBox* BoxNoRecentDocsMenu = nullptr;
    QCheckBox* BoxNoFind = nullptr;
    QCheckBox* BoxNoClose = nullptr;
    QCheckBox* BoxNoSetFolders = nullptr;
    QCheckBox* BoxNoSetTaskbar = nullptr;
    QCheckBox* BoxClearRecentDocsOnExit = nullptr;
    QCheckBox* BoxNoRecentDocsHistory = nullptr;
    QFrame* MenuShowDelayPanel = nullptr;
    QLineEdit* EditMenuShowDelay = nullptr;
    QCheckBox* NoStartMenuSubFoldersBox = nullptr;

    // Pulpit.
    QCheckBox* PaintDesktopVersionBox = nullptr;
    QCheckBox* NoSaveSettingsBox = nullptr;
    QCheckBox* FlexibleBinBox = nullptr;
    QCheckBox* RestartSystemBox = nullptr;
    QCheckBox* CloseSystemBox = nullptr;
    QCheckBox* ShellIconSizeBox = nullptr;
    QCheckBox* DragFullWindowsBox = nullptr;
    QCheckBox* FontSmoothingBox = nullptr;
    QCheckBox* MinAnimateBox = nullptr;
    QCheckBox* ShellIconBPPBox = nullptr;
    QCheckBox* NoDesktopBox = nullptr;

    // Eksplorator.
    QCheckBox* LinkBox = nullptr;
    QCheckBox* IsShortcutBox = nullptr;
    QCheckBox* BMPIconBox = nullptr;
    QCheckBox* DescriptiveIconsBox = nullptr;

    // Podpowiedzi.
    QFrame* MyComputerPanel = nullptr;
    QLineEdit* MyComputerEdit = nullptr;
    QFrame* MyDocumentsPanel = nullptr;
    QLineEdit* MyDocumentsEdit = nullptr;
    QFrame* NetworkPanel = nullptr;
    QLineEdit* NetworkEdit = nullptr;
    QFrame* RecyclePanel = nullptr;
    QLineEdit* RecycleEdit = nullptr;
    QFrame* InternetExplorerPanel = nullptr;
    QLineEdit* InternetExplorerEdit = nullptr;
    QFrame* InternetPanel = nullptr;
    QLineEdit* InternetEdit = nullptr;
    QFrame* PrintersPanel = nullptr;
    QLineEdit* PrintersEdit = nullptr;
    QFrame* ControlPanelPanel = nullptr;
    QLineEdit* ControlPanelEdit = nullptr;
    QFrame* DialUpNetworkingPanel = nullptr;
    QLineEdit* DialUpNetworkingEdit = nullptr;
    QFrame* BriefcasePanel = nullptr;
    QLineEdit* BriefcaseEdit = nullptr;
    QFrame* TasksPanel = nullptr;
    QLineEdit* TasksEdit = nullptr;

    // System.
    QFrame* RegisteredOwnerPanel = nullptr;
    QLineEdit* RegisteredOwnerEdit = nullptr;
    QFrame* RegisteredOrganizationPanel = nullptr;
    QLineEdit* RegisteredOrganizationEdit = nullptr;
    QFrame* InstallPathPanel = nullptr;
    QLineEdit* InstallPathEdit = nullptr;

    // Ikony.
    QListWidget* IconsListBox = nullptr;
    QPushButton* DisplayDialogButton = nullptr;
    QPushButton* DefaultButton = nullptr;
    QPushButton* RCIButton = nullptr;
    // Hidden: its picture stands for every icon that cannot be found.
    QLabel* QuestionIcon = nullptr;

    // Ograniczenia.
    QCheckBox* DisableRegistryToolsBox = nullptr;
    QCheckBox* NoNetHoodBox = nullptr;
    QCheckBox* NoEntireNetworkBox = nullptr;
    QCheckBox* NoDrivesBox = nullptr;
    QGroupBox* GroupBox4 = nullptr;
    QCheckBox* NoNetSetupBox = nullptr;
    QCheckBox* NoNetSetupIDPageBox = nullptr;
    QCheckBox* NoNetSetupSecurityPageBox = nullptr;
    QCheckBox* NoFileSharingControlBox = nullptr;
    QCheckBox* NoPrintSharingControlBox = nullptr;
    QCheckBox* NoWorkgroupContentsBox = nullptr;
    QCheckBox* DisabledBox = nullptr;
    QCheckBox* NoRealModeBox = nullptr;

    // Ograniczenia 2.
    QGroupBox* GroupBox1 = nullptr;
    QCheckBox* NoDevMgrPageBox = nullptr;
    QCheckBox* NoConfigPageBox = nullptr;
    QCheckBox* NoFileSysPageBox = nullptr;
    QCheckBox* NoVirtMemPageBox = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QCheckBox* NoDispCPLBox = nullptr;
    QCheckBox* NoDispBackgroundPageBox = nullptr;
    QCheckBox* NoDispScrSavPageBox = nullptr;
    QCheckBox* NoDispAppearancePageBox = nullptr;
    QCheckBox* NoDispSettingsPageBox = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QCheckBox* NoSecCPLBox = nullptr;
    QCheckBox* NoPwdPageBox = nullptr;
    QCheckBox* NoAdminPageBox = nullptr;
    QCheckBox* NoProfilePageBox = nullptr;
    QGroupBox* GroupBox5 = nullptr;
    QCheckBox* NoPrinterTabsBox = nullptr;
    QCheckBox* NoAddPrinterBox = nullptr;
    QCheckBox* NoDeletePrinterBox = nullptr;

    // O programie.
    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* WebPageLabel = nullptr;
    QLabel* Label17 = nullptr;

    // State.
    int ChangeCount = 0;
    bool Loading = false;
    // The hint of the control under the pointer, as the application keeps it.
    QString ApplicationHint;
    // Icon page: row r picked since the last read pass, and its location.
    std::array<bool, 40> IconChanged{};
    QStringList IconPaths;
    plat::TImageList SIImageList;

    // Handlers.
    void FormCreate(QObject* Sender);
    void ShowLongHint();
    void CheckBoxClick(QObject* Sender);
    void UpperBoxClick(QObject* Sender);
    void EditChange(QObject* Sender);
    void RefreshApplyButton();
    void EditMenuShowDelayKeyPress(QObject* Sender, QChar& Key);
    void EditMenuShowDelayExit(QObject* Sender);
    void FormClose(QObject* Sender, TCloseAction& Action);
    void CloseButtonClick(QObject* Sender);
    void WebPageLabelClick(QObject* Sender);
    void OdczytajButtonClick(QObject* Sender);
    void ZastosujButtonClick(QObject* Sender);

    // Icon page steps the passes call (unit1_icons.cpp).
    void ReadIcons(QObject* Sender, int item);
    void LoadItemIcon(int item, const QString& classKey, IconTarget target, const QString& valueName,
                      const QString& shellIndex);
    void SaveItemIcon(int item, const QString& classKey, IconTarget target, const QString& valueName,
                      const QString& shellIndex);
    void SetItemIcon(const QString& location, const QImage& icon);
    void IconsListBoxDrawItem(QWidget* Control, QPainter* Canvas, int Index, const QRect& Rect, TOwnerDrawState State);
    // The selected icon row, or -1.
    int SelectedIconRow() const;
    void DefaultButtonClick(QObject* Sender);
    void DisplayDialogButtonClick(QObject* Sender);
    void RCIButtonClick(QObject* Sender);

    // The option control of a row (1 .. 67) and, for an edit, its panel.
    QWidget* RowControl(int row) const;
    QCheckBox* RowBox(int row) const;
    QLineEdit* RowEdit(int row) const;

    // OptionControls.
    bool Checked(int row) const override;
    void SetChecked(int row, bool checked) override;
    QString Text(int row) const override;
    void SetText(int row, const QString& text) override;
    bool Marked(int row) const override;

    // The long part of a hint: after the first "|", or all of it.
    static QString LongHint(const QString& hint);
    // A control's own hint or that of its nearest container with one.
    static QString HintAt(const QWidget* control);
    static QString Hint(const QObject* control);
    static int Tag(const QObject* control);
    // A control's text colour as the change marks set it.
    static QColor FontColour(const QWidget* control);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildFrame();
    void BuildOptionPages();
    void BuildIconPage();
    void BuildAboutPage();
    void BindRows();
    void FitCaptions();
    void OrderTabs();
    void FormCreateIcons();
    void TrackHint(QWidget* control);
    static void SetTag(QObject* control, int tag);
    static void SetFontColour(QWidget* control, const QColor& colour);
    static void ResetFontColour(QWidget* control);

    std::array<QWidget*, OptionRowCount + 1> rowControls_{};
};

extern TForm1* Form1;
