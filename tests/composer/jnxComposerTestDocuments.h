#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Builders of composition document text in the exact dialect, for tests.
QString docLeaf(unsigned id, const QString &title, const QString &type, const QStringList &values = {},
                const QString &x = "0", const QString &y = "0");
QString docEdge(unsigned source, int sourcePort, unsigned destination, int destinationPort,
                const QString &sourceType = "output", const QString &destinationType = "input");
// A "while" node with id; its Body block is id - 2, Conditional id - 1,
// header id + 1, footer id + 2. Labels ending in "*" are proxies.
QString docWhile(unsigned id, const QString &title, const QStringList &condition, const QStringList &bodyIn,
                 const QStringList &bodyOut, const QString &conditionContent, const QString &bodyContent,
                 int w = 1600, int h = 600, const QString &x = "0", const QString &y = "0");
QString docWrap(const QString &content);
// loops while loops in series, each passing its variable through (or, for the
// last when lastFedAnArray, feeding it an array); loop k's entry is loop
// k - 1's exit, the first one's a real.
QString chain(int loops, bool lastFedAnArray = false);
// A while loop, body id 3, that counts three passes in variable 0 over
// variables more loop variables and rotates them on each pass (variable k
// takes variable k + 1, the last the first): the first enters with 1, the
// others with 0, so the 1 ends in the third from last.
QString rotatingLoop(int variables);
// Writes bytes as the whole of file fileName; false when it cannot.
bool writeFile(const QString &fileName, const QByteArray &bytes);
