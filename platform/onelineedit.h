#pragma once
// One-line edits that never hold a line break, as on the desktop the
// programs come from.
class QApplication;
class QString;

namespace plat {

// Every QLineEdit of the application (editable combo boxes' edits too; the
// spin boxes' edits take digits only) keeps an inserted text up to its
// first line break: typed, pasted, dropped, from an input method or set by
// the program. The edit's own validator still decides on what is left; a
// validator set later is wrapped the next time the edit is shown, focused,
// or gets a key, a drop or a click. Multi-line editors keep their breaks.
void UseOneLineEdits(QApplication& app);

// The rule: text with the inserted part, which ends at cursor, cut at
// its first line break; cursor then stands where the cut was.
void CutAtLineBreak(QString& text, int& cursor);

} // namespace plat
