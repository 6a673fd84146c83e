/*
 * Keeps one colour and paints it as the button's icon, with its name as tool tip. The constructor
 * and an accepted dialog both change the colour through setColor(), but only the dialog's path
 * goes on to emit colorChanged().
 */
#include "jnxColorButton.h"

#include <QColorDialog>
#include <QPixmap>

class jnxColorButtonPrivate
{
public:
    QColor color = Qt::black;
};

jnxColorButton::jnxColorButton(QWidget *parent) : QPushButton(parent), d(new jnxColorButtonPrivate)
{
    setIconSize(QSize(32, 14));
    setFocusPolicy(Qt::NoFocus);
    setColor(d->color);
    connect(this, &QPushButton::clicked, this, &jnxColorButton::onClicked);
}

jnxColorButton::~jnxColorButton()
{
    delete d;
}

QColor jnxColorButton::color() const
{
    return d->color;
}

void jnxColorButton::setColor(const QColor &color)
{
    d->color = color;
    // The swatch is as large as the icon, so the constructor sets the icon size before its first
    // setColor().
    QPixmap swatch(iconSize());
    swatch.fill(color);
    setIcon(QIcon(swatch));
    setToolTip(color.name());
}

void jnxColorButton::onClicked()
{
    QColorDialog dialog(d->color, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QColor picked = dialog.selectedColor();
    if (!picked.isValid() || picked == d->color)
        return;
    setColor(picked);
    emit colorChanged(picked);
}
