#include "velorinHJB2DDiscreteSchemePosBoundaryNeumann.h"

#include <velorinProcessPlugin.h>
#include <velorinStructuredGridBoundary.h>

velorinHJB2DDiscreteSchemePosBoundaryNeumannPrivate::velorinHJB2DDiscreteSchemePosBoundaryNeumannPrivate(
    velorinHJB2DDiscreteSchemePosBoundaryNeumann *q)
    : velorinHJB2DDiscreteSchemePrivate(q)
{
}

velorinHJB2DDiscreteSchemePosBoundaryNeumannPrivate::velorinHJB2DDiscreteSchemePosBoundaryNeumannPrivate(
    const velorinHJB2DDiscreteSchemePosBoundaryNeumannPrivate &other)
    : velorinHJB2DDiscreteSchemePrivate(other)
{
}

velorinHJB2DDiscreteSchemePosBoundaryNeumannPrivate::~velorinHJB2DDiscreteSchemePosBoundaryNeumannPrivate() = default;

velorinHJB2DDiscreteSchemePosBoundaryNeumann::velorinHJB2DDiscreteSchemePosBoundaryNeumann()
    : velorinHJB2DDiscreteScheme(*new velorinHJB2DDiscreteSchemePosBoundaryNeumannPrivate(this), nullptr)
{
}

velorinHJB2DDiscreteSchemePosBoundaryNeumann::velorinHJB2DDiscreteSchemePosBoundaryNeumann(
    const velorinHJB2DDiscreteSchemePosBoundaryNeumann &other)
    : velorinHJB2DDiscreteScheme(*new velorinHJB2DDiscreteSchemePosBoundaryNeumannPrivate(*other.d_func()), other)
{
}

velorinHJB2DDiscreteSchemePosBoundaryNeumann::~velorinHJB2DDiscreteSchemePosBoundaryNeumann() = default;

velorinHJB2DDiscreteSchemePosBoundaryNeumann &velorinHJB2DDiscreteSchemePosBoundaryNeumann::operator=(
    const velorinHJB2DDiscreteSchemePosBoundaryNeumann &other)
{
    velorinHJB2DDiscreteScheme::operator=(other);
    return *this;
}

QString velorinHJB2DDiscreteSchemePosBoundaryNeumann::identifier() const
{
    return QStringLiteral("velorinHJB2DDiscreteSchemePosBoundaryNeumann");
}

void velorinHJB2DDiscreteSchemePosBoundaryNeumann::setBoundaryConditions(const velorinStructuredGridBoundary *boundary)
{
    d_func()->boundary = boundary;
}

bool velorinHJB2DDiscreteSchemePosBoundaryNeumann::registered()
{
    return velorinRegisterProcess(QStringLiteral("velorinHJB2DDiscreteSchemePosBoundaryNeumann"),
                                  createVelorinHJB2DDiscreteSchemePosBoundaryNeumann,
                                  QStringLiteral("velorinHJBAbstractDiscreteScheme"));
}

int velorinHJB2DDiscreteSchemePosBoundaryNeumann::update()
{
    return assemble();
}

// Any point of the grid: the ghost points replace the missing neighbours.
int velorinHJB2DDiscreteSchemePosBoundaryNeumann::pointMargin() const
{
    return 0;
}

QString velorinHJB2DDiscreteSchemePosBoundaryNeumann::missingInput() const
{
    return d_func()->boundary ? QString() : QStringLiteral("no boundary conditions");
}

void velorinHJB2DDiscreteSchemePosBoundaryNeumann::writeRows(Point p)
{
    // At the upper emission end, the derivative of the exponential value
    // exp(gamma tau e): gamma tau V.
    const double rate = exponentialRate();
    forEachPoint(
        p,
        [this, rate](const Point &q, double value) {
            return q.i == q.nx - 1 ? rate * value : forwardDerivative(q, value);
        },
        [this](const Point &q, const velorinHJB2DStencil &c) { writeRow(q, c); });
}

void velorinHJB2DDiscreteSchemePosBoundaryNeumann::writeRow(const Point &p, const velorinHJB2DStencil &c)
{
    JNX_D(velorinHJB2DDiscreteSchemePosBoundaryNeumann);
    const velorinStructuredGridBoundary *boundary = d->boundary;
    // The row's entries in the order they are written: the diagonal, then
    // the emission axis, then the spot axis.
    int columns[5] = {p.index};
    double values[5] = {c.diagonal};
    int count = 1;
    const auto entry = [&](int column, double value) {
        columns[count] = column;
        values[count] = value;
        ++count;
    };

    double g = 0.0;
    if (p.i == 0) {
        g -= 2.0 * c.west * p.dx * boundary->minimum(0);
        entry(p.index + 1, c.east + c.west);
    } else if (p.i == p.nx - 1) {
        g += 2.0 * c.east * p.dx * boundary->maximum(0);
        entry(p.index - 1, c.east + c.west);
    } else {
        entry(p.index - 1, c.west);
        entry(p.index + 1, c.east);
    }

    if (p.j == 0) {
        g -= 2.0 * c.south * p.dy * boundary->minimum(1);
        entry(p.index + p.nx, c.south + c.north);
    } else if (p.j == p.ny - 1) {
        g += 2.0 * c.north * p.dy * boundary->maximum(1);
        entry(p.index - p.nx, c.south + c.north);
    } else {
        entry(p.index - p.nx, c.south);
        entry(p.index + p.nx, c.north);
    }

    writeMatrixRow(p, count, columns, values);
    rhsAt(p) += g;
}

jnxAbstractProcess *createVelorinHJB2DDiscreteSchemePosBoundaryNeumann()
{
    return new velorinHJB2DDiscreteSchemePosBoundaryNeumann;
}
