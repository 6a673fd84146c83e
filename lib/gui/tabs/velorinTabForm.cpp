#include "velorinTabForm.h"

#include "velorinFieldAudit.h"
#include "velorinGroupBox.h"

#include <jnxFile.h>
#include <jnxQuote.h>
#include <jnxWriteTarget.h>
#include <velorinShownPath.h>
#include <velorinWallClock.h>

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimeEdit>
#include <QTimer>
#include <QWindow>

#include <algorithm>

namespace velorinTabForm {

namespace {

// The field property that holds the least count it takes.
const char *const leastCountProperty = "velorinLeastCount";

// The least count the field takes, minimum at least.
long long leastCount(const QLineEdit *field, long long minimum)
{
    const QVariant least = field->property(leastCountProperty);
    return least.isValid() ? std::max(minimum, least.toLongLong()) : minimum;
}

// The text as a number in *value; false for text that is none. Beyond the
// range of a double the reading fails yet gives an infinity: a number.
bool read(const QLineEdit *field, double *value)
{
    bool ok = false;
    *value = field->text().toDouble(&ok);
    return ok || std::isinf(*value);
}

// The number a count's text writes, read exactly (a double holds no whole
// number beyond 2^53 exactly): its whole part in *whole and whether it has a
// fractional part in *fraction. False for text that is no plain decimal
// number ("inf", "nan") or whose whole part lies beyond a long long.
bool readCount(const QString &text, long long *whole, bool *fraction)
{
    static const QRegularExpression decimal(
        QStringLiteral("^\\s*([+-]?)(\\d*)(?:\\.(\\d*))?(?:[eE]([+-]?\\d+))?\\s*$"));
    static const QRegularExpression nonZero(QStringLiteral("[1-9]"));
    const QRegularExpressionMatch match = decimal.match(text);
    if (!match.hasMatch() || match.capturedLength(2) + match.capturedLength(3) == 0)
        return false;
    QString digits = match.captured(2) + match.captured(3);
    const int leadingZeros = digits.indexOf(nonZero);
    *whole = 0;
    *fraction = false;
    if (leadingZeros < 0)
        return true; // zero, whatever its exponent
    digits.remove(0, leadingZeros);
    // The exponent, bounded far beyond what matters here.
    bool exponentRead = false;
    long long exponent = match.captured(4).isEmpty() ? 0 : match.captured(4).toLongLong(&exponentRead);
    if (!match.captured(4).isEmpty() && !exponentRead)
        exponent = match.captured(4).startsWith(QLatin1Char('-')) ? -(1LL << 40) : (1LL << 40);
    exponent = qBound(-(1LL << 40), exponent, 1LL << 40);
    // Digits before the point, the first of them not 0.
    const long long wholeDigits = digits.size() + exponent - match.capturedLength(3);
    if (wholeDigits > 19)
        return false; // at least 10^19
    if (wholeDigits <= 0) {
        *fraction = true;
        return true;
    }
    QString wholeText = digits.left(int(wholeDigits));
    wholeText.append(QString(int(wholeDigits) - wholeText.size(), QLatin1Char('0')));
    *fraction = digits.mid(int(wholeDigits)).contains(nonZero);
    const unsigned long long magnitude = wholeText.toULongLong();
    const unsigned long long largest = static_cast<unsigned long long>(std::numeric_limits<long long>::max());
    if (match.captured(1) == QLatin1String("-")) {
        if (magnitude > largest + 1)
            return false;
        *whole = magnitude == largest + 1 ? std::numeric_limits<long long>::min() : -static_cast<long long>(magnitude);
    } else {
        if (magnitude > largest)
            return false;
        *whole = static_cast<long long>(magnitude);
    }
    return true;
}

// The digits of a whole number written in groups of three with one
// separator between them ("1,000", "1.000", "1 000", "1'000"); a null text
// for any other text.
QString groupedDigits(const QString &text)
{
    static const QRegularExpression grouped(
        QStringLiteral("^[+-]?\\d{1,3}([,.' \\x{00a0}\\x{202f}])\\d{3}(\\1\\d{3})*$"));
    if (!grouped.match(text).hasMatch())
        return QString();
    QString digits = text;
    digits.remove(QRegularExpression(QStringLiteral("[^+\\-\\d]")));
    return digits;
}

// The window the user works in: the active one or, when none is active
// (no window manager), the only window shown; null when there is no such.
// A progress dialog is not: it goes as the message about its work comes.
QWidget *workingWindow()
{
    QWidget *active = QApplication::activeWindow();
    if (active && !qobject_cast<QProgressDialog *>(active))
        return active;
    // Through the native windows: the application's widgets, which
    // topLevelWidgets() goes through, are many.
    QWidget *shown = nullptr;
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        QWidget *widget = window->isVisible() && window->handle() ? QWidget::find(window->winId()) : nullptr;
        if (!widget || !widget->isVisible() || widget->windowType() != Qt::Window)
            continue;
        if (shown)
            return nullptr;
        shown = widget;
    }
    return shown;
}

// Runs steps once the box watched has been painted, each on a later turn of
// the event loop of its own (the pending events handled first), the box
// still up; run() does those left.
class afterFirstPaint : public QObject
{
public:
    afterFirstPaint(QMessageBox *box, const QList<std::function<void()>> &steps) : box(box), steps(steps)
    {
        if (!steps.isEmpty())
            box->installEventFilter(this);
    }

