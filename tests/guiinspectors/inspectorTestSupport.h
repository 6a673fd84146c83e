#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QSpinBox;
class velorinCheckBoxGroup;
class velorinGroupBox;

// Shows the widget as an active window and waits until it is exposed.
bool showActive(QWidget *widget);

// Grabs the widget, saves the picture as <build>/tests/guiinspectors/<name>.png
// and returns it.
QImage saveScreenshot(QWidget *widget, const QString &name);

// True when the picture holds a single colour.
bool isBlank(const QImage &image);

// The group box of the form with that title; null when there is none.
velorinGroupBox *groupBox(QWidget *form, const QString &title);
// The field of the row with that label in the group box of that title; null
// when there is none or it is not a Field.
QWidget *fieldWidget(QWidget *form, const QString &boxTitle, const QString &label);
template <typename Field>
Field *field(QWidget *form, const QString &boxTitle, const QString &label)
{
    return qobject_cast<Field *>(fieldWidget(form, boxTitle, label));
}

// Clicks into the line edit, replaces its text by typing, and presses Return
// when asked to.
void typeText(QLineEdit *edit, const QString &text, bool pressReturn);
// Clicks the up (steps > 0) or down arrow of the spin box |steps| times.
void clickSpinArrow(QSpinBox *spin, int steps);
// Selects the spin box's text and types the value followed by Return.
void typeSpinValue(QSpinBox *spin, int value);
// Clicks the check box of that id.
void clickCheckBox(velorinCheckBoxGroup *group, int id);
// Opens the combo box's list with a click and clicks the item of that index.
void chooseComboItem(QComboBox *combo, int index);
// Clicks the colour button and picks the colour in the dialog it opens.
void pickColor(QAbstractButton *button, const QColor &color);
