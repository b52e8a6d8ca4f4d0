#pragma once
#include <QGroupBox>
#include <QString>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

// A group of radio buttons with one chosen item (-1: none yet).
class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent);
    int ItemIndex() const;
    void SetItemIndex(int index);
    QRadioButton* Item(int index) const;
    int Count() const;

signals:
    // A click on an item, also on the one already chosen.
    void Click();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QButtonGroup* group_;
};