    void run()
    {
        while (done < steps.size())
            steps.at(done++)();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == box && event->type() == QEvent::Paint) {
            box->removeEventFilter(this);
            next();
        }
        return false;
    }

private:
    void next()
    {
        if (done == steps.size())
            return;
        QTimer::singleShot(0, this, [this] {
            QTimer::singleShot(0, this, [this] {
                if (done < steps.size())
                    steps.at(done++)();
                next();
            });
        });
    }

    QMessageBox *box;
    const QList<std::function<void()>> steps;
    int done = 0;
};

// A plain-text box over the window the user works in, which centres it;
// the steps of onceShown as afterFirstPaint runs them.
int showMessage(QMessageBox::Icon icon, const QString &text, QMessageBox::StandardButtons buttons,
                QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
                const QList<std::function<void()>> &onceShown = {})
{
    QMessageBox box(icon, QStringLiteral("Velorin"), jnxMessage(text), buttons, workingWindow());
    box.setTextFormat(Qt::PlainText);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    afterFirstPaint after(&box, onceShown);
    const int answer = box.exec();
    after.run();
    return answer;
}

} // namespace

bool critical(const QString &text)
{
    showMessage(QMessageBox::Critical, text, QMessageBox::Ok);
    return false;
}

void warning(const QString &text)
{
    showMessage(QMessageBox::Warning, text, QMessageBox::Ok);
}

void inform(const QString &text, const QList<std::function<void()>> &onceShown)
{
    showMessage(QMessageBox::Information, text, QMessageBox::Ok, QMessageBox::NoButton, onceShown);
}

bool confirm(const QString &text)
{
    return showMessage(QMessageBox::Warning, text, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel)
        == QMessageBox::Ok;
}

