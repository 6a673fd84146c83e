#pragma once

#include <QSpinBox>

// A right-aligned spin box that takes no keyboard focus. The initial value
// comes third and the step fifth: (8, 25, 20, " px", 1) shows 20 in [8, 25].
class velorinSpinBox : public QSpinBox
{
    Q_OBJECT

public:
    // The value is clamped into [minimum, maximum].
    velorinSpinBox(int minimum, int maximum, int value, const QString &suffix, int singleStep,
                   QWidget *parent = nullptr);
    ~velorinSpinBox() override;

protected:
    // Only with focus: else the wheel goes on to the parent (a panel scrolls).
    void wheelEvent(QWheelEvent *event) override;
};
