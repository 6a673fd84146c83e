#pragma once

#include <velorinHJB2DDiscreteScheme.h>

class velorinHJB2DDiscreteSchemePosBoundaryNeumann;

class velorinHJB2DDiscreteSchemePosBoundaryNeumannPrivate : public velorinHJB2DDiscreteSchemePrivate
{
public:
    explicit velorinHJB2DDiscreteSchemePosBoundaryNeumannPrivate(velorinHJB2DDiscreteSchemePosBoundaryNeumann *q = nullptr);
    velorinHJB2DDiscreteSchemePosBoundaryNeumannPrivate(const velorinHJB2DDiscreteSchemePosBoundaryNeumannPrivate &other);
    ~velorinHJB2DDiscreteSchemePosBoundaryNeumannPrivate() override;

    // Neumann values of both ends of each axis; not owned.
    const velorinStructuredGridBoundary *boundary = nullptr;
};

// Rows of any grid point, boundary points included: a neighbour outside the
// grid is a ghost point given by the Neumann condition, its value the mirror
// neighbour's minus (lower end) or plus (upper end) 2 h g. Its coefficient
// moves onto the mirror neighbour and its constant part is added to F(P).
// At the upper emission end dV/de is gamma tau V.
class velorinHJB2DDiscreteSchemePosBoundaryNeumann : public velorinHJB2DDiscreteScheme
{
    Q_OBJECT
    JNX_CLONEABLE(velorinHJB2DDiscreteSchemePosBoundaryNeumann)

public:
    velorinHJB2DDiscreteSchemePosBoundaryNeumann();
    velorinHJB2DDiscreteSchemePosBoundaryNeumann(const velorinHJB2DDiscreteSchemePosBoundaryNeumann &other);
    ~velorinHJB2DDiscreteSchemePosBoundaryNeumann() override;

    velorinHJB2DDiscreteSchemePosBoundaryNeumann &operator=(const velorinHJB2DDiscreteSchemePosBoundaryNeumann &other);

    QString identifier() const override;

    void setBoundaryConditions(const velorinStructuredGridBoundary *boundary) override;

    static bool registered();

public slots:
    int update() override;

protected:
    int pointMargin() const override;
    QString missingInput() const override;
    void writeRows(Point p) override;

private:
    void writeRow(const Point &p, const velorinHJB2DStencil &c);

    JNX_DECLARE_PRIVATE(velorinHJB2DDiscreteSchemePosBoundaryNeumann)
};

jnxAbstractProcess *createVelorinHJB2DDiscreteSchemePosBoundaryNeumann();
