/*
 * Adds a preview panel to Qt's own file dialog: a framed picture label above a size label, placed
 * to the right of the dialog's grid. Each currentChanged signal calls ShowPreview, which clears
 * both labels first. It then fills the picture from PicturePreview and the size text from the
 * file's full dimensions.
 */
#include "topenpicturedialog.h"

#include "picture.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QVBoxLayout>

namespace plat {
namespace {
// Bound for the preview picture; the picture label is 4 px larger each way to leave room for its
// sunken frame.
constexpr QSize kPodglad(160, 160);
}

TOpenPictureDialog::TOpenPictureDialog(QWidget* parent, const QString& caption, const QString& dir,
                                       const QString& filter)
    : QFileDialog(parent, caption, dir, filter) {
    setObjectName(QStringLiteral("OpenPic"));
    setOption(QFileDialog::DontUseNativeDialog, true);
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::ExistingFile);
    // The filter names read as written; the patterns are not shown again after them.
    setOption(QFileDialog::HideNameFilterDetails, true);
    setSizeGripEnabled(true);

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Podglad"));
    auto* box = new QVBoxLayout(panel);
    box->setContentsMargins(6, 0, 0, 0);
    obraz_ = new QLabel(panel);
    obraz_->setObjectName(QStringLiteral("PodgladObraz"));
    obraz_->setFixedSize(kPodglad + QSize(4, 4));
    obraz_->setAlignment(Qt::AlignCenter);
    obraz_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    rozmiar_ = new QLabel(panel);
    rozmiar_->setObjectName(QStringLiteral("PodgladRozmiar"));
    rozmiar_->setAlignment(Qt::AlignCenter);
    box->addWidget(obraz_);
    box->addWidget(rozmiar_);
    box->addStretch(1);
    // Adds the panel as a new rightmost column spanning every row; with no grid layout, the panel
    // stays out of the layout.
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(panel, 0, grid->columnCount(), grid->rowCount(), 1);
    connect(this, &QFileDialog::currentChanged, this, &TOpenPictureDialog::ShowPreview);
}

void TOpenPictureDialog::ShowPreview(const QString& path) {
    obraz_->clear();
    rozmiar_->clear();
    // Clearing first means a folder, a missing file or an undecodable picture leaves the panel
    // empty rather than still showing the last picture.
    if (path.isEmpty() || !QFileInfo(path).isFile()) return;
    const QImage img = PicturePreview(path, kPodglad);
    if (img.isNull()) return;
    obraz_->setPixmap(QPixmap::fromImage(img));
    // Only the reader's size is asked for here; when it is invalid, the picture still shows and
    // the size label stays blank.
    const QSize full = QImageReader(path).size();
    if (full.isValid()) rozmiar_->setText(QStringLiteral("%1 × %2").arg(full.width()).arg(full.height()));
}

} // namespace plat
