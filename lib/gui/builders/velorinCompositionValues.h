#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class velorinCompositionRecord;

// Text forms of the values that builders write into data nodes, and the
// column of data nodes most builders start with.
class velorinCompositionValues
{
public:
    // One data node of a column: title, node kind, value text. A row marked
    // leftColumn stands at x 0 whatever the column's x.
    struct Row
    {
        QString title;
        QString kind;
        QString value;
        bool leftColumn = false;
    };

    // A real as printf's %g: six significant digits; NaN (an empty field)
    // as an empty text.
    static QString real(double value);
    static QString integer(int value);
    // Each name inside double quotation marks and followed by one blank; a
    // quotation mark or backslash inside a name is escaped by a backslash.
    static QString quotedTitles(const QStringList &names);
    // The first n colours of the fixed panel, blank-separated.
    static QString colors(int n);

    // Adds the rows in the root scope, one under the other: y grows by 50
    // before each row.
    static void addColumn(velorinCompositionRecord &record, unsigned int &id, int x, int &y,
                          const QList<Row> &rows);
};
