#pragma once
// The picker's folder list: the shown folder's ancestors from the root, the
// folder itself and its subfolders; opening an entry (double-click or
// Enter) shows that folder. Its file list follows it before Change() is
// reported.
#include <QListWidget>

class TFileListBox;

class TDirectoryListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TDirectoryListBox(QWidget* parent = nullptr);

    TFileListBox* FileList = nullptr;

    QString Directory() const { return directory_; }
    void SetDirectory(const QString& dir);

signals:
    void Change();

private:
    void Fill();
    QString directory_;
};
