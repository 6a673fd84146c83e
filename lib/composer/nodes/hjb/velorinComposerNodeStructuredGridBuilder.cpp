/*
 * Extends a received grid by one dimension of evenly spaced points and emits that same grid. The
 * run reads its inputs, with defaults for the numeric ones, and then checks the point count, the
 * size of the resulting grid and the memory reserve. Only after these does it touch the grid, so a
 * refused input leaves the grid as it came. The reserve is made in the node's name and given back
 * by the destructor.
 */
#include "velorinComposerNodeStructuredGridBuilder.h"

#include "velorinComposerNodeCommon.h"

#include <jnxComposerMemoryBudget.h>
#include <jnxComposerScalar.h>
#include <jnxLogger.h>

class velorinComposerNodeStructuredGridBuilderPrivate
{
public:
    jnxComposerTransmitterReceiver<velorinStructuredGrid> grid;
    jnxComposerTransmitterReceiver<QString> name;
    jnxComposerTransmitterReceiver<double> minimum;
    jnxComposerTransmitterReceiver<double> maximum;
    jnxComposerTransmitterReceiver<long long> numberOfPoints;
    jnxComposerTransmitterEmitter<velorinStructuredGrid> emitter;
};

velorinComposerNodeStructuredGridBuilder::velorinComposerNodeStructuredGridBuilder()
    : d(new velorinComposerNodeStructuredGridBuilderPrivate)
{
    velorinComposerNodeCommon::attach(this, {&d->grid, &d->name, &d->minimum, &d->maximum, &d->numberOfPoints}, {},
                                      {&d->emitter});
}

velorinComposerNodeStructuredGridBuilder::~velorinComposerNodeStructuredGridBuilder()
{
    // Reservations are keyed by the node's address, so this one has to be released while the node
    // still exists.
    jnxComposerMemoryBudget::release(this);
    delete d;
}

bool velorinComposerNodeStructuredGridBuilder::isAbstractProcess() const
{
    return false;
}

QString velorinComposerNodeStructuredGridBuilder::abstractProcessType() const
{
    return QStringLiteral("velorinStructuredGridBuilder");
}

QString velorinComposerNodeStructuredGridBuilder::type() const
{
    return QStringLiteral("velorinStructuredGridBuilder");
}

QString velorinComposerNodeStructuredGridBuilder::titleHint() const
{
    return QStringLiteral("StructuredGridBuilder");
}

QString velorinComposerNodeStructuredGridBuilder::inputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(
        port, {"Structured Grid", "Name", "Minimum Value", "Maximum Value", "Number Of Points"}, QStringLiteral("input"));
}

QString velorinComposerNodeStructuredGridBuilder::outputLabelHint(int port) const
{
    return velorinComposerNodeCommon::label(port, {"Structured Grid"}, QStringLiteral("output"));
}

void velorinComposerNodeStructuredGridBuilder::run()
{
    velorinStructuredGrid *grid = d->grid.data();
    if (!velorinComposerNodeCommon::required(grid, velorinComposerNodeCommon::Error,
                                             "Unable to create velorinStructuredGrid."))
        return;
    const QString *name = d->name.readOnlyData();
    if (!velorinComposerNodeCommon::required(name, velorinComposerNodeCommon::Error,
                                             "name is missing in Structured Grid Builder node."))
        return;
    // With none of the three numbers supplied, the new dimension runs from 0 to 1 with two points,
    // which are its end points.
    const double minimum = velorinComposerNodeCommon::value(d->minimum, 0.0);
    const double maximum = velorinComposerNodeCommon::value(d->maximum, 1.0);
    const long long n = velorinComposerNodeCommon::value(d->numberOfPoints, 2LL);
    // The spacing divides by n - 1. The grid's points, and the index lists
    // and matrices built on them, are bounded as the framework's arrays.
    const QString bound = QString::number(jnxComposerScalar::maximumSize);
    if (n < 2 || n > jnxComposerScalar::maximumSize) {
        jnxLog(velorinComposerNodeCommon::Error,
               QStringLiteral("Number Of Points must be at least 2 and at most %1 in Structured Grid Builder node.")
                   .arg(bound));
        return;
    }
    // Dividing the limit avoids a product that could overflow. With a limit of 10 and n = 4 the
    // quotient is 2, so a grid of 2 points passes (8 in all) and one of 3 is refused (12).
    if (grid->totalNumberOfPoints() > jnxComposerScalar::maximumSize / n) {
        jnxLog(velorinComposerNodeCommon::Error,
               QStringLiteral("The grid would hold more than %1 points in Structured Grid Builder node.").arg(bound));
        return;
    }

    if (!velorinComposerNodeCommon::reserve(this, double(n) * sizeof(double), "coordinates",
                                            "Structured Grid Builder"))
        return;

    // The old count is the index of the new dimension: a grid with dimensions 0 and 1 gets its new
    // one at 2. The count has to grow before the name, points and coordinates are set at that
    // index.
    const int D = grid->numberOfDimensions();
    grid->setNumberOfDimensions(D + 1);
    grid->setDimensionName(D, *name);
    grid->setNumberOfPoints(D, n);
    // A minimum of 0, a maximum of 1 and n = 5 give h = 0.25 and the points 0, 0.25, 0.5, 0.75 and
    // 1. Each point is computed from its index, so rounding does not build up along the dimension.
    const double h = (maximum - minimum) / double(n - 1);
    jnxContainerVector<double> coordinates(n);
    double *x = coordinates.array();
    for (long long i = 0; i < n; ++i)
        x[i] = double(i) * h + minimum;
    grid->setCoordinates(D, coordinates);
    d->emitter.setData(grid);
}
