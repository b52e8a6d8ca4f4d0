#pragma once
// Free routines the organiser's windows share: the fixed date format, date
// texts, two-digit numbers, fixed-width fields, the name swap for printing
// and the autostart entry.
#include "datetime.h"

#include <QString>

// Date separator "." and short format "dd.MM.yyyy" for the whole process.
void UstawFormatDaty();
// A trimmed 10-character date text as a date value; -1 for anything else.
plat::TDateTime TekstNaDate(const QString& text);
// "0" in front of a number below 10.
QString DwieCyfry(int n);
// Padded with blanks to the width and cut to it.
QString Dopelnij(const QString& text, int width);
// The same for the byte fields of the data files.
std::string DopelnijBajty(std::string text, int width);
// The trimmed text with its first word (and its blank) moved to the end.
QString PrzestawSlowa(const QString& text);
// Mode 0 asks whether the Run value "Kestrova" holds the path (and deletes
// a value that points elsewhere), 1 adds it when missing, 2 removes it.
bool UstawAutostart(int mode, const QString& programPath);
// Removes the temporary files that a save killed halfway left beside the
// organiser's files in the program folder (settings, contacts,
// appointments, notes and photos). Only one organiser runs at a time, so
// no save is under way.
void UsunPozostalosciZapisu(const QString& programFolder);
