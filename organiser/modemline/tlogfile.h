#pragma once
#include <QObject>
#include <QString>
#include <QStringList>

// Timestamped entries of a script run, saved whole as 8-bit text.
class TLogFile : public QObject {
public:
    explicit TLogFile(QObject* AOwner);
    ~TLogFile() override;

    // Date-time text, " - ", Msg, and ": " Data when Data is not empty.
    void Add(const QString& Msg, const QString& Data);
    // Every entry followed by CR LF; the file is replaced whole.
    void SaveTo(const QString& FileName);

    QStringList Lines;

    // The short date, a blank and the long time, as entries begin.
    static QString DateTimeText();
};
