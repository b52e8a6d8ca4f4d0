// The icon page: the 39 system icons as the registry names them, the
// choices made on the page, and their storage by the apply pass.
#include "unit1.h"

#include "exceptions.h"
#include "extracticon.h"
#include "files.h"
#include "modalwindows.h"
#include "registry.h"
#include "registrystrings.h"
#include "seam.h"
#include "unit2.h"
#include "vardel2log.h"
#include "winfolders.h"

#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPainter>

using plat::TRegistry;

namespace {

// A decimal integer, as the icon index of a location must be.
int StrToInt(const QString& text) {
    bool ok = false;
    int i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' ')) ++i;
    const QString digits = text.mid(i);
    bool plain = !digits.isEmpty();
    for (int k = 0; k < digits.size(); ++k) {
        const QChar c = digits[k];
        // A sign is accepted only as the first character and only if something follows it. The
        // ASCII test matters because isDigit alone would also accept digits of other scripts,
        // which toInt does not read.
        if (!(c.isDigit() && c.unicode() < 128) &&
            !(k == 0 && (c == QLatin1Char('-') || c == QLatin1Char('+')) && digits.size() > 1))
            plain = false;
    }
    const int value = plain ? digits.toInt(&ok, 10) : 0;
    // toInt also fails on overflow, so "99999999999" throws like "abc", "-" or an empty rest. The
    // message is built from the original text, leading spaces included.
    if (!plain || !ok) throw plat::EConvertError(plat::NotAnIntegerText(text));
    return value;
}

QString DefaultIconKey(const QString& classKey) {
    // The read and write paths both build the default-icon subkey through this, so they always
    // address the same key under whichever root they use.
    return classKey + QLatin1Char('\\') + RegistryStrings[rsDefaultIcon];
}

// A string value in an existing key, opened without creating it.
bool ReadIconValue(TRegistry& reg, plat::HKEY root, const QString& key, const QString& name, QString& location) {
    // The root is set on every call because LoadItemIcon reuses one TRegistry object across three
    // roots.
    reg.RootKey = root;
    // KeyExists is checked first so a lookup never creates a key. A missing key or a failed open
    // counts as not found and leaves location untouched.
    if (!reg.KeyExists(key) || !reg.OpenKeyReadOnly(key)) return false;
    // Only a string-typed value counts; a value of any other type is treated as absent, so the
    // caller moves on to its next source.
    const bool found = reg.ValueExists(name) && reg.GetDataType(name) == plat::rdString;
    if (found) location = reg.ReadString(name);
    reg.CloseKey();
    return found;
}

} // namespace

void TForm1::FormCreateIcons() {
    // SIImageList gets one question image per list row, so its indices line up with IconsListBox
    // rows; every later Replace relies on that, so this must run after the list is filled.
    SIImageList.Clear();
    const QImage question = QuestionIcon->pixmap().toImage();
    for (int i = 0; i < IconsListBox->count(); ++i) SIImageList.Add(question);
}

int TForm1::SelectedIconRow() const {
    const int r = IconsListBox->currentRow();
    // A row can be current without being selected, for example after the selection is cleared;
    // that also counts as no row.
    if (r < 0 || !IconsListBox->item(r)->isSelected()) return -1;
    return r;
}

void TForm1::ReadIcons(QObject*, int item) {
    // With item -1 every table row is reloaded, otherwise only the row whose number matches; a
    // number missing from the table loads nothing. The viewport is repainted once, after all rows.
    for (const SystemIconRow& r : SystemIconTable)
        if (item == -1 || item == r.row) LoadItemIcon(r.row, r.ClassKey(), r.target, r.ValueName(), r.ShellIndex());
    IconsListBox->viewport()->update();
}

void TForm1::LoadItemIcon(int item, const QString& classKey, IconTarget target, const QString& valueName,
                          const QString& shellIndex) {
    TRegistry reg;
    QString location;
    bool found = false;
    // Lookup order for class targets: the per-user classes key first, then HKEY_CLASSES_ROOT. The
    // machine shell-icon key is tried only when neither gave a string, and it is the only source
    // for ShellIconOnly.
    if (target == IconTarget::ClassAndShellIcon || target == IconTarget::ClassOnly) {
        found = ReadIconValue(reg, plat::HKEY_CURRENT_USER,
                              RegistryStrings[rsClasses] + QLatin1Char('\\') + DefaultIconKey(classKey), valueName,
                              location);
        if (!found) found = ReadIconValue(reg, plat::HKEY_CLASSES_ROOT, DefaultIconKey(classKey), valueName, location);
    }
    if (!found && (target == IconTarget::ClassAndShellIcon || target == IconTarget::ShellIconOnly))
        found = ReadIconValue(reg, plat::HKEY_LOCAL_MACHINE, RegistryStrings[rsShellIcons], shellIndex, location);

    if (!found) {
        SIImageList.Replace(item, QuestionIcon->pixmap().toImage());
        return;
    }
    const int comma = location.indexOf(QLatin1Char(','));
    // No comma (such as "%1"): the row keeps the image it had.
    if (comma < 0) return;
    // The text before the first comma names the file and the rest is the icon index; "file.dll,3"
    // gives file "file.dll" and index 3.
    const QString file = location.left(comma);
    if (plat::FileExists(file)) {
        // A non-integer index such as "file.dll,abc" makes StrToInt throw, so the row keeps its
        // image and the exception leaves this method.
        const int index = StrToInt(location.mid(comma + 1));
        SIImageList.Replace(item, plat::ExtractIconA(file, index));
    } else {
        SIImageList.Replace(item, QuestionIcon->pixmap().toImage());
    }
}

