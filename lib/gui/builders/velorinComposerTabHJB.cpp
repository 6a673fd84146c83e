/*
 * Composes the HJB solver as a graph: settings, a grid of emission and spot, the vectors and the
 * matrix on it, initial and boundary conditions, and a chain of discrete schemes for the
 * initialization. The time loop is added by another method, which has to run before the grid
 * indexes are joined to the loop's body. Fixed nodes and edges sit in local tables, nodes written
 * first; edges that follow a count are made in loops. The isoline settings have a method of their
 * own.
 */
#include "velorinComposerTab.h"
#include "velorinComposerTabPrivate.h"

#include "velorinComposerTabHJBTimeSteps.h"
#include "velorinComposerTabHJBViews.h"
#include "velorinCompositionValues.h"

namespace {
typedef velorinCompositionValues V;

// A node of a builder's table: title, kind, value and position.
struct Node
{
    const char *title;
    const char *kind;
    QString value;
    int x;
    int y;
};
} // namespace

void velorinComposerTab::addHJBDataToComposition(unsigned int &id, int &x, int &y)
{
    const velorinHJBTab *tab = d->hjbTab;
    const QString root = QStringLiteral("root");
    // Positions are taken from x and y as they are on entry. The solver settings alone have fixed
    // rows, -50 to 300, and ignore y0. With x 1000 and y 400, emission lies at x 1000 and spot at
    // 1400, both on rows 400 to 550, and the solver settings at x 2600.
    const int x0 = x;
    const int y0 = y;

    const Node nodes[] = {
        {"CFL", "real", V::real(tab->cfl()), x0 + 1600, -50},
        {"numberOfTimeStepsImposed", "integer", QString::number(tab->numberOfTimeStepsImposed()), x0 + 1600, 0},
        {"maximumNumberOfTimeSteps", "integer", QString::number(tab->maximumNumberOfTimeSteps()), x0 + 1600, 50},
        {"theta", "real", V::real(tab->theta()), x0 + 1600, 100},
        {"tolerance", "real", V::real(tab->tolerance()), x0 + 1600, 150},
        {"numberOfPolicyIterations", "integer", QString::number(tab->numberOfPolicyIterations()), x0 + 1600, 200},
        {"dimension", "integer", QString::number(tab->gridDimension()), x0 + 1600, 250},
        {"linearSolver", "integer", QString::number(tab->linearSolver()), x0 + 1600, 300},
        {"emissionName", "string", QStringLiteral("Emission"), x0, y0},
        {"emissionMinValue", "real", V::real(tab->emissionMinValue()), x0, y0 + 50},
        {"emissionMaxValue", "real", V::real(tab->emissionMaxValue()), x0, y0 + 100},
        {"emissionNumberOfValues", "integer", QString::number(tab->emissionNumberOfValues()), x0, y0 + 150},
        {"spotName", "string", QStringLiteral("Spot"), x0 + 400, y0},
        {"spotMinValue", "real", V::real(tab->spotMinValue()), x0 + 400, y0 + 50},
        {"spotMaxValue", "real", V::real(tab->spotMaxValue()), x0 + 400, y0 + 100},
        {"spotNumberOfValues", "integer", QString::number(tab->spotNumberOfValues()), x0 + 400, y0 + 150},
        {"viewRefreshTimeStep", "integer", QString::number(tab->viewRefreshTimeStep()), x0 + 2800, y0 + 500},
        {"writeValueFunctionHJBFile", "integer", QString::number(tab->writeValueFunctionHJBFile()), x0 + 2800,
         y0 + 550},
        {"valueFunctionHJBFile", "string", tab->valueFunctionHJBFileName(), x0 + 2800, y0 + 600},
        {"allowedSize", "real", V::real(tab->allowedSize()), x0 + 2800, y0 + 650},
    };
    for (const Node &node : nodes)
        d->record.addNode(id, node.title, root, node.kind, node.value, node.x, node.y);
    // The 150 is the drop from the first to the last row of the emission and spot columns; x is
    // left as it came.
    y += 150;
}

