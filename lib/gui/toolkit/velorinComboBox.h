#pragma once

#include <QComboBox>

// A combo box that takes no keyboard focus and is as wide as its items;
// an item's index is its position in the constructor's list.
class velorinComboBox : public QComboBox
{
    Q_OBJECT

public:
    velorinComboBox(const QStringList &items, QWidget *parent = nullptr);
    explicit velorinComboBox(QWidget *parent = nullptr);
    ~velorinComboBox() override;

protected:
    // Only with focus: else the wheel goes on to the parent (a panel scrolls).
    void wheelEvent(QWheelEvent *event) override;
};
