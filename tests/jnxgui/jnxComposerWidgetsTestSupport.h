#pragma once

#include <QImage>
#include <QString>

class QLineEdit;
class QWidget;

// Replaces the text of a shown line edit as a user does (select all, type)
// and presses Enter.
void typeAndEnter(QLineEdit *field, const QString &text);

// Grabs the widget, saves the picture as <build dir>/tests/<name>.png and
// returns it.
QImage saveScreenshot(QWidget *widget, const QString &name);

// Number of distinct colours of the picture (1 for a blank one).
int colourCount(const QImage &image);
