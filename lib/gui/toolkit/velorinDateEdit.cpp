/*
 * Both constructors go through setUp(), which installs the calendar and derives the display format
 * from the locale; the wheel changes the date only with focus.
 */
#include "velorinDateEdit.h"

#include <QCalendarWidget>
#include <QLocale>
#include <QRegularExpression>
#include <QWheelEvent>

velorinDateEdit::velorinDateEdit(const QDate &date, QWidget *parent) : QDateEdit(date, parent)
{
    setUp();
}

velorinDateEdit::velorinDateEdit(QWidget *parent) : QDateEdit(parent)
{
    setUp();
}

velorinDateEdit::~velorinDateEdit() = default;

void velorinDateEdit::wheelEvent(QWheelEvent *event)
{
    if (hasFocus())
        QDateEdit::wheelEvent(event);
    else
        event->ignore();
}

void velorinDateEdit::setUp()
{
    setCalendarPopup(true);
    auto *calendar = new QCalendarWidget;
    calendar->setGridVisible(true);
    setCalendarWidget(calendar);
    setFocusPolicy(Qt::NoFocus);
    // The locale's short form, its year in four digits ("01.01.25" would read as any century).
    QString form = locale().dateFormat(QLocale::ShortFormat);
    // Matches one or two y with no further y beside them: "dd.MM.yy" becomes "dd.MM.yyyy", while
    // "d/M/yyyy" stays as it is.
    static const QRegularExpression shortYear(QStringLiteral("(?<!y)y{1,2}(?!y)"));
    form.replace(shortYear, QStringLiteral("yyyy"));
    setDisplayFormat(form);
}
