#pragma once
// The picker's file list: the bare names of the files of one folder that
// match a mask ("*.ico;*.exe", case ignored as on Windows; "*.*" takes
// every file), sorted, without subfolders. Changing its folder makes that
// folder the process's current directory. Every re-read and every change
// of the selection is reported by Change(); a re-read leaves nothing
// selected. It writes the selected name, or its mask, into its edit.
#include <QListWidget>

class QLineEdit;

class TFileListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TFileListBox(QWidget* parent = nullptr);

    QLineEdit* FileEdit = nullptr;

    QString Directory() const { return directory_; }
    void SetDirectory(const QString& dir);
    QString Mask() const { return mask_; }
    void SetMask(const QString& mask);
    // Reads the folder's entries again.
    void Update();
    // The selected file's full path (folder, "/", name); empty when none.
    QString FileName() const;

    static bool MatchesMask(const QString& name, const QString& mask);

signals:
    void Change();

private:
    void SelectionChanged();

    QString directory_;
    QString mask_ = QStringLiteral("*.*");
    bool reading_ = false;
};
