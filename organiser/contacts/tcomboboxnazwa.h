#pragma once
#include <QComboBox>
#include <QString>
#include <functional>

// The name box as the window uses it: the selected entry is the one the
// user picked and is cleared by typing or by a text set from the program;
// OnChange runs only for the user's typing and picks.
class TComboBoxNazwa : public QComboBox {
    Q_OBJECT
public:
    explicit TComboBoxNazwa(QWidget* parent = nullptr);

    QString Text() const;
    // Leaves no entry selected.
    void SetText(const QString& text);
    int ItemIndex() const { return itemIndex_; }
    // Selects entry k (its text shows).
    void SetItemIndex(int k);
    // The system may close the list without the box's hidePopup (another
    // window activated), so the list itself is asked as well.
    bool DroppedDown() const;

    std::function<void()> OnChange;
    std::function<void()> OnDropDown;

    void showPopup() override;
    void hidePopup() override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    int itemIndex_ = -1;
    bool droppedDown_ = false;
    bool klawiszem_ = false; // the open list is being moved through with keys
};
