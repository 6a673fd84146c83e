#pragma once

#include <QWidget>

// An empty widget that takes the free length of a bar or layout.
class jnxSpacer : public QWidget
{
    Q_OBJECT

public:
    jnxSpacer(QWidget *parent = nullptr, int width = 0, int height = 0);
    ~jnxSpacer() override;
};
