/*
 * Builds the text of a composition with one while loop nested in another, then tests reading,
 * writing and evaluating it. A builder class collects nodes and edges scope by scope, and
 * hjbDocument fills it, nodes before edges, because an edge is written with ids looked up at the
 * moment it is added. The fixture connects one graph and one scene to the reader, writer and
 * evaluator and gathers logged errors. The tests compare the scene written back with the text it
 * came from, the log of a run with a separately computed account, and the error for one miswired
 * edge with its exact wording.
 */
#include "jnxComposerStandInNodes.h"
#include "jnxComposerTestDocuments.h"

#include "jnxComposerEvaluator.h"
#include "jnxComposerGraph.h"
#include "jnxComposerReader.h"
#include "jnxComposerScene.h"
#include "jnxComposerSceneEdge.h"
#include "jnxComposerSceneNodeComposite.h"
#include "jnxComposerSceneNodeControl.h"
#include "jnxComposerWriter.h"
#include "jnxLogger.h"

#include <QMap>
#include <QTemporaryDir>

#include <cmath>

#include <gtest/gtest.h>

// The HJB composition as the program's builders shape it: the time-step
// loop with the policy-iteration loop nested in its Body, both with their
// port lists, the Conditional output the loop adds itself, edges that name
// block ids, and the real-valued x of "F_reset". Program kinds are played by
// stand-ins with the same ports.
namespace {
// Collects node and edge text under scope names and nests it only when text() is called, so a
// scope can still grow after its loop was added. A loop's inner scopes are named by its title plus
// "Body" or "Conditional". Titles are the keys for ids across all scopes, so a title must be used
// once in the whole document.
class HJBDocument
{
public:
    // The ports and geometry of one while loop; x and y are text, so they go into the document
    // exactly as given.
    struct Loop
    {
        // The position of a name in its list is the port number that edges use. Names without a
        // star are carried from turn to turn: they stand at the same index in bodyIn and bodyOut.
        // Starred names are inputs with no matching output.
        QStringList condition, bodyIn, bodyOut;
        int w = 0, h = 0;
        QString x, y;
    };

    // A leaf node of the scope, taking the next id.
    void node(const QString &scope, const QString &title, const QString &kind, const QStringList &values = {},
              const QString &x = "0", const QString &y = "0")
    {
        // Ids follow the order of the calls, starting at 0, so moving a node() or loop() call
        // renumbers what comes after it.
        m_ids.insert(title, m_next++);
        m_nodes[scope] << docLeaf(m_ids.value(title), title, kind, values, x, y);
    }
    // A while loop: Body block, Conditional block, node, header, footer ids.
    void loop(const QString &scope, const QString &title, const Loop &loop)
    {
        // The node's own id is the third of the five, because the two blocks come first. With
        // m_next at 40 the Body is 40, the Conditional 41, the node 42, and the next leaf gets 45.
        // body() and condition() count back from the node's id and depend on this order.
        m_ids.insert(title, m_next + 2);
        m_next += 5;
        m_loops.insert(title, loop);
        // Just a marker holds the loop's place among its siblings, since its inner nodes and edges
        // are added later. scope() replaces it with the full loop text.
        m_nodes[scope] << QStringLiteral("@") + title;
    }
    // The title must have been added before. An unknown one reads as 0, which is also the id of
    // the first node, so a misspelt title gives a wrong edge and no error here.
    unsigned id(const QString &title) const { return m_ids.value(title); }
    unsigned body(const QString &loop) const { return id(loop) - 2; }
    unsigned condition(const QString &loop) const { return id(loop) - 1; }

    // The types say which side of a port an edge touches. Between nodes side by side it runs from
    // "output" to "input". Inside a block, the block's own input port is the source, with "input"
    // on both ends, and its own output port is the destination, with "output" on both ends.
    void edge(const QString &scope, unsigned source, int sourcePort, unsigned destination, int destinationPort,
              const QString &sourceType = "output", const QString &destinationType = "input")
    {
        m_edges[scope] << docEdge(source, sourcePort, destination, destinationPort, sourceType, destinationType);
    }
    void edge(const QString &scope, const QString &source, int sourcePort, const QString &destination, int destinationPort)
    {
        edge(scope, id(source), sourcePort, id(destination), destinationPort);
    }

    // Changes nothing in the builder, so it can be called again, also after more nodes or edges
    // were added.
    QString text() const { return docWrap(scope("root")); }

private:
    // Gives the nodes of a scope in the order they were added, followed by its edges. A loop
    // marker makes it call itself for the two inner scopes, and a scope nobody filled gives no
    // text, which ends the recursion. The round-trip test compares whole texts, so this order
    // matters.
    QString scope(const QString &name) const
    {
        QString text;
        for (const QString &item : m_nodes.value(name)) {
            // Tells loop markers from finished leaf text by the first character, so leaf text must
            // not begin with '@'.
            if (!item.startsWith(QLatin1Char('@'))) {
                text += item;
                continue;
            }
            const QString title = item.mid(1);
            const Loop l = m_loops.value(title);
            text += docWhile(id(title), title, l.condition, l.bodyIn, l.bodyOut, scope(title + "Conditional"),
                             scope(title + "Body"), l.w, l.h, l.x, l.y);
        }
        return text + m_edges.value(name).join(QString());
    }

