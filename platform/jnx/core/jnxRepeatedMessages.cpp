/*
 * Limits how many messages of one kind reach the log: write() asks take() whether to build and log
 * one, and finish() adds a closing line for each kind that ran over, then starts counting anew.
 */
#include "jnxRepeatedMessages.h"

#include "jnxLogger.h"
#include "jnxQuote.h"

#include <QHash>
#include <QStringList>

class jnxRepeatedMessagesPrivate
{
public:
    int level = 0;
    // Messages met per kind, and the kinds in the order first met.
    QHash<QString, qint64> counts;
    QStringList kinds;
};

jnxRepeatedMessages::jnxRepeatedMessages(int level) : d(new jnxRepeatedMessagesPrivate)
{
    d->level = level;
}

jnxRepeatedMessages::~jnxRepeatedMessages()
{
    finish();
    delete d;
}

bool jnxRepeatedMessages::take(const QString &kind)
{
    // A message the level leaves out is not counted either.
    if (jnxLogger::instance()->level() > d->level)
        return false;
    qint64 &count = d->counts[kind];
    if (count == 0)
        d->kinds << kind;
    return ++count <= shownPerKind;
}

void jnxRepeatedMessages::writeNow(const QString &message)
{
    jnxLog(d->level, message);
}

void jnxRepeatedMessages::finish()
{
    for (const QString &kind : qAsConst(d->kinds)) {
        // Ten messages taken leave 7 to report.
        const qint64 more = d->counts.value(kind) - shownPerKind;
        if (more > 0)
            jnxLog(d->level, jnxMoreItems(more, kind));
    }
    d->counts.clear();
    d->kinds.clear();
}
