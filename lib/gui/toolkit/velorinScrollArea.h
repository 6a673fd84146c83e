#pragma once

#include <QScrollArea>

// A frameless, margin-free scroll area that resizes its widget: the holder of
// a form's column of group boxes.
class velorinScrollArea : public QScrollArea
{
    Q_OBJECT

public:
    explicit velorinScrollArea(QWidget *parent = nullptr);
    ~velorinScrollArea() override;
};
