#pragma once

#include <velorinHJB2DDiscreteScheme.h>

class velorinHJB2DDiscreteSchemePosBoundaryNeumann;

class velorinHJB2DDiscreteSchemePosBoundaryNeumannPrivate : public velorinHJB2DDiscreteSchemePrivate
{
public:
    explicit velorinHJB2DDiscreteSchemePosBoundaryNeumannPrivate(velorinHJB2DDiscreteSchemePosBoundaryNeumann *q = nullptr);
    velorinHJB2DDiscreteSchemePosBoundaryNeumannPrivate(const velorinHJB2DDiscreteSchemePosBoundaryNeumannPrivate &other);
    ~velorinHJB2DDiscreteSchemePosBoundaryNeumannPrivate() override;

    // The derivatives at both ends of each axis; not owned.
    const velorinStructuredGridBoundary *boundary = nullptr;
};

// Rows of any grid point, boundary points included. A neighbour beyond a
// spot end or the lower emission end is a ghost point given by the
// boundary's derivative g + r V(P) there, its value the mirror neighbour's
// minus (lower end) or plus (upper end) 2 h (g + r V(P)): its coefficient
// moves onto the mirror neighbour, its constant part is added to F(P) and
// its part in V(P) to the diagonal. At the upper emission end the emission
// term takes that derivative itself, E (g + r V(P)), the one the control
// law decides with there, and the row has no emission neighbour.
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
