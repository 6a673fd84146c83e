#pragma once

// An independent fit of the day/night split on the clock hours of an
// exchange file: the file is read here cell by cell, and each period's O-U
// model fitted in closed form on the transitions of its own clock hours.

#include "velorinOUFit.h"

#include <QDate>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cmath>
#include <vector>

// A price of the file and the hour of the day of its column.
struct ClockPrice
{
    double price;
    int day;  // from the first line in time
    int hour; // 0 for Hour 1
};

// The prices of the file from startDate to endDate, oldest first, read here
// cell by cell: columns in header order (the order of time within a day),
// lines from the last (the oldest day) to the first. Empty cells and zeros
// hold no price.
inline std::vector<ClockPrice> clockPrices(const QString &path, const QDate &startDate, const QDate &endDate)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList lines = QString::fromLatin1(file.readAll()).split(QLatin1Char(0x0a), Qt::SkipEmptyParts);
    const QStringList header = lines.value(1).split(',');
    std::vector<ClockPrice> prices;
    for (int l = lines.size() - 1; l >= 2; --l) {
        const QStringList fields = lines.at(l).split(',');
        const QDate date = QDate::fromString(fields.first(), "dd/MM/yyyy");
        if (date < startDate || date > endDate)
            continue;
        for (int f = 1; f < header.size() && f < fields.size(); ++f) {
            const QString name = header.at(f).trimmed();
            const int hour = QString(name).remove("Hour ").remove('A').remove('B').toInt() - 1;
            bool ok = false;
            const double price = fields.at(f).toDouble(&ok);
            if (ok && price != 0.0)
                prices.push_back({price, int(startDate.daysTo(date)), hour});
        }
    }
    return prices;
}

// The split of the market tab: day from 12:00, night from 0:00, each period
// holding the transitions whose older price lies in it.
inline bool isDayHour(int hour)
{
    return hour >= 12;
}

// The fit of one period on the clock hours: the transitions between prices
// of consecutive clock hours (one hour apart, or the hour the clock repeats)
// whose older price lies in the period; log prices on the scale of the
// oldest price of the period's hours and their ends (0:00 and 12:00 belong
// to both periods), as the tab's "S0" scale takes it.
inline OUFit clockFit(const std::vector<ClockPrice> &prices, bool day, double &scale)
{
    scale = 0.0;
    for (const ClockPrice &p : prices) {
        if (isDayHour(p.hour) == day || p.hour == 0 || p.hour == 12) {
            scale = p.price;
            break;
        }
    }
    std::vector<double> x, y;
    for (std::size_t t = 1; t < prices.size(); ++t) {
        const ClockPrice &older = prices[t - 1], &newer = prices[t];
        const int step = (newer.day * 24 + newer.hour) - (older.day * 24 + older.hour);
        if ((step == 0 || step == 1) && isDayHour(older.hour) == day) {
            x.push_back(std::log(older.price / scale));
            y.push_back(std::log(newer.price / scale));
        }
    }
    return ouFit(x, y);
}
