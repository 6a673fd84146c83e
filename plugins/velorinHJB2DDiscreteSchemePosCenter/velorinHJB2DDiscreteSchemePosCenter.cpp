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

bool velorinHJB2DDiscreteSchemePosCenter::acceptsPoint(qlonglong i, qlonglong j, qlonglong nx, qlonglong ny) const
{
    return i >= 1 && i <= nx - 2 && j >= 1 && j <= ny - 2;
}

void velorinHJB2DDiscreteSchemePosCenter::writeRow(const Point &p, const velorinHJB2DStencil &c)
{
    const int columns[5] = {p.index, p.index - 1, p.index + 1, p.index - p.nx, p.index + p.nx};
    const double values[5] = {c.diagonal, c.west, c.east, c.south, c.north};
    writeMatrixRow(p, 5, columns, values);
    d_func()->rhsValues[p.index] = 0.0;
}

jnxAbstractProcess *createVelorinHJBDiscreteSchemePosCenter()
{
    return new velorinHJB2DDiscreteSchemePosCenter;
}