bool ask(const QString &text)
{
    return showMessage(QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

bool acceptLinks(const QString &what, const jnxWriteTarget &target)
{
    const QString name = velorinShownPath::quoted(target.name());
    const QString refusal = target.refusal(velorinShownPath::quoted);
    if (!refusal.isEmpty())
        return critical(QStringLiteral("Nothing was written to the %1 %2: %3.").arg(what, name, refusal));
    if (target.links().isEmpty() || target.linksAccepted())
        return true;
    return ask(target.linkQuestion(what, velorinShownPath::quoted));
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

double number(const QLineEdit *field, const QString &box)
{
    velorinFieldAudit::note(field, box, false, 0, 0);
    return field->text().trimmed().isEmpty() ? std::numeric_limits<double>::quiet_NaN() : field->text().toDouble();
}

long long wholeNumber(const QLineEdit *field, long long minimum, long long maximum)
{
    velorinFieldAudit::note(field, QString(), true, minimum, maximum);
    long long whole = 0;
    bool fraction = false;
    if (!readCount(field->text(), &whole, &fraction) || whole < minimum || whole > maximum)
        return 0;
    return whole;
}

QString refusal(const QLineEdit *field, const QString &box, bool whole, long long minimum, long long maximum)
{
    double value = 0.0;
    const bool readable = read(field, &value);
    // "1.000" would read as 1, "1,000" as no number.
    const QString digits = groupedDigits(field->text().trimmed());
    long long count = 0;
    bool fraction = false;
    const bool counted = whole && readable && readCount(field->text(), &count, &fraction);
    if (readable && std::isfinite(value)
        && (!whole || (digits.isNull() && counted && !fraction && count >= minimum && count <= maximum)))
        return QString();
    if (whole && !digits.isNull())
        return QStringLiteral("%1 must hold a whole number; whole numbers take no separators: %2.")
            .arg(fieldName(field, box), digits);
    if (counted && fraction)
        return QStringLiteral("%1 must hold a whole number, not %2.").arg(fieldName(field, box), field->text());
    if (readable && whole)
        return QStringLiteral("%1 holds %2, which is out of range: it must lie between %3 and %4.")
            .arg(fieldName(field, box), field->text())
            .arg(leastCount(field, minimum))
            .arg(maximum);
    if (readable)
        return QStringLiteral("%1 holds %2, which is out of range.").arg(fieldName(field, box), field->text());
    if (whole)
        return QStringLiteral("%1 must hold a number.").arg(fieldName(field, box));
    if (!digits.isNull())
        return QStringLiteral("%1 must hold a number; numbers take no thousands separators: \"%2\", not "
                              "\"%3\".")
            .arg(fieldName(field, box), digits, field->text());
    QString pointed = field->text();
    pointed.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    pointed.toDouble(&ok);
    if (ok)
        return QStringLiteral("%1 must hold a number; numbers take a decimal point: \"%2\", not \"%3\".")
            .arg(fieldName(field, box), pointed, field->text());
    return QStringLiteral("%1 must hold a number.").arg(fieldName(field, box));
}

void setNumber(QLineEdit *field, double value)
{
    field->setText(std::isnan(value) ? QString() : QString::number(value, 'g', 6));
}

QString fieldName(const QWidget *field, const QString &box)
{
    QString label;
    QString title;
    for (QWidget *parent = field->parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto *groupBox = qobject_cast<velorinGroupBox *>(parent)) {
            if (QPushButton *button = groupBox->labelFromWidget(const_cast<QWidget *>(field)))
                label = button->text().trimmed();
            title = groupBox->title();
            break;
        }
    }
    return QStringLiteral("\"%1\" in \"%2\"").arg(label, box.isEmpty() ? title : box);
}

bool acceptNumbers(const QList<QLineEdit *> &fields, const QString &box)
{
    for (const QLineEdit *field : fields) {
        const QString refused = refusal(field, box, false);
        if (!refused.isNull())
            return critical(refused);
    }
    return true;
}

bool acceptCounts(const QList<QLineEdit *> &fields, long long minimum, long long maximum)
{
    for (const QLineEdit *field : fields) {
        const QString refused = refusal(field, QString(), true, minimum, maximum);
        if (!refused.isNull())
            return critical(refused);
    }
    return true;
}

void setLeastCount(QLineEdit *field, long long least)
{
    field->setProperty(leastCountProperty, least);
}

bool acceptPeriod(const QDateEdit *startDate, const QTimeEdit *startHour, const QDateEdit *endDate,
                  const QTimeEdit *endHour)
{
    const QDateTime start = velorinWallClock::dateTime(startDate->date(), startHour->time());
    const QDateTime end = velorinWallClock::dateTime(endDate->date(), endHour->time());
    if (start < end)
        return true;
    const QString form = QStringLiteral("d MMM yyyy hh:mm");
    return critical(QStringLiteral("%1: the period ends %2, not after its start %3. Choose an end after the start.")
                        .arg(fieldName(endDate), QLocale::c().toString(end, form), QLocale::c().toString(start, form)));
}

bool acceptPositive(QLineEdit *field)
{
    if (!acceptNumbers({field}))
        return false;
    if (number(field) > 0.0)
        return true;
    return critical(QStringLiteral("%1 must be greater than 0.").arg(fieldName(field)));
}

} // namespace velorinTabForm
