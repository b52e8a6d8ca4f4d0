#pragma once
// One-line edits that never take in a line break, as on the desktop the
// programs come from.
class QApplication;
class QString;

namespace plat {

// Every QLineEdit of the application (editable combo boxes' edits too; the
// spin boxes' edits take digits only) inserts what the user brings in, by a
// paste (keys, middle click, context menu), a drop, an input method's
// commit or a typed break, up to its first line break, as one undo step
// like any paste. A text that starts with a break inserts nothing and
// changes nothing (the context menu's paste is off for it); a cut drop is a
// copy, so the source keeps its text, and a drag that cannot be taken so is
// refused as it enters. The edit's own validator, mask and length limit
// still decide. Text the program sets, and text already in the edit, stay
// as they are. Multi-line editors keep their breaks.
void UseOneLineEdits(QApplication& app);

// The rule: text with the inserted part, which ends at cursor, cut at
// its first line break; cursor then stands where the cut was.
void CutAtLineBreak(QString& text, int& cursor);

} // namespace plat
