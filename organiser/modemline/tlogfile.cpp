#include "tlogfile.h"

#include "cp1250.h"
#include "datetime.h"
#include "files.h"

#include <cmath>

using namespace plat;

// The short date, a blank and the long time.
QString TLogFile::DateTimeText() {
    const TDateTime now = Now();
    const double day = std::floor(now);
    int seconds = int(std::lround((now - day) * 86400.0));
    if (seconds >= 86400) seconds = 86399;
    return DateToStr(day) + QLatin1Char(' ') +
           QString::asprintf("%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

TLogFile::TLogFile(QObject* AOwner) : QObject(AOwner) {}

TLogFile::~TLogFile() = default;

void TLogFile::Add(const QString& Msg, const QString& Data) {
    QString entry = DateTimeText() + QStringLiteral(" - ") + Msg;
    if (!Data.isEmpty()) entry += QStringLiteral(": ") + Data;
    Lines << entry;
}

void TLogFile::SaveTo(const QString& FileName) {
    // A log to be read, not a file of records: a modem's answer keeps the
    // line ends it came with inside its entry.
    Bytes out;
    for (const QString& l : Lines) {
        out += toCp1250(l);
        out += "\r\n";
    }
    SaveBytesAtomic(FileName, out);
}