// The values are set in a chain: each set node takes the array from the node before it at port 0,
// its index at 1 and its value at 2. A count of 2 gives 1 + 2 * 3 = 7 edges and ends in
// hjbIsoValuesSet1, so the whole array is to be read there; a count of 0 leaves the size edge and
// hjbIsoValues itself as the end.
QList<velorinCompositionEdge> hjbIsoValuesEdges(int count)
{
    QList<velorinCompositionEdge> edges = {{"hjbIsoValuesSize", 0, "hjbIsoValues", 1}};
    QString previous = QStringLiteral("hjbIsoValues");
    for (int i = 0; i < count; ++i) {
        const QString index = QString::number(i);
        const QString set = "hjbIsoValuesSet" + index;
        edges.append({previous, 0, set, 0});
        edges.append({"hjbIsoValuesSetIndex" + index, 0, set, 1});
        edges.append({"hjbIsoValuesSetValue" + index, 0, set, 2});
        previous = set;
    }
    return edges;
}

void velorinComposerTab::addHJBIsolinesDataToComposition(unsigned int &id, int &x, int &y)
{
    const velorinHJBTab *tab = d->hjbTab;
    velorinCompositionRecord &r = d->record;
    const QString root = QStringLiteral("root");

    r.addNode(id, "hjbIsoGraph", root, "string", tab->isolinesGraph(), x, y);
    y += 50;
    r.addNode(id, "hjbIsoXindex", root, "integer", QString::number(tab->isolinesXaxis()), x, y);
    y += 50;
    r.addNode(id, "hjbIsoYindex", root, "integer", QString::number(tab->isolinesYaxis()), x, y);
    // Only the blank separates values; other white space stays in a value.
    const QStringList values = tab->isolinesZvalues().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    y += 50;
    // The size, the set nodes and the edges follow the same split list, so "10 20  30" gives size
    // 3 in spite of the double blank. The values are passed on as the text that was entered.
    r.addNode(id, "hjbIsoValuesSize", root, "integer", QString::number(values.size()), x, y);
    y += 50;
    r.addNode(id, "hjbIsoValues", root, "array_scalar", QString(), x, y);
    // A value takes three rows of 50, so with three values y ends 200 + 3 * 150 = 650 below its
    // start, on the last value node.
    for (int i = 0; i < values.size(); ++i) {
        const QString index = QString::number(i);
        y += 50;
        r.addNode(id, "hjbIsoValuesSet" + index, root, "array_scalar_set", QString(), x, y);
        y += 50;
        r.addNode(id, "hjbIsoValuesSetIndex" + index, root, "integer", index, x, y);
        y += 50;
        r.addNode(id, "hjbIsoValuesSetValue" + index, root, "real", values.at(i), x, y);
    }
    // The edges come after the nodes because they find them by title; hjbIsoValuesEdges must use
    // the same titles and count as the loop above.
    for (const velorinCompositionEdge &edge : hjbIsoValuesEdges(values.size()))
        r.addEdge(root, edge.source, edge.sourcePort, edge.destination, edge.destinationPort);
}

void velorinComposerTab::addHJBDiscreteSchemeToComposition(unsigned int &id, int &x, int &y,
                                                           const QStringList &indexNames, const QString &suffix,
                                                           QString scope)
{
    // The first name must be that of the interior points: it gets the centre scheme, and any name
    // after it a Neumann boundary scheme. The suffix and the scope let the caller tell apart
    // schemes made for different stages.
    for (int k = 0; k < indexNames.size(); ++k) {
        const QString implementation = k == 0 ? QStringLiteral("velorinHJB2DDiscreteSchemePosCenter")
                                              : QStringLiteral("velorinHJB2DDiscreteSchemePosBoundaryNeumann");
        d->record.addNode(id, "hjbDiscreteScheme" + indexNames.at(k) + suffix, scope,
                          "velorinHJBAbstractDiscreteScheme", implementation, x, y + 220);
        x += 400;
    }
}

