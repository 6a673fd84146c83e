/*
 * Turns date and hour texts into a window counted in hours, plus a factor from hours to the chosen
 * unit. Each setter parses its text, stores the result and calls update(), which derives all
 * values again from the stored fields, so the setters may come in any order. The derived values
 * describe the window only once both dates have been set.
 */
#include "velorinReferencePeriod.h"

#include "velorinWallClock.h"

class velorinReferencePeriodPrivate : public jnxAbstractDataPrivate
{
public:
    enum Unit { Hour = 0, Day = 1, Week = 2, Month = 3, Year = 4 };

    explicit velorinReferencePeriodPrivate(velorinReferencePeriod *q = nullptr) : jnxAbstractDataPrivate(q) {}
    velorinReferencePeriodPrivate(const velorinReferencePeriodPrivate &other) = default;

    QDate startDate;
    QTime startHour;
    QDate endDate;
    QTime endHour;
    // A new object counts in hours, although setUnitOfTime() turns a text it does not know, an
    // empty one included, into Year.
    int unitOfTime = Hour;
    double timeMinimum = 0.0;
    double timeMaximum = 0.0;
    double duration = 0.0;
    double scaleHour = 1.0;
};

namespace {

// Hours since the epoch of a wall-clock date and hour, through an unsigned
// 32-bit seconds count: an invalid date, a time before the epoch or past the
// 32-bit range counts as 4294967295 seconds.
double hoursSinceEpoch(const QDate &date, const QTime &hour)
{
    const quint32 invalid = 0xFFFFFFFFu;
    // A missing or unreadable hour counts as midnight and does not invalidate the date.
    const QDateTime dateTime = velorinWallClock::dateTime(date, hour.isValid() ? hour : QTime(0, 0));
    quint32 seconds = invalid;
    if (dateTime.isValid()) {
        const qint64 count = dateTime.toMSecsSinceEpoch() / 1000;
        // The unsigned cast turns a negative count into a huge one, so this single test rejects
        // times before the epoch as well as those past the range. 1970-01-02 00:00 gives 86400
        // seconds and so 24.0 hours; an invalid date gives about 1193046.47 hours.
        if (quint64(count) < quint64(invalid))
            seconds = quint32(count);
    }
    return double(seconds) / 3600.0;
}

} // namespace

// update() is not called here: the times stay 0.0 until the first setter runs.
velorinReferencePeriod::velorinReferencePeriod()
    : jnxAbstractData(*new velorinReferencePeriodPrivate(this), nullptr)
{
}

velorinReferencePeriod::velorinReferencePeriod(const velorinReferencePeriod &other)
    : jnxAbstractData(*new velorinReferencePeriodPrivate(*other.d_func()), other)
{
}

velorinReferencePeriod::~velorinReferencePeriod() = default;

velorinReferencePeriod &velorinReferencePeriod::operator=(const velorinReferencePeriod &other)
{
    if (this == &other)
        return *this;
    jnxAbstractData::operator=(other);
    JNX_D(velorinReferencePeriod);
    const velorinReferencePeriodPrivate *o = other.d_func();
    // The derived values are copied along with the inputs they came from, so no update() is needed
    // afterwards.
    d->startDate = o->startDate;
    d->startHour = o->startHour;
    d->endDate = o->endDate;
    d->endHour = o->endHour;
    d->unitOfTime = o->unitOfTime;
    d->timeMinimum = o->timeMinimum;
    d->timeMaximum = o->timeMaximum;
    d->duration = o->duration;
    d->scaleHour = o->scaleHour;
    return *this;
}

bool velorinReferencePeriod::operator==(const velorinReferencePeriod &other) const
{
    return this == &other;
}

void velorinReferencePeriod::setStartDate(const QString &date)
{
    d_func()->startDate = velorinWallClock::date(date);
    update();
}

void velorinReferencePeriod::setStartHour(const QString &hour)
{
    d_func()->startHour = velorinWallClock::hour(hour);
    update();
}

void velorinReferencePeriod::setEndDate(const QString &date)
{
    d_func()->endDate = velorinWallClock::date(date);
    update();
}

void velorinReferencePeriod::setEndHour(const QString &hour)
{
    d_func()->endHour = velorinWallClock::hour(hour);
    update();
}

void velorinReferencePeriod::setUnitOfTime(const QString &unit)
{
    JNX_D(velorinReferencePeriod);
    if (unit == "Hour")
        d->unitOfTime = velorinReferencePeriodPrivate::Hour;
    else if (unit == "Day")
        d->unitOfTime = velorinReferencePeriodPrivate::Day;
    else if (unit == "Week")
        d->unitOfTime = velorinReferencePeriodPrivate::Week;
    else if (unit == "Month")
        d->unitOfTime = velorinReferencePeriodPrivate::Month;
    else
        d->unitOfTime = velorinReferencePeriodPrivate::Year;
    update();
}

// These getters return references into the record, so a kept reference shows the new value after
// the next setter call.
const double &velorinReferencePeriod::timeMinimum() const { return d_func()->timeMinimum; }
const double &velorinReferencePeriod::timeMaximum() const { return d_func()->timeMaximum; }
const double &velorinReferencePeriod::duration() const { return d_func()->duration; }
const double &velorinReferencePeriod::scaleHour() const { return d_func()->scaleHour; }

QString velorinReferencePeriod::identifier() const
{
    return "velorinReferencePeriod";
}

void velorinReferencePeriod::update()
{
    JNX_D(velorinReferencePeriod);
    // Hours times scaleHour gives units: 48 hours are 2 days, and 730 hours, a twelfth of 8760,
    // are one month.
    switch (d->unitOfTime) {
    case velorinReferencePeriodPrivate::Day:
        d->scaleHour = 1.0 / 24.0;
        break;
    case velorinReferencePeriodPrivate::Week:
        d->scaleHour = 52.177457 / 8760.0; // weeks in a year of 8760 hours
        break;
    case velorinReferencePeriodPrivate::Month:
        d->scaleHour = 1.0 / 730.0;
        break;
    case velorinReferencePeriodPrivate::Year:
        d->scaleHour = 1.0 / 8760.0;
        break;
    // Hour has no case of its own and ends here with a factor of 1.
    default:
        d->scaleHour = 1.0;
        break;
    }
    d->timeMinimum = hoursSinceEpoch(d->startDate, d->startHour);
    d->timeMaximum = hoursSinceEpoch(d->endDate, d->endHour);
    // Not clamped: an end before the start gives a negative duration. With both dates unset the
    // two invalid counts cancel to 0, and with only the start set to 2000-01-01 00:00 (262968
    // hours) the result is about 930078.47.
    d->duration = d->timeMaximum - d->timeMinimum;
}

jnxAbstractData *createVelorinReferencePeriod()
{
    return new velorinReferencePeriod;
}
