#pragma once

// Writes an exchange file in the layout the market tab reads: a title line,
// the header "Delivery day,Hour 1,...,Hour 24" (with "Hour 3A" and "Hour 3B"
// in place of "Hour 3" when halves is set), then one line per day from last
// back to first, newest first. cell(date, c) gives the text of price column
// c of the day (0 for Hour 1; with halves 2 is Hour 3A and 3 Hour 3B), empty
// for an empty cell.

#include <QDate>
#include <QFile>
#include <QString>
#include <QTextStream>

#include <functional>

inline bool writeExchangeFile(const QString &path, const QDate &first, const QDate &last, bool halves,
                              const std::function<QString(const QDate &, int)> &cell)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate))
        return false;
    QTextStream out(&file);
    out << "Hourly prices\nDelivery day";
    for (int h = 1; h <= 24; ++h) {
        if (halves && h == 3)
            out << ",Hour 3A,Hour 3B";
        else
            out << ",Hour " << h;
    }
    out << '\n';
    const int columns = halves ? 25 : 24;
    for (QDate date = last; date >= first; date = date.addDays(-1)) {
        out << date.toString(QStringLiteral("dd/MM/yyyy"));
        for (int c = 0; c < columns; ++c)
            out << ',' << cell(date, c);
        out << '\n';
    }
    out.flush();
    return out.status() == QTextStream::Ok;
}
