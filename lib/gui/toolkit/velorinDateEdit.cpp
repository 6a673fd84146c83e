#include "velorinDateEdit.h"

#include <QCalendarWidget>

velorinDateEdit::velorinDateEdit(const QDate &date, QWidget *parent) : QDateEdit(date, parent)
{
    setUp();
}

velorinDateEdit::velorinDateEdit(QWidget *parent) : QDateEdit(parent)
{
    setUp();
}

velorinDateEdit::~velorinDateEdit() = default;

void velorinDateEdit::setUp()
{
    setCalendarPopup(true);
    auto *calendar = new QCalendarWidget;
    calendar->setGridVisible(true);
    setCalendarWidget(calendar);
    setFocusPolicy(Qt::NoFocus);
}
