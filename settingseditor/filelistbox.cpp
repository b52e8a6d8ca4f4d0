/*
 * Update rebuilds the list from directory_ and mask_. reading_ keeps that rebuild's selection
 * signals away from SelectionChanged, which otherwise copies the selected name, or the mask, into
 * FileEdit and reports Change().
 */
#include "filelistbox.h"

#include <QCollator>
#include <QDir>
#include <QLineEdit>
#include <QRegularExpression>

TFileListBox::TFileListBox(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::itemSelectionChanged, this, &TFileListBox::SelectionChanged);
}

bool TFileListBox::MatchesMask(const QString& name, const QString& mask) {
    // Empty parts are skipped, so an empty mask matches no file.
    for (const QString& part : mask.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString p = part.trimmed();
        if (p == QLatin1String("*.*") || p == QLatin1String("*")) return true;
        const QRegularExpression re(
            QRegularExpression::wildcardToRegularExpression(p, QRegularExpression::UnanchoredWildcardConversion),
            QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = re.match(name);
        // The match must start at 0 and span the whole name, so "*.ico" takes "A.ICO" but not
        // "a.ico.bak".
        if (m.hasMatch() && m.capturedStart() == 0 && m.capturedLength() == name.size()) return true;
    }
    return false;
}

void TFileListBox::SetDirectory(const QString& dir) {
    directory_ = QDir(dir).absolutePath();
    QDir::setCurrent(directory_);
    Update();
}

void TFileListBox::SetMask(const QString& mask) {
    mask_ = mask;
    Update();
}

void TFileListBox::Update() {
    // Set before clear() so that the rebuild's selection changes do not each send Change(); one is
    // sent at the end.
    reading_ = true;
    clear();
    QStringList names;
    if (!directory_.isEmpty())
        for (const QString& n : QDir(directory_).entryList(QDir::Files | QDir::Hidden | QDir::System))
            if (MatchesMask(n, mask_)) names << n;
    QCollator order;
    order.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(names.begin(), names.end(), [&](const QString& a, const QString& b) { return order.compare(a, b) < 0; });
    addItems(names);
    setCurrentRow(-1);
    reading_ = false;
    if (FileEdit) FileEdit->setText(mask_);
    emit Change();
}

QString TFileListBox::FileName() const {
    const QListWidgetItem* it = currentItem();
    if (!it || !it->isSelected()) return {};
    // A slash is added only when the folder does not already end in one, as the root "/" does.
    return directory_ + (directory_.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + it->text();
}

void TFileListBox::SelectionChanged() {
    if (reading_) return;
    if (FileEdit) {
        const QListWidgetItem* it = currentItem();
        FileEdit->setText(it && it->isSelected() ? it->text() : mask_);
    }
    emit Change();
}
