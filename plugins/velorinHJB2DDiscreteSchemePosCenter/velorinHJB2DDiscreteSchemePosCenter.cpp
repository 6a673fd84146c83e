/*
 * Writes the five-entry matrix rows of the interior points of an emission by spot grid. update()
 * hands over to the base class's assemble(), while pointMargin() and writeRows() supply what is
 * particular to this scheme. The coefficients arrive as a stencil and are stored in the column
 * order that writeRows() fixes.
 */
#include "velorinHJB2DDiscreteSchemePosCenter.h"

#include <velorinProcessPlugin.h>

velorinHJB2DDiscreteSchemePosCenterPrivate::velorinHJB2DDiscreteSchemePosCenterPrivate(
    velorinHJB2DDiscreteSchemePosCenter *q)
    : velorinHJB2DDiscreteSchemePrivate(q)
{
}

velorinHJB2DDiscreteSchemePosCenterPrivate::velorinHJB2DDiscreteSchemePosCenterPrivate(
    const velorinHJB2DDiscreteSchemePosCenterPrivate &other)
    : velorinHJB2DDiscreteSchemePrivate(other)
{
}

velorinHJB2DDiscreteSchemePosCenterPrivate::~velorinHJB2DDiscreteSchemePosCenterPrivate() = default;

velorinHJB2DDiscreteSchemePosCenter::velorinHJB2DDiscreteSchemePosCenter()
    : velorinHJB2DDiscreteScheme(*new velorinHJB2DDiscreteSchemePosCenterPrivate(this), nullptr)
{
}

velorinHJB2DDiscreteSchemePosCenter::velorinHJB2DDiscreteSchemePosCenter(
    const velorinHJB2DDiscreteSchemePosCenter &other)
    : velorinHJB2DDiscreteScheme(*new velorinHJB2DDiscreteSchemePosCenterPrivate(*other.d_func()), other)
{
}

velorinHJB2DDiscreteSchemePosCenter::~velorinHJB2DDiscreteSchemePosCenter() = default;

velorinHJB2DDiscreteSchemePosCenter &velorinHJB2DDiscreteSchemePosCenter::operator=(
    const velorinHJB2DDiscreteSchemePosCenter &other)
{
    // The scheme adds no fields of its own, so the base assignment is enough.
    velorinHJB2DDiscreteScheme::operator=(other);
    return *this;
}

QString velorinHJB2DDiscreteSchemePosCenter::identifier() const
{
    return QStringLiteral("velorinHJB2DDiscreteSchemePosCenter");
}

bool velorinHJB2DDiscreteSchemePosCenter::registered()
{
    return velorinRegisterProcess(QStringLiteral("velorinHJB2DDiscreteSchemePosCenter"),
                                  createVelorinHJBDiscreteSchemePosCenter,
                                  QStringLiteral("velorinHJBAbstractDiscreteScheme"));
}

int velorinHJB2DDiscreteSchemePosCenter::update()
{
    return assemble();
}

// The four neighbours of an interior point lie inside the grid.
int velorinHJB2DDiscreteSchemePosCenter::pointMargin() const
{
    return 1;
}

// Offsets are relative to the point's own index, with emission running fastest. With nx = 10, the
// point of index 34 gets the columns 34, 33, 35, 24 and 44.
void velorinHJB2DDiscreteSchemePosCenter::writeRows(Point p)
{
    // The diagonal, then west, east, south and north.
    const int offsets[5] = {0, -1, 1, -p.nx, p.nx};
    // The forward difference needs no special case here, since the margin of 1 keeps the upper
    // emission end out.
    forEachStencilRow(
        p, [this](const Point &q, double value) { return forwardDerivative(q, value); }, offsets,
        [this](const Point &q, const velorinHJB2DStencil &c, double *values) {
            // This order must match offsets, or a coefficient lands in another neighbour's column.
            values[0] = c.diagonal;
            values[1] = c.west;
            values[2] = c.east;
            values[3] = c.south;
            values[4] = c.north;
            // Every neighbour is in the row, so no constant part remains; assigning also clears an
            // earlier value.
            rhsAt(q) = 0.0;
        });
}

jnxAbstractProcess *createVelorinHJBDiscreteSchemePosCenter()
{
    return new velorinHJB2DDiscreteSchemePosCenter;
}