    unsigned m_next = 0;
    QHash<QString, unsigned> m_ids;
    // Both are keyed by scope name: "root", or a loop's title with its block's suffix.
    QMap<QString, QStringList> m_nodes, m_edges;
    QMap<QString, Loop> m_loops;
};

const QString Time = "WhileIteLowNumbOfTimeStep";
const QString Policy = "WhileIteLowNumbOfPolicyIteration";
// The order is the order in which the schemes are chained, interior first. The list must keep two
// entries: the implementations in hjbDocument are picked by the same index, and the policy-pass
// edges treat the scheme after the first as the last of the chain.
const QStringList IndexNames = {"gridIndexesInside", "gridIndexesAllBoundaries"};

// The HJB composition with the value-function file written, N time steps
// chosen by the time-step node, a view refresh step of 2 and the given
// policy-iteration tolerance and limit.
HJBDocument hjbDocument(const QString &tolerance, const QString &iterations)
{
    // All nodes and both loops are added before the first edge, because d.id(), d.body() and
    // d.condition() give usable numbers only for titles already known.
    HJBDocument d;
    const QString root = "root", tb = Time + "Body", tc = Time + "Conditional", pb = Policy + "Body",
                  pc = Policy + "Conditional";
    // Market, portfolio and HJB data.
    d.node(root, "referencePeriod", "velorinReferencePeriod", {}, "200", "100");
    d.node(root, "simulationTimeStep", "real", {"1"}, "0", "300");
    d.node(root, "spot", "velorinSpot", {}, "200", "550");
    d.node(root, "powerArray", "velorinPowerArray");
    d.node(root, "emission", "velorinEmission");
    d.node(root, "wealth", "velorinWealth");
    d.node(root, "data", "velorinData");
    d.node(root, "elasticityOfTheUtilityFunction", "real", {"0.5"});
    // These constants share one position and differ in title, kind and value. The tolerance and
    // the iteration limit take the caller's arguments further down, but stay in the table so that
    // they get their ids in sequence.
    for (const auto &[title, kind, value] :
         {std::make_tuple("maximumNumberOfTimeSteps", "integer", "1000"), std::make_tuple("theta", "real", "0.5"),
          std::make_tuple("CFL", "real", "0.9"), std::make_tuple("emissionName", "string", "Emission"),
          std::make_tuple("emissionMinValue", "real", "0"), std::make_tuple("emissionMaxValue", "real", "10"),
          std::make_tuple("emissionNumberOfValues", "integer", "2"), std::make_tuple("spotName", "string", "Spot"),
          std::make_tuple("spotMinValue", "real", "0"), std::make_tuple("spotMaxValue", "real", "100"),
          std::make_tuple("spotNumberOfValues", "integer", "2"), std::make_tuple("tolerance", "real", ""),
          std::make_tuple("numberOfPolicyIterations", "integer", ""), std::make_tuple("viewRefreshTimeStep", "integer", "2"),
          std::make_tuple("allowedSize", "real", "1")}) {
        QString v = QLatin1String(value);
        if (QLatin1String(title) == QLatin1String("tolerance"))
            v = tolerance;
        if (QLatin1String(title) == QLatin1String("numberOfPolicyIterations"))
            v = iterations;
        d.node(root, title, kind, {v}, "1000", "450");
    }
    // The set-up nodes.
    d.node(root, "hjbStructuredGridReset", "velorinStructuredGridReset", {}, "1000", "600");
    d.node(root, "hjbStructuredGridBuilderEmission", "velorinStructuredGridBuilder", {}, "1200", "400");
    d.node(root, "hjbStructuredGridBuilder", "velorinStructuredGridBuilder", {}, "1600", "400");
    d.node(root, "U", "velorinHJBVectorBuilder", {}, "1800", "400");
    d.node(root, "A", "velorinSparseMatrixBuilder", {}, "1800", "500");
    d.node(root, "F", "velorinHJBVectorBuilder", {}, "1800", "600");
    d.node(root, "gridIndexesInside", "velorinStructuredGridIndexes", {}, "2200", "400");
    d.node(root, "insideFlag", "string", {"Inside"}, "2000", "400");
    d.node(root, "gridIndexesAllBoundaries", "velorinStructuredGridIndexes", {}, "2200", "550");
    d.node(root, "allBoundariesFlag", "string", {"All boundaries"}, "2000", "550");
    d.node(root, "hjbInitialConditions", "velorinHJBAbstractInitialConditions", {"velorinHJB2DInitialConditionsExpUtility"},
           "2200", "750");
    d.node(root, "hjbBoundaryConditions", "velorinHJBAbstractBoundaryConditions",
           {"velorinHJB2DNeumannBoundaryConditions"}, "2200", "1150");
    d.node(root, "hjbTimeStepCalculation", "velorinHJBAbstractTimeStepCalculation", {"velorinHJB2DTimeStepCalculation"},
           "2800", "-50");
    d.node(root, "hjbInitialValueFunctionSurfaceName", "string", {"HJBInitialValueFunctionSurface"}, "2200", "900");
    d.node(root, "HJBInitialValueFunctionSurface", "velorinPlot3DView", {}, "2400", "900");
    const QStringList implementations = {"velorinHJB2DDiscreteSchemePosCenter", "velorinHJB2DDiscreteSchemePosBoundaryNeumann"};
    auto scheme = [](const QString &index, const QString &suffix) { return "hjbDiscreteScheme" + index + suffix; };
    // Pairs each index set with its scheme by position: the interior goes with the centred scheme,
    // the boundaries with the Neumann one.
    for (int j = 0; j < IndexNames.size(); ++j)
        d.node(root, scheme(IndexNames[j], "Initialization"), "velorinHJBAbstractDiscreteScheme", {implementations[j]},
               QString::number(3000 + 400 * j), "420");

    // The time-step loop.
    HJBDocument::Loop time;
    // Port 0 is the running iteration, port 1 the number of steps it is compared with. Edges
    // address these by number, so reordering a list means changing the edges too.
    time.condition = QStringList{"Iteration", "NumberOfTimeSteps*"};
    time.bodyIn = QStringList{"Iteration", "A", "F", "U", "ThetaDt*", "(1-Theta)Dt*", "Grid*", "Data*", "BoundaryConditions*",
                   "Tolerance*", "NumberOfPolicyIterations*", "PlotTimeCondition*", "AllowedSize*",
                   "ElasticityOfTheUtilityFunction*", "NumberOfTimeSteps*"};
    // The fixed names above take ports 0 to 14, so the index sets land on 15 and 16, which the
    // edges write as 15 + j and 15 + k.
    for (const QString &name : IndexNames)
        time.bodyIn << name + "*";
    time.bodyOut = QStringList{"Iteration", "A", "F", "U"};
    time.w = 2500;
    time.h = 1100;
    time.x = "4100";
    time.y = "200";
    d.loop(root, Time, time);
    d.node(root, "iterationTime", "integer", {"0"}, "3900", "300");
    d.node(root, "Theta*dT", "mult", {}, "3800", "400");
    d.node(root, "(1-Theta)*dT", "minus", {}, "3900", "500");
    d.node(tc, "iterationTimeLowerSize", "lt", {}, "4350", "250");
    d.node(tb, "incrIterationTime", "incr", {}, "4225", "400");
    d.node(tb, "A*U*Theta*dT+U+F*Theta*dT", "velorinHJBVectorBuilderRHS", {}, "4225", "500");
    // Names the same file as the node in the loop's Body. The writer out here stores the state
    // before the first step, the one in the Body stores a state in each turn.
    d.node(root, "hjbValueFunctionFileInit", "string", {"/tmp/value.vf"}, "3600", "0");
    d.node(root, "hjbWriteValueFunctionInit", "velorinHJBWriteValueFunction", {}, "3800", "0");
    d.node(tb, "hjbValueFunctionFile", "string", {"/tmp/value.vf"}, "5400", "400");
    d.node(tb, "hjbWriteValueFunction", "velorinHJBWriteValueFunction", {}, "5600", "400");
    d.node(tb, "hjbValueFunctionSurfaceTimeCondition", "velorinPlotTimeCondition", {}, "5600", "400");
    d.node(tb, "hjbValueFunctionSurfaceName", "string", {"HJBValueFunctionSurface"}, "5400", "400");
    d.node(tb, "HJBValueFunctionSurface", "velorinPlot3DView", {}, "6200", "400");

    // The policy-iteration loop in the time loop's Body.
    HJBDocument::Loop policy;
    policy.condition = QStringList{"Iteration", "StopCriterium", "Tolerance*", "NumberOfPolicyIterations*"};
    policy.bodyIn = QStringList{"Iteration", "StopCriterium", "A", "F", "U", "B*", "(1-Theta)Dt*", "Grid*", "Data*",
                     "BoundaryConditions*"};
    // Ten names come first, so the index sets take ports 10 and 11 of this Body, not 15 and 16 as
    // in the time loop.
    for (const QString &name : IndexNames)
        policy.bodyIn << name + "*";
    policy.bodyOut = QStringList{"Iteration", "StopCriterium", "A", "F", "U"};
    policy.w = 1600;
    policy.h = 600;
    policy.x = "4500";
    policy.y = "600";
    d.loop(tb, Policy, policy);
    d.node(tb, "iterationPolicy", "integer", {"0"}, "4300", "800");
    // Starts at the tolerance itself, so the "gte" test in the Conditional already holds before a
    // criterion has been computed.
    d.node(tb, "hjbStopCriteriumPolicy", "real", {tolerance}, "4300", "800");
    d.node(pc, "iterationPolicyLowerSize", "lt", {}, "5211", "700");
    d.node(pc, "iterationPolicyEqual0", "equal", {}, "4855", "700");
    d.node(pc, "iterationPolicyMin", "integer", {"0"}, "4677", "700");
    d.node(pc, "tolerancePolicyGreaterSize", "gte", {}, "5033", "700");
    d.node(pc, "iterationEqual0OrStopCriteriumPolicy", "or", {}, "5033", "700");
    d.node(pc, "iterationLowerSizeAndStopCriteriumPolicy", "and", {}, "5388", "700");
    d.node(pb, "incrIterationPolicy", "incr", {}, "4855", "850");
    d.node(pb, "F_reset", "array_scalar", {}, "4544.44", "900");
    d.node(pb, "sparseSystemSolver", "velorinAbstractSparseSystemSolver", {"velorinSparseSystemSolverJacobi"}, "5655", "900");
    d.node(pb, "hjbPolicyIterationStopCriterium", "velorinHJBPolicyIterationStopCriterium", {}, "5833", "900");
    d.node(pb, "Id-(1-Theta)*dT*A", "velorinHJBSparseMatrixBuilderSolver", {}, "5477", "950");
    d.node(pb, "nullValuesForF", "real", {"0"}, "4544.44", "1000");
    d.node(pb, "B+(1-Theta)*dT*F", "velorinHJBVectorBuilderRHS", {}, "5477", "1050");
    for (int j = 0; j < IndexNames.size(); ++j)
        d.node(pb, scheme(IndexNames[j], "PolicyIteration"), "velorinHJBAbstractDiscreteScheme", {implementations[j]},
               QString::number(4855 + 400 * j), "870");

    // Edges of the HJB composition.
    const QList<std::tuple<const char *, int, const char *, int>> fixed = {
        {"spot", 0, "hjbTimeStepCalculation", 0}, {"powerArray", 0, "hjbTimeStepCalculation", 1},
        {"emission", 0, "hjbTimeStepCalculation", 2}, {"wealth", 0, "hjbTimeStepCalculation", 3},
        {"hjbStructuredGridBuilder", 0, "hjbTimeStepCalculation", 4}, {"referencePeriod", 0, "hjbTimeStepCalculation", 5},
        {"simulationTimeStep", 0, "hjbTimeStepCalculation", 6}, {"maximumNumberOfTimeSteps", 0, "hjbTimeStepCalculation", 7},
        {"theta", 0, "hjbTimeStepCalculation", 8}, {"CFL", 0, "hjbTimeStepCalculation", 9},
        {"elasticityOfTheUtilityFunction", 0, "hjbTimeStepCalculation", 10},
        {"hjbStructuredGridReset", 0, "hjbStructuredGridBuilderEmission", 0},
        {"emissionName", 0, "hjbStructuredGridBuilderEmission", 1}, {"emissionMinValue", 0, "hjbStructuredGridBuilderEmission", 2},
        {"emissionMaxValue", 0, "hjbStructuredGridBuilderEmission", 3},
        {"emissionNumberOfValues", 0, "hjbStructuredGridBuilderEmission", 4},
        {"hjbStructuredGridBuilderEmission", 0, "hjbStructuredGridBuilder", 0}, {"spotName", 0, "hjbStructuredGridBuilder", 1},
        {"spotMinValue", 0, "hjbStructuredGridBuilder", 2}, {"spotMaxValue", 0, "hjbStructuredGridBuilder", 3},
        {"spotNumberOfValues", 0, "hjbStructuredGridBuilder", 4}, {"hjbStructuredGridBuilder", 0, "U", 0},
        {"hjbStructuredGridBuilder", 0, "A", 0}, {"hjbStructuredGridBuilder", 0, "F", 0},
        {"hjbStructuredGridBuilder", 0, "hjbInitialConditions", 0}, {"U", 0, "hjbInitialConditions", 1},
        {"data", 0, "hjbInitialConditions", 2}, {"hjbStructuredGridBuilder", 0, "hjbBoundaryConditions", 1},
        {"data", 0, "hjbBoundaryConditions", 2}, {"hjbStructuredGridBuilder", 0, "gridIndexesInside", 0},
        {"insideFlag", 0, "gridIndexesInside", 1}, {"hjbStructuredGridBuilder", 0, "gridIndexesAllBoundaries", 0},
        {"allBoundariesFlag", 0, "gridIndexesAllBoundaries", 1},
        {"hjbStructuredGridBuilder", 0, "HJBInitialValueFunctionSurface", 1},
        {"hjbInitialConditions", 0, "HJBInitialValueFunctionSurface", 4},
        {"hjbInitialValueFunctionSurfaceName", 0, "HJBInitialValueFunctionSurface", 11},
    };
    for (const auto &[source, sourcePort, destination, destinationPort] : fixed)
        d.edge(root, source, sourcePort, destination, destinationPort);
    for (int j = 0; j < IndexNames.size(); ++j) {
        const QString n = IndexNames[j], s = scheme(n, "Initialization");
        d.edge(root, n, 0, s, 3);
        d.edge(root, d.id(n), 0, d.body(Time), 15 + j);
        // The first scheme takes A and F straight from their builders. The next takes outputs 0
        // and 1 of the one before it, so the boundary rows are worked in after the interior, and
        // it also needs the boundary conditions on port 6.
        if (j == 0) {
            d.edge(root, "A", 0, s, 0);
            d.edge(root, "F", 0, s, 1);
        } else {
            const QString p = scheme(IndexNames[j - 1], "Initialization");
            d.edge(root, p, 0, s, 0);
            d.edge(root, p, 1, s, 1);
            d.edge(root, "hjbBoundaryConditions", 0, s, 6);
        }
        d.edge(root, "hjbInitialConditions", 0, s, 5);
        d.edge(root, "hjbStructuredGridBuilder", 0, s, 2);
        d.edge(root, "data", 0, s, 4);
    }

    // Edges of the time-step loop.
    const unsigned tB = d.body(Time), tC = d.condition(Time), pB = d.body(Policy), pC = d.condition(Policy);
    d.edge(root, "theta", 0, "Theta*dT", 0);
    d.edge(root, "hjbTimeStepCalculation", 0, "Theta*dT", 1);
    // The minus node gets dT and Theta*dT, as dT - Theta*dT = (1-Theta)*dT. With theta 0.5 and a
    // dT of 0.2 both products are 0.1.
    d.edge(root, "hjbTimeStepCalculation", 0, "(1-Theta)*dT", 0);
    d.edge(root, "Theta*dT", 0, "(1-Theta)*dT", 1);
    // The Conditional's Iteration port gets no edge from outside; just its starred port is wired
    // here. The same holds for the policy loop, where ports 2 and 3 are wired and 0 and 1 are not.
    d.edge(root, d.id("hjbTimeStepCalculation"), 1, tC, 1);
    const QStringList bodySources = {"iterationTime", scheme(IndexNames[0], "Initialization"),
                                     scheme(IndexNames[0], "Initialization"), "hjbInitialConditions", "Theta*dT",
                                     "(1-Theta)*dT", "hjbStructuredGridBuilder", "data", "hjbBoundaryConditions",
                                     "tolerance", "numberOfPolicyIterations", "viewRefreshTimeStep", "allowedSize",
                                     "elasticityOfTheUtilityFunction", "hjbTimeStepCalculation"};
    // The position in bodySources is the Body's port number. Output 0 is used except in two
    // places: n = 2 takes F, the second output of its scheme, and n = 14 takes the number of time
    // steps, the second output of hjbTimeStepCalculation.
    for (int n = 0; n < bodySources.size(); ++n)
        d.edge(root, d.id(bodySources[n]), n == 2 || n == 14 ? 1 : 0, tB, n);
    d.edge(root, "hjbValueFunctionFileInit", 0, "hjbWriteValueFunctionInit", 0);
    d.edge(root, "hjbStructuredGridBuilder", 0, "hjbWriteValueFunctionInit", 1);
    d.edge(root, "hjbInitialConditions", 0, "hjbWriteValueFunctionInit", 2);
    d.edge(root, "iterationTime", 0, "hjbWriteValueFunctionInit", 3);
    d.edge(root, d.id("hjbTimeStepCalculation"), 1, d.id("hjbWriteValueFunctionInit"), 4);

    // The loop goes on while Iteration is less than the number of steps. Starting from 0 with 3
    // steps, it passes for 0, 1 and 2 and stops at 3.
    d.edge(tc, tC, 0, d.id("iterationTimeLowerSize"), 0, "input", "input");
    d.edge(tc, tC, 1, d.id("iterationTimeLowerSize"), 1, "input", "input");
    d.edge(tc, d.id("iterationTimeLowerSize"), 0, tC, 0, "output", "output");

    const unsigned condition = d.id("hjbValueFunctionSurfaceTimeCondition"), surface = d.id("HJBValueFunctionSurface"),
                   rhs = d.id("A*U*Theta*dT+U+F*Theta*dT"), incr = d.id("incrIterationTime");
    d.edge(tb, tB, 0, incr, 0, "input", "input");
    // The plot condition and the writer get the incremented iteration, not the incoming one, so
    // the first turn counts as step 1. Step 0 belongs to the nodes outside the loop.
    d.edge(tb, incr, 0, condition, 0);
    d.edge(tb, pB, 4, surface, 4);
    d.edge(tb, condition, 0, surface, 10);
    d.edge(tb, d.id("hjbValueFunctionSurfaceName"), 0, surface, 11);
    d.edge(tb, incr, 0, tB, 0, "output", "output");
    d.edge(tb, tB, 1, rhs, 0, "input", "input");
    d.edge(tb, tB, 2, rhs, 3, "input", "input");
    d.edge(tb, tB, 3, rhs, 1, "input", "input");
    d.edge(tb, tB, 4, rhs, 2, "input", "input");
    d.edge(tb, tB, 1, pB, 2, "input", "input");
    d.edge(tb, tB, 2, pB, 3, "input", "input");
    d.edge(tb, tB, 3, pB, 4, "input", "input");
    // The right-hand side is built once in a time step, from the A, F and U the step began with.
    // It enters the policy loop as the starred B, so it stays the same through the passes while A,
    // F and U change.
    d.edge(tb, rhs, 0, pB, 5);
    d.edge(tb, tB, 5, pB, 6, "input", "input");
    d.edge(tb, tB, 6, pB, 7, "input", "input");
    d.edge(tb, tB, 6, surface, 1, "input", "input");
    d.edge(tb, tB, 7, pB, 8, "input", "input");
    d.edge(tb, tB, 8, pB, 9, "input", "input");
    d.edge(tb, tB, 9, pC, 2, "input", "input");
    d.edge(tb, tB, 10, pC, 3, "input", "input");
    d.edge(tb, tB, 11, condition, 2, "input", "input");
    d.edge(tb, tB, 14, condition, 1, "input", "input");
    for (int k = 0; k < IndexNames.size(); ++k)
        d.edge(tb, tB, 15 + k, pB, 10 + k, "input", "input");
    // The last pass's A, F and U become the time loop's outputs and so the starting values of the
    // next step.
    d.edge(tb, pB, 2, tB, 1, "output", "output");
    d.edge(tb, pB, 3, tB, 2, "output", "output");
    d.edge(tb, pB, 4, tB, 3, "output", "output");
    const unsigned writer = d.id("hjbWriteValueFunction");
    d.edge(tb, d.id("hjbValueFunctionFile"), 0, writer, 0);
    d.edge(tb, tB, 6, writer, 1, "input", "input");
    d.edge(tb, pB, 4, writer, 2);
    d.edge(tb, incr, 0, writer, 3);
    d.edge(tb, tB, 14, writer, 4, "input", "input");

    // Edges of the policy-iteration loop.
    d.edge(tb, d.id("iterationPolicy"), 0, pB, 0);
    d.edge(tb, d.id("hjbStopCriteriumPolicy"), 0, pB, 1);
    auto id = [&d](const char *title) { return d.id(QLatin1String(title)); };
    // Together the nodes compute (iteration == 0 or criterion >= tolerance) and iteration < limit.
    // The first pass is thus made whatever the criterion is, unless the limit is 0. With a
    // tolerance of 0.01, a criterion of 0.015625 asks for another pass and 0.0078125 ends the
    // loop.
    d.edge(pc, pC, 0, id("iterationPolicyLowerSize"), 0, "input", "input");
    d.edge(pc, pC, 3, id("iterationPolicyLowerSize"), 1, "input", "input");
    d.edge(pc, pC, 0, id("iterationPolicyEqual0"), 0, "input", "input");
    d.edge(pc, id("iterationPolicyMin"), 0, id("iterationPolicyEqual0"), 1);
    d.edge(pc, pC, 1, id("tolerancePolicyGreaterSize"), 0, "input", "input");
    d.edge(pc, pC, 2, id("tolerancePolicyGreaterSize"), 1, "input", "input");
    d.edge(pc, id("iterationPolicyEqual0"), 0, id("iterationEqual0OrStopCriteriumPolicy"), 0);
    d.edge(pc, id("tolerancePolicyGreaterSize"), 0, id("iterationEqual0OrStopCriteriumPolicy"), 1);
    d.edge(pc, id("iterationPolicyLowerSize"), 0, id("iterationLowerSizeAndStopCriteriumPolicy"), 0);
    d.edge(pc, id("iterationEqual0OrStopCriteriumPolicy"), 0, id("iterationLowerSizeAndStopCriteriumPolicy"), 1);
    d.edge(pc, id("iterationLowerSizeAndStopCriteriumPolicy"), 0, pC, 0, "output", "output");

    const unsigned solver = id("sparseSystemSolver"), criterion = id("hjbPolicyIterationStopCriterium"),
                   matrix = id("Id-(1-Theta)*dT*A"), rhsF = id("B+(1-Theta)*dT*F");
    d.edge(pb, pB, 0, id("incrIterationPolicy"), 0, "input", "input");
    d.edge(pb, id("incrIterationPolicy"), 0, pB, 0, "output", "output");
    d.edge(pb, pB, 1, criterion, 0, "input", "input");
    d.edge(pb, pB, 4, solver, 1, "input", "input");
    d.edge(pb, pB, 4, criterion, 1, "input", "input");
    // The same kind of node as the right-hand side of the time step, but with port 0, where that
    // one takes A, left unwired. B goes in where U went there, which leaves B + (1-Theta)*dT*F.
    d.edge(pb, pB, 5, rhsF, 1, "input", "input");
    d.edge(pb, pB, 6, matrix, 1, "input", "input");
    d.edge(pb, pB, 6, rhsF, 2, "input", "input");
    d.edge(pb, matrix, 0, solver, 0);
    d.edge(pb, rhsF, 0, solver, 2);
    // The criterion compares the U that entered the pass, on port 1, with the solver's new U on
    // port 2. The solver gets the entering U too.
    d.edge(pb, solver, 0, criterion, 2);
    d.edge(pb, solver, 0, pB, 4, "output", "output");
    d.edge(pb, criterion, 0, pB, 1, "output", "output");
    for (int j = 0; j < IndexNames.size(); ++j) {
        const unsigned s = d.id(scheme(IndexNames[j], "PolicyIteration"));
        d.edge(pb, pB, 10 + j, s, 3, "input", "input");
        if (j == 0) {
            d.edge(pb, pB, 2, s, 0, "input", "input");
            // F is set to zero before the interior scheme in each pass; without this the scheme
            // would start from the F of the pass before. The scalar goes to port 2, and port 1
            // stays unwired.
            d.edge(pb, pB, 3, id("F_reset"), 0, "input", "input");
            d.edge(pb, id("nullValuesForF"), 0, id("F_reset"), 2);
            d.edge(pb, id("F_reset"), 0, s, 1);
        } else {
            const unsigned p = d.id(scheme(IndexNames[j - 1], "PolicyIteration"));
            d.edge(pb, p, 0, s, 0);
            // The scheme at the end of the chain feeds the matrix, the right-hand side and the
            // Body's outputs. The solver therefore works on the A and F of this pass, after both
            // schemes have run.
            d.edge(pb, s, 0, matrix, 0);
            d.edge(pb, s, 0, pB, 2, "output", "output");
            d.edge(pb, p, 1, s, 1);
            d.edge(pb, s, 1, rhsF, 3);
            d.edge(pb, s, 1, pB, 3, "output", "output");
            d.edge(pb, pB, 9, s, 6, "input", "input");
        }
        d.edge(pb, pB, 4, s, 5, "input", "input");
        d.edge(pb, pB, 7, s, 2, "input", "input");
        d.edge(pb, pB, 8, s, 4, "input", "input");
    }
    return d;
}

// Gives each test a fresh graph and scene, with helpers that search and count through nested loop
// blocks as well as the root.
class HJBComposition : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ensureApplication();
        // The log is shared between tests, so entries left by an earlier one would spoil the
        // comparison.
        clearTestLog();
        // The callback captures this, so it must be gone before the fixture is; TearDown
        // unsubscribes it. Messages with a level below 256 are not kept.
        subscription = jnxLogger::instance()->subscribe([this](int level, const QString &message) {
            if (level >= 256)
                errors << message;
        });
        scene.setGraph(&graph);
        reader.setFactory(&factory);
        reader.setScene(&scene);
        reader.setGraph(&graph);
        writer.setScene(&scene);
        evaluator.setGraph(&graph);
    }
    void TearDown() override { jnxLogger::instance()->unsubscribe(subscription); }

    // The scene node titled title, anywhere in the composition.
    jnxComposerSceneNode *find(const QString &title, jnxComposerSceneNodeComposite *scope = nullptr) const
    {
        // Depth first: a node is checked before the blocks inside it, and the first match wins.
        // Gives nullptr when no title matches. A null scope means the root.
        for (jnxComposerSceneNode *node : (scope ? scope : scene.root())->nodes()) {
            if (node->title() == title)
                return node;
            if (auto *loop = dynamic_cast<jnxComposerSceneNodeControl *>(node))
                for (jnxComposerSceneNodeComposite *block : loop->blocks())
                    if (jnxComposerSceneNode *found = find(title, block))
                        return found;
        }
        return nullptr;
    }
    StandInNode *standIn(const QString &title) const
    {
        jnxComposerSceneNode *node = find(title);
        // Null both when the title is missing and when the wrapped node is of another type, so
        // callers check the result before using it.
        return node ? dynamic_cast<StandInNode *>(node->wrapee()) : nullptr;
    }
    int edges(jnxComposerSceneNodeComposite *scope = nullptr) const
    {
        scope = scope ? scope : scene.root();
        // Counts the scope's own edges and then adds those of the blocks of its loops, to any
        // depth, to match a count over the whole text.
        int count = scope->edges().size();
        for (jnxComposerSceneNode *node : scope->nodes())
            if (auto *loop = dynamic_cast<jnxComposerSceneNodeControl *>(node))
                for (jnxComposerSceneNodeComposite *block : loop->blocks())
                    count += edges(block);
        return count;
    }

    int subscription = 0;
    QStringList errors;
    StandInFactory factory;
    // Members are destroyed in reverse order, so the evaluator, writer, reader and scene go before
    // the graph they were given, and the factory goes last of these.
    jnxComposerGraph graph;
    jnxComposerScene scene;
    jnxComposerReader reader;
    jnxComposerWriter writer;
    jnxComposerEvaluator evaluator;
};