void TForm1::SaveItemIcon(int item, const QString& classKey, IconTarget target, const QString& valueName,
                          const QString& shellIndex) {
    // Only rows picked since the last read pass are written. IconPaths[item] holds the location
    // that SetItemIcon or DefaultButtonClick stored for that row.
    if (!IconChanged[static_cast<size_t>(item)]) return;
    const QString& location = IconPaths[item];
    TRegistry reg;
    if (target == IconTarget::ClassAndShellIcon || target == IconTarget::ClassOnly) {
        reg.RootKey = plat::HKEY_CLASSES_ROOT;
        // Opened with creation allowed, so a class without a default-icon subkey gets one. A
        // failure is only logged and the shell-icon write below still runs.
        if (reg.OpenKey(DefaultIconKey(classKey), true)) {
            reg.WriteString(valueName, location);
            reg.CloseKey();
        } else {
            qCDebug(lcVardel2) << "icon" << item << "not written: key" << DefaultIconKey(classKey)
                               << "cannot be opened";
        }
        // The per-user choice would otherwise hide the one just written.
        reg.RootKey = plat::HKEY_CURRENT_USER;
        // Opened without creating, so a class that has no per-user key is left untouched.
        if (reg.OpenKey(RegistryStrings[rsClasses] + QLatin1Char('\\') + classKey, false)) {
            reg.DeleteKey(RegistryStrings[rsDefaultIcon]);
            reg.CloseKey();
        }
    }
    // For ClassAndShellIcon both blocks run. The shell index serves as the value name, and the
    // same location text is stored under it.
    if (target == IconTarget::ClassAndShellIcon || target == IconTarget::ShellIconOnly) {
        reg.RootKey = plat::HKEY_LOCAL_MACHINE;
        if (reg.OpenKey(RegistryStrings[rsShellIcons], true)) {
            reg.WriteString(shellIndex, location);
            reg.CloseKey();
        } else {
            qCDebug(lcVardel2) << "icon" << item << "not written as shell icon" << shellIndex
                               << ": key cannot be opened";
        }
    }
}

void TForm1::SetItemIcon(const QString& location, const QImage& icon) {
    // Called by the picker's change button, and it acts on whichever row is selected at that
    // moment.
    const int r = SelectedIconRow();
    if (r < 0) return;
    SIImageList.Replace(r, icon);
    // The flag is tested before it is set, so ChangeCount rises once per row however often it is
    // picked; a later pick only replaces the image and the path.
    if (!IconChanged[static_cast<size_t>(r)]) ++ChangeCount;
    IconChanged[static_cast<size_t>(r)] = true;
    IconPaths[r] = location;
    IconsListBox->viewport()->update();
    RefreshApplyButton();
}

void TForm1::DefaultButtonClick(QObject*) {
    const int r = SelectedIconRow();
    if (r < 0) return;
    // SystemIconTable is indexed by the list row, so the table and the list must keep the same
    // order. The shell index doubles as the icon number inside the shell32 file.
    const QString n = SystemIconTable[r].ShellIndex();
    SIImageList.Replace(r, plat::ExtractIconA(RegistryStrings[rsShell32], StrToInt(n)));
    if (!IconChanged[static_cast<size_t>(r)]) ++ChangeCount;
    IconChanged[static_cast<size_t>(r)] = true;
    // Stored in the same "file,index" form that LoadItemIcon parses back.
    IconPaths[r] = RegistryStrings[rsShell32] + QLatin1Char(',') + n;
    IconsListBox->viewport()->update();
    RefreshApplyButton();
}

void TForm1::DisplayDialogButtonClick(QObject*) {
    if (SelectedIconRow() < 0 || !Form2) return;
    // Shown modelessly over the disabled window, so the window manager must
    // know whose it is and that it waits for this one, or a click on this
    // window buries it or takes the keyboard from it.
    plat::SetOwnerWindow(Form2, this);
    Form2->show();
    Form2->raise();
    Form2->activateWindow();
    // The window stays disabled until the picker's FormClose enables it again, however the picker
    // is closed.
    setEnabled(false);
}

void TForm1::IconsListBoxDrawItem(QWidget*, QPainter* Canvas, int Index, const QRect& Rect, TOwnerDrawState State) {
    // The row is cleared with the painter's current brush. The image is drawn one pixel in from
    // the corner and the text starts 36 pixels in, centred vertically.
    Canvas->fillRect(Rect, Canvas->brush());
    SIImageList.Draw(*Canvas, Rect.left() + 1, Rect.top() + 1, Index);
    // The number is the zero-based row index, so row 3 named "X" reads "3. X".
    const QString text = QString::number(Index) + QStringLiteral(". ") + IconsListBox->item(Index)->text();
    const int h = Canvas->fontMetrics().height();
    // White on the highlight; white on the list's white would hide the
    // text, so a changed row that is not selected shows the change marks'
    // blue instead.
    if (IconChanged[static_cast<size_t>(Index)])
        Canvas->setPen((State & odSelected) ? ChangedIconTextColour : ChangedColour);
    Canvas->drawText(QRect(Rect.left() + 36, Rect.top() + (Rect.height() - h) / 2, Rect.width() - 36, h),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
}

void TForm1::RCIButtonClick(QObject*) {
    QString reason;
    // The icon cache file in the Windows folder is deleted first. A failed delete is only logged,
    // and both shell notifications are still sent so the shell reloads images and associations.
    const QString cache = plat::WindowsFolder() + QStringLiteral("/ShellIconCache");
    if (!plat::DeleteFile(cache, &reason)) qCDebug(lcVardel2) << "icon cache" << cache << "not removed:" << reason;
    plat::seam().ShellChangeNotify(plat::SHCNE_UPDATEIMAGE, plat::SHCNF_FLUSH);
    plat::seam().ShellChangeNotify(plat::SHCNE_ASSOCCHANGED, plat::SHCNF_FLUSH);
}
