/*
 * Declares a scheme for grid points that have all four neighbours inside the grid, so it needs no
 * boundary conditions. The public class plugs into the base class's assembly through two protected
 * overrides, and its private class only carries the base data.
 */
#pragma once

#include <velorinHJB2DDiscreteScheme.h>

class velorinHJB2DDiscreteSchemePosCenter;

// Holds no fields beyond the inherited ones; it exists so that construction and copying follow the
// framework's public/private pairing.
class velorinHJB2DDiscreteSchemePosCenterPrivate : public velorinHJB2DDiscreteSchemePrivate
{
public:
    explicit velorinHJB2DDiscreteSchemePosCenterPrivate(velorinHJB2DDiscreteSchemePosCenter *q = nullptr);
    velorinHJB2DDiscreteSchemePosCenterPrivate(const velorinHJB2DDiscreteSchemePosCenterPrivate &other);
    ~velorinHJB2DDiscreteSchemePosCenterPrivate() override;
};

// Rows of the interior points (1 <= i <= nx - 2, 1 <= j <= ny - 2): the
// diagonal, then west (an explicit 0), east, south and north; F(P) = 0.
class velorinHJB2DDiscreteSchemePosCenter : public velorinHJB2DDiscreteScheme
{
    Q_OBJECT
    JNX_CLONEABLE(velorinHJB2DDiscreteSchemePosCenter)

public:
    velorinHJB2DDiscreteSchemePosCenter();
    velorinHJB2DDiscreteSchemePosCenter(const velorinHJB2DDiscreteSchemePosCenter &other);
    ~velorinHJB2DDiscreteSchemePosCenter() override;

    velorinHJB2DDiscreteSchemePosCenter &operator=(const velorinHJB2DDiscreteSchemePosCenter &other);

    QString identifier() const override;

    static bool registered();

public slots:
    int update() override;

protected:
    // Must stay at least 1, because writeRows() addresses neighbours one step away on both axes
    // without a check.
    int pointMargin() const override;
    void writeRows(Point p) override;

private:
    JNX_DECLARE_PRIVATE(velorinHJB2DDiscreteSchemePosCenter)
};

jnxAbstractProcess *createVelorinHJBDiscreteSchemePosCenter();
