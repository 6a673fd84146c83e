#pragma once

#include <jnxAbstractData.h>

class velorinReferencePeriodPrivate;

// Time window of a simulation: start and end date and hour, and the unit of
// time of the results. Every setter recomputes the derived values: the start
// and end in hours since 1970-01-01 00:00 (wall-clock times, the same in
// every time zone), the duration in hours and the number of units of time
// per hour.
//
// Dates and hours are texts in velorinWallClock's form ("Sat Jan 1 2000",
// "hh:mm:ss"). Units: "Hour", "Day", "Week", "Month", anything else Year.
class velorinReferencePeriod : public jnxAbstractData
{
    Q_OBJECT
    JNX_CLONEABLE(velorinReferencePeriod)

public:
    velorinReferencePeriod();
    velorinReferencePeriod(const velorinReferencePeriod &other);
    ~velorinReferencePeriod() override;

    velorinReferencePeriod &operator=(const velorinReferencePeriod &other);
    // True only for the same object.
    bool operator==(const velorinReferencePeriod &other) const;

    void setStartDate(const QString &date);
    void setStartHour(const QString &hour);
    void setEndDate(const QString &date);
    void setEndHour(const QString &hour);
    void setUnitOfTime(const QString &unit);

    const double &timeMinimum() const;
    const double &timeMaximum() const;
    const double &duration() const;
    const double &scaleHour() const;

    QString identifier() const override;

public slots:
    void update() override;

private:
    JNX_DECLARE_PRIVATE(velorinReferencePeriod)
};

jnxAbstractData *createVelorinReferencePeriod();
