/*
 * Fill rebuilds the list from directory_ and stores each entry's full path under kPathRole.
 * Activating an entry hands that path to SetDirectory, which refills the list, moves the file list
 * and then sends Change().
 */
#include "directorylistbox.h"

#include "filelistbox.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>

namespace {
constexpr int kPathRole = Qt::UserRole;
}

TDirectoryListBox::TDirectoryListBox(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* it) { SetDirectory(it->data(kPathRole).toString()); });
}

void TDirectoryListBox::SetDirectory(const QString& dir) {
    const QFileInfo info(dir);
    if (!info.isDir()) return;
    // canonicalPath resolves links and ".." and is empty when the folder no longer exists; either
    // early return changes nothing and sends no Change().
    const QString path = QDir(info.absoluteFilePath()).canonicalPath();
    if (path.isEmpty()) return;
    directory_ = path;
    Fill();
    if (FileList) FileList->SetDirectory(directory_);
    emit Change();
}

void TDirectoryListBox::Fill() {
    clear();
    // The chain of folders down to the shown one, each indented a step more.
    QStringList chain;
    QDir d(directory_);
    for (;;) {
        chain.prepend(d.absolutePath());
        // Stops at the root or when cdUp fails; for /home/u the chain is "/", "/home", "/home/u",
        // shown as "/", "  home", "    u".
        if (d.isRoot() || !d.cdUp()) break;
    }
    int depth = 0;
    for (const QString& p : chain) {
        const QString name = QDir(p).isRoot() ? p : QFileInfo(p).fileName();
        auto* it = new QListWidgetItem(QString(depth * 2, QLatin1Char(' ')) + name, this);
        it->setData(kPathRole, p);
        ++depth;
    }
    // The last chain entry, the shown folder itself, becomes current.
    setCurrentRow(count() - 1);
    QStringList subs = QDir(directory_).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    QCollator order;
    order.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(subs.begin(), subs.end(), [&](const QString& a, const QString& b) { return order.compare(a, b) < 0; });
    for (const QString& s : subs) {
        // depth now equals the chain's length, so subfolders sit one step below the shown folder,
        // sorted without regard to case.
        auto* it = new QListWidgetItem(QString(depth * 2, QLatin1Char(' ')) + s, this);
        it->setData(kPathRole, QDir(directory_).filePath(s));
    }
}
