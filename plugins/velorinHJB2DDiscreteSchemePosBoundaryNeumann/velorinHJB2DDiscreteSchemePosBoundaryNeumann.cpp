#include "velorinHJB2DDiscreteSchemePosBoundaryNeumann.h"

#include <velorinProcessPlugin.h>
#include <velorinSparseMatrix.h>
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

bool velorinHJB2DDiscreteSchemePosBoundaryNeumann::acceptsPoint(qlonglong i, qlonglong j, qlonglong nx,
                                                                qlonglong ny) const
{
    return i >= 0 && i < nx && j >= 0 && j < ny;
}

QString velorinHJB2DDiscreteSchemePosBoundaryNeumann::missingInput() const
{
    return d_func()->boundary ? QString() : QStringLiteral("no boundary conditions");
}

double velorinHJB2DDiscreteSchemePosBoundaryNeumann::emissionDerivative(const Point &p, double value,
                                                                         double exponentialRate) const
{
    if (p.i == p.nx - 1)
        return exponentialRate * value;
    return velorinHJB2DDiscreteScheme::emissionDerivative(p, value, exponentialRate);
}

void velorinHJB2DDiscreteSchemePosBoundaryNeumann::writeRow(const Point &p, const velorinHJB2DStencil &c)
{
    JNX_D(velorinHJB2DDiscreteSchemePosBoundaryNeumann);
    velorinSparseMatrix *a = d->matrix;
    const velorinStructuredGridBoundary *boundary = d->boundary;
    a->setCoefficient(c.diagonal, p.index, p.index);

    double g = 0.0;
    if (p.i == 0) {
        g -= 2.0 * c.west * p.dx * boundary->minimum(0);
        a->setCoefficient(c.east + c.west, p.index, p.index + 1);
    } else if (p.i == p.nx - 1) {
        g += 2.0 * c.east * p.dx * boundary->maximum(0);
        a->setCoefficient(c.east + c.west, p.index, p.index - 1);
    } else {
        a->setCoefficient(c.west, p.index, p.index - 1);
        a->setCoefficient(c.east, p.index, p.index + 1);
    }

    if (p.j == 0) {
        g -= 2.0 * c.south * p.dy * boundary->minimum(1);
        a->setCoefficient(c.south + c.north, p.index, p.index + p.nx);
    } else if (p.j == p.ny - 1) {
        g += 2.0 * c.north * p.dy * boundary->maximum(1);
        a->setCoefficient(c.south + c.north, p.index, p.index - p.nx);
    } else {
        a->setCoefficient(c.south, p.index, p.index - p.nx);
        a->setCoefficient(c.north, p.index, p.index + p.nx);
    }

    (*d->rhs)[p.index] += g;
}

jnxAbstractProcess *createVelorinHJB2DDiscreteSchemePosBoundaryNeumann()
{
    return new velorinHJB2DDiscreteSchemePosBoundaryNeumann;
}