// The number of edges the text asks for. Compared with edges(), it shows whether the reader
// dropped one.
int edgeCount(const QString &text)
{
    return text.count(QStringLiteral("<edge>"));
}
}

TEST_F(HJBComposition, ReadsWithEveryEdgeAndRoundTrips)
{
    const QString text = hjbDocument("0.01", "100").text();
    ASSERT_TRUE(reader.readString(text)) << errors.join('\n').toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(edges(), edgeCount(text));
    // The document hands out 80 ids, ten of them to the two loops. That leaves 70 leaves, and the
    // loops themselves bring the count to 72.
    EXPECT_EQ(text.count(QStringLiteral("<node ")), 72);
    EXPECT_EQ(writer.toString(), text);
    // Makes sure the text compared above really holds a fractional position, so that the equality
    // covers it.
    EXPECT_TRUE(text.contains(QStringLiteral("x=\"4544.44\"")));

    QTemporaryDir dir;
    for (const auto type : {jnxComposerWriter::Ascii, jnxComposerWriter::Binary}) {
        const QString file = dir.filePath(QStringLiteral("hjb%1.vmq").arg(int(type)));
        ASSERT_TRUE(writer.write(file, type));
        // Empties the scene so that what is compared next can only come from the file. The second
        // turn writes the scene read back in the first.
        scene.clear();
        ASSERT_TRUE(reader.read(file));
        EXPECT_EQ(writer.toString(), text);
    }
}

