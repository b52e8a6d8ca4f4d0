#pragma once
#include <QPlainTextEdit>
#include <QString>

// A memo that takes at most MaxLength typed characters.
class TMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    using QPlainTextEdit::QPlainTextEdit;
    int MaxLength = 0;
    // The text with line breaks as "\n", non-breaking blanks kept.
    QString Text() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    int miejsce() const;
};
