/*
 * Implements the helpers that the node classes share: port attachment, level-filtered logging,
 * input checks, memory reservation and port labels. The functions keep no state of their own;
 * fits() and reserve() differ only in how they describe the object to be built and meet in
 * reserveWithin(), which applies the size bound before it asks the memory budget.
 */
#include "velorinComposerNodeCommon.h"

#include "velorinStructuredGrid.h"

#include <jnxComposerMemoryBudget.h>
#include <jnxComposerNode.h>
#include <jnxComposerTransmitter.h>
#include <jnxLogger.h>

#include <QStringList>

void velorinComposerNodeCommon::attach(jnxComposerNode *node, std::initializer_list<jnxComposerTransmitter *> receivers,
                                       std::initializer_list<jnxComposerTransmitter *> byReference,
                                       std::initializer_list<jnxComposerTransmitter *> emitters)
{
    for (jnxComposerTransmitter *receiver : receivers)
        node->appendReceiver(receiver);
    // Changes the transmission mode only, so a receiver listed here must also be in receivers to
    // become a port.
    for (jnxComposerTransmitter *receiver : byReference)
        receiver->setDataTransmission(jnxComposerTransmitter::ByReference);
    for (jnxComposerTransmitter *emitter : emitters)
        node->appendEmitter(emitter);
}

void velorinComposerNodeCommon::log(Level level, const char *message)
{
    // With the logger at level 17, a Notice (1) is dropped, while a Warning (17) and an Error
    // (256) are written.
    if (jnxLogger::instance()->level() <= level)
        jnxLogEngine(level).stream() << message;
}

bool velorinComposerNodeCommon::required(const void *value, Level level, const char *message)
{
    if (value)
        return true;
    log(level, message);
    return false;
}

namespace {
// Reserves bytes for holder when they stay within what a node may build;
// otherwise logs that subject(), what is built, would need more.
template <typename Subject>
bool reserveWithin(const void *holder, double bytes, const Subject &subject, const char *what, const char *node)
{
    const double maximumBytes = velorinComposerNodeCommon::maximumBytes;
    // The size stays a double until it has passed the bound, so a huge request cannot overflow
    // qint64. Exactly 268,435,456 bytes still passes, but the budget may refuse it and return
    // false.
    if (bytes <= maximumBytes)
        return jnxComposerMemoryBudget::reserve(holder, qint64(bytes), QLatin1String(what), QLatin1String(node));
    constexpr double megabyte = 1024.0 * 1024.0;
    // A request of 300,000,000 bytes is reported as 286.1 MB against 256 MB.
    jnxLog(velorinComposerNodeCommon::Error,
           QStringLiteral("The %1 would need %2 bytes (%3 MB), more than the %4 bytes (%5 MB) a node may build, "
                          "in %6 node.")
               .arg(subject(), QString::number(bytes, 'f', 0), QString::number(bytes / megabyte, 'f', 1),
                    QString::number(maximumBytes, 'f', 0), QString::number(maximumBytes / megabyte, 'f', 0),
                    QLatin1String(node)));
    return false;
}
} // namespace

bool velorinComposerNodeCommon::fits(const void *holder, const velorinStructuredGrid &grid, double bytes,
                                     const char *what, const char *node)
{
    // A callable, so the text is built only on refusal; a 100 by 50 grid reads "100 x 50 points".
    const auto subject = [&grid, what] {
        QStringList size;
        for (int d = 0; d < grid.numberOfDimensions(); ++d)
            size << QString::number(grid.numberOfPoints(d));
        return QStringLiteral("%1 of a grid of %2 points").arg(QLatin1String(what), size.join(QLatin1String(" x ")));
    };
    return reserveWithin(holder, bytes, subject, what, node);
}

bool velorinComposerNodeCommon::reserve(const void *holder, double bytes, const char *what, const char *node)
{
    return reserveWithin(holder, bytes, [what] { return QString::fromLatin1(what); }, what, node);
}

QString velorinComposerNodeCommon::label(int port, std::initializer_list<const char *> literals, const QString &fallback)
{
    // With two literals, ports 0 and 1 have labels, while -1 and 2 get the fallback.
    if (port < 0 || port >= int(literals.size()))
        return fallback;
    return QString::fromUtf8(literals.begin()[port]);
}
