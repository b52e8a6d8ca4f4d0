#pragma once
// The find dialog: modeless, a text box, "Znajdź następny" and "Anuluj".
// Each press of the find button (or Enter) runs OnFind; OnShow runs when
// the dialog is shown afresh, not when it is only brought to the front.
#include <QDialog>
#include <functional>

class QLineEdit;
class QPushButton;

namespace plat {

class TFindDialog : public QDialog {
    Q_OBJECT
public:
    explicit TFindDialog(QWidget* owner);

    QString FindText() const;
    void SetFindText(const QString& text);
    // Shows the dialog, or brings it to the front when it is open.
    void Execute();

    QLineEdit* Edit = nullptr;
    QPushButton* FindButton = nullptr;
    QPushButton* CancelButton = nullptr;

    std::function<void()> OnShow;
    std::function<void()> OnFind;

protected:
    void showEvent(QShowEvent* e) override;
};

} // namespace plat
