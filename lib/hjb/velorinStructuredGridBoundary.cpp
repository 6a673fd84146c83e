/*
 * Stores a value and a rate for the lower and the upper end of each dimension of a grid.
 * setStructuredGrid() only records which grid is meant; initialize() then reads its dimension
 * count and gives the four lists one zero entry per dimension. The setters and getters address
 * those entries by dimension number, so they need initialize() to have run with a grid set. No
 * boundary condition is evaluated here, the numbers are only kept.
 */
#include "velorinStructuredGridBoundary.h"

#include "velorinStructuredGrid.h"

class velorinStructuredGridBoundaryPrivate : public jnxAbstractDataPrivate
{
public:
    explicit velorinStructuredGridBoundaryPrivate(velorinStructuredGridBoundary *q = nullptr)
        : jnxAbstractDataPrivate(q)
    {
    }
    velorinStructuredGridBoundaryPrivate(const velorinStructuredGridBoundaryPrivate &other) = default;

    // Borrowed and not deleted here. initialize() dereferences it, so the grid has to be alive at
    // that call.
    const velorinStructuredGrid *grid = nullptr;
    jnxContainerVector<double> minimum;
    jnxContainerVector<double> maximum;
    jnxContainerVector<double> minimumRate;
    jnxContainerVector<double> maximumRate;
};

velorinStructuredGridBoundary::velorinStructuredGridBoundary()
    : jnxAbstractData(*new velorinStructuredGridBoundaryPrivate(this), nullptr)
{
}

velorinStructuredGridBoundary::velorinStructuredGridBoundary(const velorinStructuredGridBoundary &other)
    : jnxAbstractData(*new velorinStructuredGridBoundaryPrivate(*other.d_func()), other)
{
}

velorinStructuredGridBoundary::~velorinStructuredGridBoundary() = default;

velorinStructuredGridBoundary &velorinStructuredGridBoundary::operator=(const velorinStructuredGridBoundary &other)
{
    if (this == &other)
        return *this;
    jnxAbstractData::operator=(other);
    JNX_D(velorinStructuredGridBoundary);
    const velorinStructuredGridBoundaryPrivate *o = other.d_func();
    // Both objects then refer to the same grid; the grid itself is not duplicated.
    d->grid = o->grid;
    d->minimum = o->minimum;
    d->maximum = o->maximum;
    d->minimumRate = o->minimumRate;
    d->maximumRate = o->maximumRate;
    return *this;
}

bool velorinStructuredGridBoundary::operator==(const velorinStructuredGridBoundary &other) const
{
    return this == &other;
}

QString velorinStructuredGridBoundary::description() const
{
    return "velorinStructuredGridBoundary";
}

QString velorinStructuredGridBoundary::identifier() const
{
    return "velorinStructuredGridBoundary";
}

// The lists keep their size and numbers here. Call initialize() after a change of grid or of its
// dimension count, since neither is followed automatically.
void velorinStructuredGridBoundary::setStructuredGrid(const velorinStructuredGrid *grid)
{
    d_func()->grid = grid;
}

void velorinStructuredGridBoundary::initialize()
{
    JNX_D(velorinStructuredGridBoundary);
    if (!d->grid)
        return;
    const int n = d->grid->numberOfDimensions();
    // All four lists get the same length, so a dimension number valid in one is valid in each. The
    // fill also covers entries that resize() kept from an earlier call, which makes a repeated
    // initialize() a full reset: values set before it are lost.
    for (jnxContainerVector<double> *values : {&d->minimum, &d->maximum, &d->minimumRate, &d->maximumRate}) {
        values->resize(n);
        values->fill(0.0);
    }
}

void velorinStructuredGridBoundary::setMinimum(int d, const double &value)
{
    d_func()->minimum.replace(d, value);
}

void velorinStructuredGridBoundary::setMaximum(int d, const double &value)
{
    d_func()->maximum.replace(d, value);
}

const double &velorinStructuredGridBoundary::minimum(int d) const
{
    return d_func()->minimum.at(d);
}

const double &velorinStructuredGridBoundary::maximum(int d) const
{
    return d_func()->maximum.at(d);
}

void velorinStructuredGridBoundary::setMinimumRate(int d, const double &rate)
{
    d_func()->minimumRate.replace(d, rate);
}

void velorinStructuredGridBoundary::setMaximumRate(int d, const double &rate)
{
    d_func()->maximumRate.replace(d, rate);
}

const double &velorinStructuredGridBoundary::minimumRate(int d) const
{
    return d_func()->minimumRate.at(d);
}

const double &velorinStructuredGridBoundary::maximumRate(int d) const
{
    return d_func()->maximumRate.at(d);
}

jnxAbstractData *createVelorinStructuredGridBoundary()
{
    return new velorinStructuredGridBoundary;
}
