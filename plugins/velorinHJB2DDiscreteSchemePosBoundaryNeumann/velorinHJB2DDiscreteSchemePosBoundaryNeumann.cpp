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
    // At the upper emission end, the derivative the boundary gives there.
    const velorinStructuredGridBoundary *boundary = d_func()->boundary;
    const double value = boundary->maximum(0);
    const double rate = boundary->maximumRate(0);
    forEachPoint(
        p,
        [this, value, rate](const Point &q, double v) {
            return q.i == q.nx - 1 ? value + rate * v : forwardDerivative(q, v);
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

    // A ghost point beyond a spot end, and beyond the lower emission end,
    // takes the value of the mirror point inside -/+ 2 h (g + r V(P)), the
    // derivative g + r V there: its coefficient moves onto the mirror point,
    // its constant part into F(P) and its part in V(P) onto the diagonal.
    double g = 0.0;
    const auto ghost = [&](double coefficient, double h, double sign, double value, double rate) {
        g += sign * 2.0 * coefficient * h * value;
        values[0] += sign * 2.0 * coefficient * h * rate;
    };
    if (p.i == 0) {
        ghost(c.west, p.dx, -1.0, boundary->minimum(0), boundary->minimumRate(0));
        entry(p.index + 1, c.east + c.west);
    } else if (p.i == p.nx - 1) {
        // The emission term E dV/de takes the derivative g + r V(P) the
        // boundary gives, the one the control law decides with, instead of a
        // difference: E g goes to F(P), E r onto the diagonal, which loses
        // the east coefficient E / dx. The west entry stays an explicit 0.
        // Under the control the law takes, the plants' part of E r - rho is
        // never positive: with no contract whose wealth rate is negative,
        // the row keeps I - k A an M-matrix for every step k.
        g += c.emission * boundary->maximum(0);
        values[0] = -((c.south + c.north) + c.rate) + c.emission * boundary->maximumRate(0);
        entry(p.index - 1, c.west);
    } else {
        entry(p.index - 1, c.west);
        entry(p.index + 1, c.east);
    }

    if (p.j == 0) {
        ghost(c.south, p.dy, -1.0, boundary->minimum(1), boundary->minimumRate(1));
        entry(p.index + p.nx, c.south + c.north);
    } else if (p.j == p.ny - 1) {
        ghost(c.north, p.dy, 1.0, boundary->maximum(1), boundary->maximumRate(1));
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
