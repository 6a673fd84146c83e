#pragma once

#include <QPushButton>

// A push button that takes no keyboard focus.
class velorinPushButton : public QPushButton
{
    Q_OBJECT

public:
    explicit velorinPushButton(const QString &text, QWidget *parent = nullptr);
    ~velorinPushButton() override;
};
