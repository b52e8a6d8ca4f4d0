#pragma once
// The open-picture dialog: Qt's own file dialog (not the desktop's, which
// takes no widget of ours) with a preview of the picture under the cursor.
#include <QFileDialog>

class QLabel;

namespace plat {

class TOpenPictureDialog : public QFileDialog {
    Q_OBJECT
public:
    TOpenPictureDialog(QWidget* parent, const QString& caption, const QString& dir, const QString& filter);

    QLabel* PreviewImage() const { return obraz_; }
    QLabel* PreviewSize() const { return rozmiar_; }
    // Shows the picture of the file, or nothing when it is none.
    void ShowPreview(const QString& path);

private:
    QLabel* obraz_ = nullptr;
    QLabel* rozmiar_ = nullptr;
};

} // namespace plat
