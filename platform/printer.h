#pragma once
// The one printer object the programs print through: how many printers
// the system has, the current one's page and resolution, one document at
// a time on its canvas, and the set-up dialog that chooses it.
#include <QString>

class QPainter;
class QWidget;

namespace plat {

enum class TPrinterOrientation { poPortrait, poLandscape };

class TPrinter {
public:
    virtual ~TPrinter() = default;
    // Printers installed in the system.
    virtual int Count() = 0;
    virtual void SetOrientation(TPrinterOrientation orientation) = 0;
    // Device capabilities of the current printer: the printable area in
    // millimetres and the pixels per inch.
    virtual int HorzSize() = 0;
    virtual int VertSize() = 0;
    virtual int LogPixelsX() = 0;
    virtual int LogPixelsY() = 0;
    // The name the print job gets.
    virtual void SetTitle(const QString& title) = 0;
    // Starts the document; its canvas in device pixels, the origin at the
    // printable area's top left corner (its first whole pixel). Raises
    // EPrinter when the job cannot be started.
    virtual QPainter& BeginDoc() = 0;
    // Ends the document and hands it to the print system.
    virtual void EndDoc() = 0;
    // The set-up dialog on this object; true when the user accepted it.
    virtual bool SetupDialog(QWidget* owner) = 0;
};

// A system without printers: none counted, no document started.
TPrinter& NoPrinter();

} // namespace plat
