#pragma once

#include <QString>

#include <cmath>
#include <limits>

class QLineEdit;
class QWidget;
class velorinGroupBox;

// Form helpers shared by the analysis tabs: boxes, rows, number fields and
// the critical message of a failed run check.
namespace velorinTabForm {

// A critical box without parent, titled "Velorin", with one Ok button; false.
bool critical(const QString &text);
// A warning box without parent, titled "Velorin", with one Ok button.
void warning(const QString &text);

// The help page ":velorinGui/doc/<page>".
QString helpText(const QString &page);

// A two-column group box with its help page as What's-This text (none when page is empty).
velorinGroupBox *groupBox(const QString &title, const QString &helpPage);

void addRow(velorinGroupBox *box, const QString &label, QWidget *field);

double number(const QLineEdit *field);
void setNumber(QLineEdit *field, double value);

// The text as a number truncated toward zero; beyond the range of T it saturates, not a number reads 0.
template <typename T>
T integer(const QLineEdit *field)
{
    const double value = number(field);
    if (std::isnan(value))
        return 0;
    if (value >= double(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    if (value <= double(std::numeric_limits<T>::min()))
        return std::numeric_limits<T>::min();
    return T(value);
}

// A count whose text is not finite or lies beyond [minimum, maximum] shows a message and fails.
bool countInRange(const QLineEdit *field, const QString &label, double minimum, double maximum);

template <typename T>
bool countInRange(const QLineEdit *field, const QString &label)
{
    return countInRange(field, label, double(std::numeric_limits<T>::min()), double(std::numeric_limits<T>::max()));
}

} // namespace velorinTabForm
