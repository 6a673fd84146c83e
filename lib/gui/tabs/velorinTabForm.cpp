#include "velorinTabForm.h"

#include "velorinGroupBox.h"

#include <jnxFile.h>

#include <QLineEdit>
#include <QMessageBox>

namespace velorinTabForm {

bool critical(const QString &text)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Velorin"), text, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
    return false;
}

void warning(const QString &text)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Velorin"), text, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

QString helpText(const QString &page)
{
    return jnxReadFile(QStringLiteral(":velorinGui/doc/") + page);
}

velorinGroupBox *groupBox(const QString &title, const QString &helpPage)
{
    auto *box = new velorinGroupBox(title, 2, nullptr);
    if (!helpPage.isEmpty())
        box->setWhatsThis(helpText(helpPage));
    return box;
}

void addRow(velorinGroupBox *box, const QString &label, QWidget *field)
{
    box->addRow(label, field, QString(), 0, 0);
}

double number(const QLineEdit *field)
{
    return field->text().toDouble();
}

void setNumber(QLineEdit *field, double value)
{
    field->setText(QString::number(value, 'g', 6));
}

bool countInRange(const QLineEdit *field, const QString &label, double minimum, double maximum)
{
    const double value = number(field);
    if (std::isfinite(value) && value > minimum - 1.0 && value < maximum + 1.0)
        return true;
    return critical(QStringLiteral("%1 (%2) is out of range").arg(label, field->text()));
}

} // namespace velorinTabForm