TEST_F(HJBComposition, RunsBothLoopsWithStandInNodes)
{
    const double tolerance = 0.01;
    factory.timeSteps = 3;
    ASSERT_TRUE(reader.readString(hjbDocument("0.01", "100").text())) << errors.join('\n').toStdString();
    ASSERT_TRUE(evaluator.run());

    // Independent account: U starts at 1; each policy pass halves it and the
    // stop criterion is the change, so a time step makes the passes that
    // bring the change below the tolerance (at least one).
    QStringList expected = {"write:0:3:1", "surface:all:1"};
    // With tolerance 0.01 the first step needs 7 passes, as the change goes from 0.5 down to
    // 0.015625 and then 0.0078125. U is then 0.0078125, so steps 2 and 3 make one pass each and
    // end at 0.00390625 and 0.001953125. That makes 9 solves in all.
    double u = 1.0;
    for (int t = 1; t <= 3; ++t) {
        double change = 0.0;
        int passes = 0;
        do {
            change = u / 2;
            u /= 2;
            ++passes;
            expected << "solve";
        } while (passes < 100 && change >= tolerance);
        const QString z = QString::number(u);
        expected << QStringLiteral("write:%1:3:%2").arg(t).arg(z);
        // The surface is drawn at multiples of the refresh step 2 and at the last step, so at
        // steps 2 and 3 but not at 1.
        if (t % 2 == 0 || t == 3)
            expected << QStringLiteral("surface:%1:%2").arg(t).arg(z);
    }
    QStringList log = testLog();
    // The writer and the surface of one turn run in id order; compare turns
    // as sets where they share a turn.
    EXPECT_EQ(log.count("solve"), expected.count("solve"));
    // Sorting gives up the order but keeps duplicates, so the number of equal entries still has to
    // match.
    std::sort(log.begin(), log.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(log, expected);

    // Grid and Data feed both schemes of a policy pass through block ports:
    // each gets the very objects their producers own.
    StandInNode *grid = standIn("hjbStructuredGridBuilder");
    StandInNode *data = standIn("data");
    ASSERT_TRUE(grid && data);
    for (const QString &index : IndexNames) {
        StandInNode *s = standIn("hjbDiscreteScheme" + index + "PolicyIteration");
        ASSERT_NE(s, nullptr);
        // Inputs 2 and 4 are the grid and data ports wired in hjbDocument. Comparing addresses,
        // not values, would expose a copy made on the way through the two nested Bodies.
        EXPECT_EQ(s->received(2), &grid->object<StandInGrid>(0));
        EXPECT_EQ(s->received(4), &data->object<StandInModel>(0));
    }
    // "F_reset" hands the interior scheme the loop's F, filled with zeros.
    StandInNode *interior = standIn("hjbDiscreteScheme" + IndexNames[0] + "PolicyIteration");
    // The cast is unchecked and relies on input 1 carrying a vector of doubles. Its four entries
    // are as many as 2 emission values times 2 spot values give grid points.
    auto *f = static_cast<const jnxContainerVector<double> *>(interior->received(1));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(*f, jnxContainerVector<double>(4, 0.0));
}

TEST_F(HJBComposition, ARefusedEdgeFailsTheReadNamingIt)
{
    // The real "nullValuesForF" wired straight into the scheme's vector input.
    QString text = hjbDocument("0.01", "100").text();
    // Built a second time to look up ids, which the plain text does not offer. The same arguments
    // give the same calls in the same order, and so the same ids.
    HJBDocument d = hjbDocument("0.01", "100");
    const QString scheme = "hjbDiscreteScheme" + IndexNames[0] + "PolicyIteration";
    const QString original = docEdge(d.id("F_reset"), 0, d.id(scheme), 1);
    // Without this check a changed wiring in hjbDocument would make the replacement do nothing,
    // and the test would read an intact document.
    ASSERT_TRUE(text.contains(original));
    text.replace(original, docEdge(d.id("nullValuesForF"), 0, d.id(scheme), 1));
    EXPECT_FALSE(reader.readString(text));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().contains(QStringLiteral("Edge from node \"nullValuesForF\" (id %1) output port 0 to node \"%2\" "
                                                       "(id %3) input port 1")
                                            .arg(d.id("nullValuesForF"))
                                            .arg(scheme)
                                            .arg(d.id(scheme))))
        << errors.first().toStdString();
    // One edge was swapped for another, so the text still asks for as many as before. The failed
    // read leaves the rest of the edges in the scene and lacks just the refused one.
    EXPECT_EQ(edges(), edgeCount(text) - 1);
}