void velorinComposerTab::addHJBToComposition(unsigned int &id)
{
    velorinCompositionRecord &r = d->record;
    const QString root = QStringLiteral("root");
    const QString loop = QStringLiteral("WhileIteLowNumbOfTimeStep");
    // The order matters twice: the schemes are chosen by position in this list, and the ports of
    // the loop body are numbered by it.
    const QStringList indexNames = {QStringLiteral("gridIndexesInside"), QStringLiteral("gridIndexesAllBoundaries")};

    int x = 0;
    int y = 0;
    addReferencePeriodToComposition(id, x, y);
    addPortfolioDataToComposition(id, x, y);
    // The x and y left by the two calls above are dropped, since this part is laid out from a
    // fixed corner. The data call leaves x at 1000 and moves y2 from 400 to 550, so the grid reset
    // lands at row 600.
    x = 1000;
    int y2 = 400;
    addHJBDataToComposition(id, x, y2);
    const int X = x;
    const int Y2 = y2;

    const Node nodes[] = {
        {"hjbStructuredGridReset", "velorinStructuredGridReset", QString(), X, Y2 + 50},
        {"hjbStructuredGridBuilderEmission", "velorinStructuredGridBuilder", QString(), X + 200, 400},
        {"hjbStructuredGridBuilder", "velorinStructuredGridBuilder", QString(), X + 600, 400},
        {"U", "velorinHJBVectorBuilder", QString(), X + 800, 400},
        {"A", "velorinSparseMatrixBuilder", QString(), X + 800, 500},
        {"F", "velorinHJBVectorBuilder", QString(), X + 800, 600},
        {"gridIndexesInside", "velorinStructuredGridIndexes", QString(), X + 1200, 400},
        {"insideFlag", "string", QStringLiteral("Inside"), X + 1000, 400},
        {"gridIndexesAllBoundaries", "velorinStructuredGridIndexes", QString(), X + 1200, 550},
        {"allBoundariesFlag", "string", QStringLiteral("All boundaries"), X + 1000, 550},
        {"hjbInitialConditions", "velorinHJBAbstractInitialConditions",
         QStringLiteral("velorinHJB2DInitialConditionsExpUtility"), X + 1200, 750},
        {"hjbBoundaryConditions", "velorinHJBAbstractBoundaryConditions",
         QStringLiteral("velorinHJB2DNeumannBoundaryConditions"), X + 1200, 1150},
        {"hjbTimeStepCalculation", "velorinHJBAbstractTimeStepCalculation",
         QString::fromLatin1(velorinComposerTabHJBTimeSteps::calculation), X + 1800, -50},
        {"hjbInitialValueFunctionSurfaceName", "string",
         hjbTabViewName(d->hjbTab, QStringLiteral("HJBInitialValueFunctionSurface")), X + 1200, 900},
        {"HJBInitialValueFunctionSurface", "velorinPlot3DView", QString(), X + 1400, 900},
    };
    for (const Node &node : nodes)
        r.addNode(id, node.title, root, node.kind, node.value, node.x, node.y);

    // The two schemes take 400 each, so x goes from 3000 to 3800 and the time discretisation
    // starts at 4100.
    x = X + 2000;
    y = 400 / 2;
    addHJBDiscreteSchemeToComposition(id, x, y, indexNames, QStringLiteral("Initialization"), root);
    x += 300;
    y = 200;
    // This call has to come before the edges further down, which ask for the id of the loop's body
    // by the loop's title.
    addHJBTimeDiscretisationToComposition(id, x, y, indexNames, loop);

    struct Edge
    {
        const char *source;
        int sourcePort;
        const char *destination;
        int destinationPort;
    };
    // The grid is built in two steps, emission first and then spot on top of it, so nodes that
    // need the whole grid connect to hjbStructuredGridBuilder and not to the emission builder.
    const Edge edges[] = {
        {"spot", 0, "hjbTimeStepCalculation", 0},
        {"powerArray", 0, "hjbTimeStepCalculation", 1},
        {"emission", 0, "hjbTimeStepCalculation", 2},
        {"wealth", 0, "hjbTimeStepCalculation", 3},
        {"hjbStructuredGridBuilder", 0, "hjbTimeStepCalculation", 4},
        {"referencePeriod", 0, "hjbTimeStepCalculation", 5},
        {"simulationTimeStep", 0, "hjbTimeStepCalculation", 6},
        {"theta", 0, "hjbTimeStepCalculation", 8},
        {"CFL", 0, "hjbTimeStepCalculation", 9},
        {"elasticityOfTheUtilityFunction", 0, "hjbTimeStepCalculation", 10},
        {"hjbStructuredGridReset", 0, "hjbStructuredGridBuilderEmission", 0},
        {"emissionName", 0, "hjbStructuredGridBuilderEmission", 1},
        {"emissionMinValue", 0, "hjbStructuredGridBuilderEmission", 2},
        {"emissionMaxValue", 0, "hjbStructuredGridBuilderEmission", 3},
        {"emissionNumberOfValues", 0, "hjbStructuredGridBuilderEmission", 4},
        {"hjbStructuredGridBuilderEmission", 0, "hjbStructuredGridBuilder", 0},
        {"spotName", 0, "hjbStructuredGridBuilder", 1},
        {"spotMinValue", 0, "hjbStructuredGridBuilder", 2},
        {"spotMaxValue", 0, "hjbStructuredGridBuilder", 3},
        {"spotNumberOfValues", 0, "hjbStructuredGridBuilder", 4},
        {"hjbStructuredGridBuilder", 0, "U", 0},
        {"hjbStructuredGridBuilder", 0, "A", 0},
        {"hjbStructuredGridBuilder", 0, "F", 0},
        {"hjbStructuredGridBuilder", 0, "hjbInitialConditions", 0},
        {"U", 0, "hjbInitialConditions", 1},
        {"data", 0, "hjbInitialConditions", 2},
        {"hjbStructuredGridBuilder", 0, "hjbBoundaryConditions", 1},
        {"data", 0, "hjbBoundaryConditions", 2},
        {"hjbStructuredGridBuilder", 0, "gridIndexesInside", 0},
        {"insideFlag", 0, "gridIndexesInside", 1},
        {"hjbStructuredGridBuilder", 0, "gridIndexesAllBoundaries", 0},
        {"allBoundariesFlag", 0, "gridIndexesAllBoundaries", 1},
        {"hjbStructuredGridBuilder", 0, "HJBInitialValueFunctionSurface", 1},
        {"hjbInitialConditions", 0, "HJBInitialValueFunctionSurface", 4},
        {"hjbInitialValueFunctionSurfaceName", 0, "HJBInitialValueFunctionSurface", 11},
    };
    for (const Edge &edge : edges)
        r.addEdge(root, edge.source, edge.sourcePort, edge.destination, edge.destinationPort);
    // Only an imposed maximum caps the time steps; otherwise the run takes as
    // many as its whole period needs at the step the scheme allows.
    if (d->hjbTab->numberOfTimeStepsImposed() == 0)
        r.addEdge(root, "maximumNumberOfTimeSteps", 0, "hjbTimeStepCalculation", 7);

    // The interior scheme starts from A and F; each later one continues from
    // the scheme before it and alone takes the boundary conditions.
    const QString suffix = QStringLiteral("Initialization");
    // Counting from 1 gives the ports of the loop body: gridIndexesInside goes to 14 + 1 = 15 and
    // gridIndexesAllBoundaries to 16.
    for (int j = 1; j <= indexNames.size(); ++j) {
        const QString &n = indexNames.at(j - 1);
        const QString s = "hjbDiscreteScheme" + n + suffix;
        r.addEdge(root, n, 0, s, 3);
        // The destination is the body of the loop and not a titled node at root, so this edge is
        // given by ids at both ends.
        r.addEdgeIds(root, r.id(n), 0, r.bodyId(loop), 14 + j);
        if (j == 1) {
            r.addEdge(root, "A", 0, s, 0);
            r.addEdge(root, "F", 0, s, 1);
        } else {
            // Outputs 0 and 1 of the scheme before stand in for A and F at the same two ports, so
            // both pass through the interior scheme before they reach the boundary one.
            const QString p = "hjbDiscreteScheme" + indexNames.at(j - 2) + suffix;
            r.addEdge(root, p, 0, s, 0);
            r.addEdge(root, p, 1, s, 1);
            r.addEdge(root, "hjbBoundaryConditions", 0, s, 6);
        }
        r.addEdge(root, "hjbInitialConditions", 0, s, 5);
        r.addEdge(root, "hjbStructuredGridBuilder", 0, s, 2);
        r.addEdge(root, "data", 0, s, 4);
    }

    // The run's span in hours, which the boundary conditions are given.
    r.addNode(id, "hjbRunHours", root, "real", V::real(velorinComposerTabHJBTimeSteps::hours(*d->spotTab)), X + 1000,
              1150);
    // This fills port 0, which the table of edges left open; the grid and the data already hold
    // ports 1 and 2.
    r.addEdge(root, "hjbRunHours", 0, "hjbBoundaryConditions", 0);
}
