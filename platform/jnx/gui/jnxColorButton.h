#pragma once

#include <QColor>
#include <QPushButton>

class jnxColorButtonPrivate;

// A button showing a colour as a swatch. A click opens a colour dialog;
// picking a colour other than the shown one shows it and emits colorChanged().
// setColor() shows a colour without emitting.
class jnxColorButton : public QPushButton
{
    Q_OBJECT

public:
    explicit jnxColorButton(QWidget *parent = nullptr);
    ~jnxColorButton() override;

    QColor color() const;
    void setColor(const QColor &color);

signals:
    void colorChanged(const QColor &color);

protected slots:
    void onClicked();

private:
    jnxColorButtonPrivate *d;
};
