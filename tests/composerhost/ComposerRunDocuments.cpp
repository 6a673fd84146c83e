/*
 * Builds the text of node-graph compositions: a spot simulation feeding a curve or histogram plot,
 * and a two-dimensional HJB solve whose time-step loop contains a policy-iteration loop. Each
 * public function fills a local Document with nodes, loops and edges, then turns it into text in
 * one final call. Edges name ports by number and nodes by title, so a node must be added before an
 * edge looks up its id. Loop contents are filed under scope names derived from the loop's title
 * and are expanded recursively when the text is produced.
 */
#include "ComposerRunDocuments.h"

#include "jnxComposerTestDocuments.h"

#include <velorinWallClock.h>

#include <QHash>
#include <QMap>
#include <QStringList>

#include <tuple>

namespace {
// A composition built scope by scope: nodes take ids in order of addition,
// a loop five (Body block, Conditional block, node, header, footer).
class Document
{
public:
    // Port names and geometry of a loop. The position of a name in its list is the port number
    // that edges use, so inserting a name shifts the ports after it and the matching edges have to
    // follow.
    struct Loop
    {
        QStringList condition, bodyIn, bodyOut;
        int w = 0, h = 0;
        QString x, y;
    };

    // Titles are the lookup keys for ids across all scopes, not within one scope. Adding a second
    // node with the same title redirects later lookups to the newer id, though both nodes stay in
    // the text.
    void node(const QString &scope, const QString &title, const QString &kind, const QStringList &values = {},
              int x = 0, int y = 0)
    {
        m_ids.insert(title, m_next++);
        // Process kinds name their implementation in an element of its own.
        const bool process = kind.contains(QLatin1String("Abstract"));
        // The id written into the text is the one just stored, so the insertion above has to come
        // first. A process kind passes no values here; its first value goes into the
        // implementation element below.
        QString text = docLeaf(m_ids.value(title), title, kind, process ? QStringList() : values, QString::number(x),
                               QString::number(y));
        // The element is placed just before the closing node tag by counting back that tag's
        // length, which requires the leaf text to end exactly with the tag, with no newline after
        // it.
        if (process)
            text.insert(text.size() - int(qstrlen("</node>")),
                        QStringLiteral("<implementation>%1</implementation>").arg(values.value(0)));
        m_nodes[scope] << text;
    }
    // Queues only a marker, an at sign followed by the title, in the enclosing scope. The loop's
    // text is made later by scope(), so nodes and edges can still be added to its Body and
    // Conditional after this call.
    void loop(const QString &scope, const QString &title, const Loop &loop)
    {
        // The title maps to the loop node, third of the five ids. If the next free id is 60, the
        // Body is 60, the Conditional 61, the node 62, and the next addition gets 65.
        m_ids.insert(title, m_next + 2);
        m_next += 5;
        m_loops.insert(title, loop);
        m_nodes[scope] << QLatin1Char('@') + title;
    }
    // An unknown title gives 0, which is also the id of the first node added, so a misspelt title
    // or an edge made too early connects to that node without any error.
    unsigned id(const QString &title) const { return m_ids.value(title); }
    // These two count back from the loop node's id and therefore depend on the order of ids
    // reserved in loop(); they make sense only for titles added through loop().
    unsigned body(const QString &loop) const { return id(loop) - 2; }
    unsigned condition(const QString &loop) const { return id(loop) - 1; }

    // The port types default to an ordinary output-to-input connection. Edges that touch a loop's
    // block from inside need them set, because a block's input port acts there as a source and its
    // output port as a destination.
    void edge(const QString &scope, unsigned source, int sourcePort, unsigned destination, int destinationPort,
              const QString &sourceType = "output", const QString &destinationType = "input")
    {
        m_edges[scope] << docEdge(source, sourcePort, destination, destinationPort, sourceType, destinationType);
    }
    void edge(const QString &scope, const QString &source, int sourcePort, const QString &destination,
              int destinationPort)
    {
        edge(scope, id(source), sourcePort, id(destination), destinationPort);
    }
    // A block port (block id) into a node of the block.
    void in(const QString &scope, unsigned block, int port, const QString &destination, int destinationPort)
    {
        edge(scope, block, port, id(destination), destinationPort, "input", "input");
    }
    // A node of the block into a block output port.
    void out(const QString &scope, const QString &source, int sourcePort, unsigned block, int port)
    {
        edge(scope, id(source), sourcePort, block, port, "output", "output");
    }

    // Only scopes reachable from root are written. Nodes or edges filed under a scope name that
    // matches no loop's title plus Body or Conditional are left out silently.
    QString text() const { return docWrap(scope("root")); }

private:
    // Writes the nodes of a scope in order of addition, then its edges. A loop marker is replaced
    // by the loop's full text, which calls this method again for its two inner scopes, so nesting
    // may be of any depth as long as no loop contains itself.
    QString scope(const QString &name) const
    {
        QString text;
        for (const QString &item : m_nodes.value(name)) {
            // The leading at sign alone tells a loop marker from finished node text, so leaf text
            // must not start with that character.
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

    // The next free id, shared by all scopes: ids are unique within the document, not just within
    // a loop.
    unsigned m_next = 0;
    QHash<QString, unsigned> m_ids;
    // Both are keyed by scope name: root, or a loop's title followed by Body or Conditional.
    QMap<QString, QStringList> m_nodes, m_edges;
    QMap<QString, Loop> m_loops;
};

// Reference period from start, hours long, in the given unit of time.
void referencePeriod(Document &d, const QDateTime &start, int hours, const QString &unit, int x, int y)
{
    // The 64-bit factor keeps the product from overflowing int, which a plain multiplication would
    // do from 596524 hours on. From midnight on 1 January, 3 hours end the same day at 03:00,
    // while 48 hours end at midnight on 3 January.
    const QDateTime end = start.addSecs(3600LL * hours);
    // The order is significant: the index of a title is both its place in the values list and the
    // input port it feeds on the period node.
    const QStringList titles = {"startDate", "startHour", "endDate", "endHour", "unitOfTime"};
    const QStringList values = {velorinWallClock::dateText(start.date()), velorinWallClock::hourText(start.time()),
                                velorinWallClock::dateText(end.date()), velorinWallClock::hourText(end.time()), unit};
    d.node("root", "referencePeriod", "velorinReferencePeriod", {}, x + 200, y + 100);
    for (int k = 0; k < titles.size(); ++k) {
        d.node("root", titles[k], "string", {values[k]}, x, y + 40 * k);
        d.edge("root", titles[k], 0, "referencePeriod", k);
    }
}

// An Ornstein-Uhlenbeck spot model.
void spot(Document &d, int x, int y)
{
    // Like the reference period, this uses fixed titles, so a document can hold only one spot
    // model without its ids being replaced.
    d.node("root", "spot", "velorinSpot", {}, x + 200, y + 100);
    // Listed in port order: spotType feeds port 0 of the spot node and meanReversion port 4.
    const QList<std::tuple<const char *, const char *, const char *>> inputs = {
        {"spotType", "integer", "2"}, {"spotScale", "real", "1"}, {"volatility", "real", "0.8"},
        {"meanParameter", "real", "1.2"}, {"meanReversion", "real", "1.5"}};
    for (int k = 0; k < inputs.size(); ++k) {
        const auto &[title, kind, value] = inputs[k];
        d.node("root", title, kind, {value}, x, y + 40 * k);
        d.edge("root", title, 0, "spot", k);
    }
}

// The spot simulation, its time and price vectors fed to the ports x and y of
// a plot node.
QString spotPlotDocument(const QDateTime &start, int hours, double initialPrice, const QString &title,
                         const QString &kind, int x, int y)
{
    // In this function x and y are input ports of the plot node, unlike the canvas coordinates of
    // the two helpers called next.
    Document d;
    referencePeriod(d, start, hours, "Day", 0, 0);
    spot(d, 0, 300);
    d.node("root", "simulationTimeStep", "real", {"1"}, 250, 550);
    // QString::number keeps six significant digits by default, so a price of 1234.567 is written
    // as 1234.57.
    d.node("root", "initialSpotPrice", "real", {QString::number(initialPrice)}, 250, 600);
    d.node("root", "simulateSpot", "velorinAbstractSimulateSpot", {"velorinSimulateSpot"}, 500, 250);
    d.node("root", title, kind, {}, 750, 250);
    d.edge("root", "spot", 0, "simulateSpot", 0);
    d.edge("root", "referencePeriod", 0, "simulateSpot", 1);
    d.edge("root", "simulationTimeStep", 0, "simulateSpot", 2);
    d.edge("root", "initialSpotPrice", 0, "simulateSpot", 3);
    // Output 0 of the simulation goes to the plot's x port and output 1 to its y port. The two
    // plot kinds number these inputs differently, which is why the callers pass them.
    d.edge("root", "simulateSpot", 0, title, x);
    d.edge("root", "simulateSpot", 1, title, y);
    return d.text();
}
} // namespace

// The curve plot takes the two vectors on ports 1 and 2; its port 0 stays unconnected.
QString spotSimulationDocument(const QDateTime &start, int hours, double initialPrice)
{
    return spotPlotDocument(start, hours, initialPrice, "spotCurves", "velorinPlotCurves", 1, 2);
}

// Same simulation as the curve document, but the histogram takes the vectors on ports 0 and 1.
QString spotHistogramDocument(const QDateTime &start, int hours, double initialPrice)
{
    return spotPlotDocument(start, hours, initialPrice, "spotHistogram", "velorinPlotHistogram", 0, 1);
}

// Adds the nodes and loops first and the edges afterwards, since edges look up ids by title. Grid
// size, step cap, tolerance, policy-iteration cap and output file come from the settings; the
// market, portfolio and grid bounds are fixed here.
QString hjbDocument(const HJBSettings &s)
{
    Document d;
    const QString root = "root", time = "WhileIteLowNumbOfTimeStep", policy = "WhileIteLowNumbOfPolicyIteration";
    // These must be exactly the loop titles with Body and Conditional appended, because the text
    // is assembled from scopes of those names.
    const QString tb = time + "Body", tc = time + "Conditional", pb = policy + "Body", pc = policy + "Conditional";
    // The order matters throughout: it selects the scheme for each set, the order in which the
    // schemes are chained and the loop ports that carry the sets.
    const QStringList indexNames = {"gridIndexesInside", "gridIndexesAllBoundaries"};

    // Market and portfolio: one plant, its tax, utility, wealth, emission and
    // control, joined in "data".
    // Three hours in hourly implicit steps: a cap of three time steps covers them.
    referencePeriod(d, velorinWallClock::dateTime(QDate(2011, 1, 1), QTime(0, 0)), 3, "Hour", 0, 0);
    spot(d, 0, 250);
    // Each entry gives a constant, the model it feeds and the input port there. Port 0 of wealth
    // and of emission is missing because the power array feeds it further down.
    const QList<std::tuple<const char *, const char *, int>> reals = {
        {"plantCapacity", "powerPlant", 0}, {"plantEmissionRate", "powerPlant", 1}, {"plantCost", "powerPlant", 2},
        {"taxRate", "tax", 0}, {"taxAllocation", "tax", 1}, {"wealthPrice", "wealth", 1},
        {"wealthOtcProduction", "wealth", 2}, {"wealthInitial", "wealth", 3}, {"emissionInitial", "emission", 1}};
    // Parallel to the list above by index, so plantCapacity is 10 and emissionInitial is 1. An
    // entry added to one needs its partner at the same place in the other.
    const char *realValues[] = {"10", "20", "0.5", "4", "30", "2", "50", "100", "1"};
    for (int k = 0; k < reals.size(); ++k)
        d.node(root, std::get<0>(reals[k]), "real", {realValues[k]}, 400, 40 * k);
    const QList<std::tuple<const char *, const char *, int, int>> models = {
        {"powerPlant", "velorinPowerPlant", 650, 0},   {"powerArray", "velorinPowerArray", 850, 0},
        {"tax", "velorinTax", 650, 150},               {"utility", "velorinUtility", 850, 300},
        {"wealth", "velorinWealth", 1050, 100},        {"emission", "velorinEmission", 1050, 250},
        {"control", "velorinControl", 1050, 400},      {"data", "velorinData", 1300, 250}};
    for (const auto &[title, kind, x, y] : models)
        d.node(root, title, kind, {}, x, y);
    d.node(root, "elasticityOfTheUtilityFunction", "real", {"0.01"}, 650, 300);
    for (int k = 0; k < reals.size(); ++k)
        d.edge(root, std::get<0>(reals[k]), 0, std::get<1>(reals[k]), std::get<2>(reals[k]));
    d.edge(root, "powerPlant", 0, "powerArray", 0);
    d.edge(root, "elasticityOfTheUtilityFunction", 0, "utility", 0);
    for (const char *model : {"wealth", "emission", "control"})
        d.edge(root, "powerArray", 0, model, 0);
    d.edge(root, "utility", 0, "control", 1);
    d.edge(root, "tax", 0, "control", 2);
    // Listed in the order of the input ports of the data node, from spot on port 0 to powerArray
    // on port 6.
    const QStringList joined = {"spot", "emission", "wealth", "control", "utility", "tax", "powerArray"};
    for (int k = 0; k < joined.size(); ++k)
        d.edge(root, joined[k], 0, "data", k);

    // HJB data and the grid.
    const QString points = QString::number(s.points);
    // Theta is 0, so the weight (1-Theta)*dT equals dT and Theta*dT vanishes, which makes the
    // steps fully implicit. Both grid axes get the same number of points.
    const QList<std::tuple<const char *, const char *, QString>> settings = {
        {"simulationTimeStep", "real", "1"}, {"maximumNumberOfTimeSteps", "integer", QString::number(s.maximumTimeSteps)},
        {"theta", "real", "0"}, {"CFL", "real", "0.9"}, {"emissionName", "string", "Emission"},
        {"emissionMinValue", "real", "0"}, {"emissionMaxValue", "real", "2"}, {"emissionNumberOfValues", "integer", points},
        {"spotName", "string", "Spot"}, {"spotMinValue", "real", "10"}, {"spotMaxValue", "real", "40"},
        {"spotNumberOfValues", "integer", points}, {"tolerance", "real", s.tolerance},
        {"numberOfPolicyIterations", "integer", QString::number(s.policyIterations)},
        {"viewRefreshTimeStep", "integer", "1"}, {"allowedSize", "real", "1"}};
    for (int k = 0; k < settings.size(); ++k) {
        const auto &[title, kind, value] = settings[k];
        // Eight nodes to a column: entry 7 lands at 1600, 880 and entry 8 starts the next column
        // at 1800, 600.
        d.node(root, title, kind, {value}, 1600 + 200 * (k / 8), 600 + 40 * (k % 8));
    }
    // The grid is built as a chain: the reset feeds the emission builder, whose result feeds the
    // spot builder. The last one, hjbStructuredGridBuilder, therefore stands for the grid with
    // both axes and is the one other nodes connect to.
    d.node(root, "hjbStructuredGridReset", "velorinStructuredGridReset", {}, 2000, 600);
    d.node(root, "hjbStructuredGridBuilderEmission", "velorinStructuredGridBuilder", {}, 2200, 400);
    d.node(root, "hjbStructuredGridBuilder", "velorinStructuredGridBuilder", {}, 2400, 400);
    d.node(root, "U", "velorinHJBVectorBuilder", {}, 2600, 300);
    d.node(root, "A", "velorinSparseMatrixBuilder", {}, 2600, 400);
    d.node(root, "F", "velorinHJBVectorBuilder", {}, 2600, 500);
    d.node(root, "insideFlag", "string", {"Inside"}, 2600, 650);
    d.node(root, "allBoundariesFlag", "string", {"All boundaries"}, 2600, 750);
    d.node(root, "gridIndexesInside", "velorinStructuredGridIndexes", {}, 2800, 650);
    d.node(root, "gridIndexesAllBoundaries", "velorinStructuredGridIndexes", {}, 2800, 800);
    d.node(root, "hjbInitialConditions", "velorinHJBAbstractInitialConditions",
           {"velorinHJB2DInitialConditionsExpUtility"}, 2800, 250);
    d.node(root, "hjbBoundaryConditions", "velorinHJBAbstractBoundaryConditions",
           {"velorinHJB2DNeumannBoundaryConditions"}, 2800, 950);
    d.node(root, "hjbTimeStepCalculation", "velorinHJBAbstractTimeStepCalculation",
           {"velorinHJB2DTimeStepCalculation"}, 2200, 0);
    // Paired with the index sets by position: the centred scheme for the inside points, the
    // Neumann scheme for the boundaries.
    const QStringList schemes = {"velorinHJB2DDiscreteSchemePosCenter", "velorinHJB2DDiscreteSchemePosBoundaryNeumann"};
    // Makes titles that stay unique, since each scheme occurs once at root with the suffix
    // Initialization and once in the policy loop with PolicyIteration.
    auto scheme = [](const QString &index, const QString &suffix) { return "hjbDiscreteScheme" + index + suffix; };
    for (int j = 0; j < indexNames.size(); ++j)
        d.node(root, scheme(indexNames[j], "Initialization"), "velorinHJBAbstractDiscreteScheme", {schemes[j]},
               3100 + 300 * j, 500);

    // The time-step loop.
    Document::Loop t;
    // Names without a star also appear among the Body outputs and are carried from turn to turn;
    // starred names are inputs only. The same convention holds for the policy loop.
    t.condition = QStringList{"Iteration", "NumberOfTimeSteps*"};
    t.bodyIn = QStringList{"Iteration", "A", "F", "U", "ThetaDt*", "(1-Theta)Dt*", "Grid*", "Data*",
                           "BoundaryConditions*", "Tolerance*", "NumberOfPolicyIterations*", "PlotTimeCondition*",
                           "AllowedSize*", "ElasticityOfTheUtilityFunction*", "NumberOfTimeSteps*"};
    // The fifteen names above take ports 0 to 14, so the index sets come in on ports 15 and 16.
    for (const QString &name : indexNames)
        t.bodyIn << name + "*";
    t.bodyOut = QStringList{"Iteration", "A", "F", "U"};
    t.w = 2500;
    t.h = 1100;
    t.x = "3900";
    t.y = "200";
    d.loop(root, time, t);
    d.node(root, "iterationTime", "integer", {"0"}, 3600, 300);
    d.node(root, "Theta*dT", "mult", {}, 3500, 400);
    d.node(root, "(1-Theta)*dT", "minus", {}, 3600, 500);
    d.node(tc, "iterationTimeLowerSize", "lt", {}, 4150, 250);
    d.node(tb, "incrIterationTime", "incr", {}, 4025, 400);
    d.node(tb, "A*U*Theta*dT+U+F*Theta*dT", "velorinHJBVectorBuilderRHS", {}, 4025, 500);
    // The root writer stores the initial slice and the writer in the loop stores one per turn,
    // both under the same file name.
    d.node(root, "hjbValueFunctionFileInit", "string", {s.valueFunctionFile}, 3300, 0);
    d.node(root, "hjbWriteValueFunctionInit", "velorinHJBWriteValueFunction", {}, 3600, 0);
    d.node(tb, "hjbValueFunctionFile", "string", {s.valueFunctionFile}, 5800, 400);
    d.node(tb, "hjbWriteValueFunction", "velorinHJBWriteValueFunction", {}, 6000, 400);

    // The policy-iteration loop in the time loop's Body.
    Document::Loop p;
    p.condition = QStringList{"Iteration", "StopCriterium", "Tolerance*", "NumberOfPolicyIterations*"};
    p.bodyIn = QStringList{"Iteration", "StopCriterium", "A", "F", "U", "B*", "(1-Theta)Dt*", "Grid*", "Data*",
                           "BoundaryConditions*"};
    // Ten names precede these, so the index sets arrive on ports 10 and 11 here, not on 15 and 16
    // as in the time loop.
    for (const QString &name : indexNames)
        p.bodyIn << name + "*";
    p.bodyOut = QStringList{"Iteration", "StopCriterium", "A", "F", "U"};
    p.w = 1600;
    p.h = 600;
    p.x = "4300";
    p.y = "600";
    d.loop(tb, policy, p);
    // The starting counter and criterion sit in the time loop's Body, not at root, so the policy
    // loop starts again from 0 at every time step.
    d.node(tb, "iterationPolicy", "integer", {"0"}, 4100, 700);
    d.node(tb, "hjbStopCriteriumPolicy", "real", {"0"}, 4100, 800);
    d.node(pc, "iterationPolicyMin", "integer", {"0"}, 4477, 700);
    d.node(pc, "iterationPolicyEqual0", "equal", {}, 4655, 700);
    d.node(pc, "iterationPolicyLowerSize", "lt", {}, 5011, 700);
    d.node(pc, "tolerancePolicyGreaterSize", "gte", {}, 4833, 700);
    d.node(pc, "iterationEqual0OrStopCriteriumPolicy", "or", {}, 5011, 700);
    d.node(pc, "iterationLowerSizeAndStopCriteriumPolicy", "and", {}, 5188, 700);
    d.node(pb, "incrIterationPolicy", "incr", {}, 4655, 850);
    d.node(pb, "nullValuesForF", "real", {"0"}, 4344, 1000);
    d.node(pb, "F_reset", "array_scalar", {}, 4500, 950);
    d.node(pb, "Id-(1-Theta)*dT*A", "velorinHJBSparseMatrixBuilderSolver", {}, 5277, 950);
    d.node(pb, "B+(1-Theta)*dT*F", "velorinHJBVectorBuilderRHS", {}, 5277, 1050);
    d.node(pb, "sparseSystemSolver", "velorinAbstractSparseSystemSolver", {"velorinSparseSystemSolverSparskitGMRES"},
           5455, 900);
    d.node(pb, "hjbPolicyIterationStopCriterium", "velorinHJBPolicyIterationStopCriterium", {}, 5633, 900);
    for (int j = 0; j < indexNames.size(); ++j)
        d.node(pb, scheme(indexNames[j], "PolicyIteration"), "velorinHJBAbstractDiscreteScheme", {schemes[j]},
               4655 + 300 * j, 870);

    // Edges at root: models, grid, initial and boundary conditions, schemes.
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
        {"allBoundariesFlag", 0, "gridIndexesAllBoundaries", 1}};
    for (const auto &[source, sourcePort, destination, destinationPort] : fixed)
        d.edge(root, source, sourcePort, destination, destinationPort);
    // A scheme's inputs are A, F, grid, indexes, data, values and boundary conditions on ports 0
    // to 6. The first scheme starts from the builders' A and F; the second continues from the
    // first one's outputs 0 and 1 and is the only one given boundary conditions.
    for (int j = 0; j < indexNames.size(); ++j) {
        const QString n = indexNames[j], sj = scheme(n, "Initialization");
        d.edge(root, n, 0, sj, 3);
        d.edge(root, d.id(n), 0, d.body(time), 15 + j);
        if (j == 0) {
            d.edge(root, "A", 0, sj, 0);
            d.edge(root, "F", 0, sj, 1);
        } else {
            const QString previous = scheme(indexNames[j - 1], "Initialization");
            d.edge(root, previous, 0, sj, 0);
            d.edge(root, previous, 1, sj, 1);
            d.edge(root, "hjbBoundaryConditions", 0, sj, 6);
        }
        d.edge(root, "hjbInitialConditions", 0, sj, 5);
        d.edge(root, "hjbStructuredGridBuilder", 0, sj, 2);
        d.edge(root, "data", 0, sj, 4);
    }

    // Into the time-step loop, and the initial value-function slice.
    const unsigned tB = d.body(time), tC = d.condition(time), pB = d.body(policy), pC = d.condition(policy);
    d.edge(root, "theta", 0, "Theta*dT", 0);
    d.edge(root, "hjbTimeStepCalculation", 0, "Theta*dT", 1);
    // dT goes to port 0 and Theta*dT to port 1, so the difference is dT - Theta*dT = (1-Theta)*dT.
    d.edge(root, "hjbTimeStepCalculation", 0, "(1-Theta)*dT", 0);
    d.edge(root, "Theta*dT", 0, "(1-Theta)*dT", 1);
    // Output 1 of the time-step calculation is the number of steps. It goes to the condition, to
    // the loop Body on port 14 and to the initial writer. The condition's port 0, Iteration, gets
    // no edge of its own from root.
    d.edge(root, d.id("hjbTimeStepCalculation"), 1, tC, 1);
    // Entry n feeds Body port n, so this list has to keep the order of the time loop's bodyIn
    // names. Sources are read at output 0 except for F on port 2 and the number of time steps on
    // port 14, which are second outputs.
    const QStringList bodySources = {"iterationTime", scheme(indexNames[0], "Initialization"),
                                     scheme(indexNames[0], "Initialization"), "hjbInitialConditions", "Theta*dT",
                                     "(1-Theta)*dT", "hjbStructuredGridBuilder", "data", "hjbBoundaryConditions",
                                     "tolerance", "numberOfPolicyIterations", "viewRefreshTimeStep", "allowedSize",
                                     "elasticityOfTheUtilityFunction", "hjbTimeStepCalculation"};
    for (int n = 0; n < bodySources.size(); ++n)
        d.edge(root, d.id(bodySources[n]), n == 2 || n == 14 ? 1 : 0, tB, n);
    d.edge(root, "hjbValueFunctionFileInit", 0, "hjbWriteValueFunctionInit", 0);
    d.edge(root, "hjbStructuredGridBuilder", 0, "hjbWriteValueFunctionInit", 1);
    d.edge(root, "hjbInitialConditions", 0, "hjbWriteValueFunctionInit", 2);
    // The initial slice is numbered 0. The writer inside the loop uses the counter after its
    // increment, so three time steps give slices 0, 1, 2 and 3.
    d.edge(root, "iterationTime", 0, "hjbWriteValueFunctionInit", 3);
    d.edge(root, d.id("hjbTimeStepCalculation"), 1, d.id("hjbWriteValueFunctionInit"), 4);

    // The time-step loop: Iteration < NumberOfTimeSteps; a turn forms the
    // explicit part, runs the policy loop and appends its value function.
    d.in(tc, tC, 0, "iterationTimeLowerSize", 0);
    d.in(tc, tC, 1, "iterationTimeLowerSize", 1);
    d.out(tc, "iterationTimeLowerSize", 0, tC, 0);
    const QString rhs = "A*U*Theta*dT+U+F*Theta*dT", incr = "incrIterationTime";
    d.in(tb, tB, 0, incr, 0);
    d.out(tb, incr, 0, tB, 0);
    // The right-hand-side node expects A, U, the time weight and F on ports 0 to 3, while the
    // block offers A, F, U and the weight, hence the crossed numbers. With Theta at 0 the
    // expression reduces to U, the previous slice.
    d.in(tb, tB, 1, rhs, 0);
    d.in(tb, tB, 2, rhs, 3);
    d.in(tb, tB, 3, rhs, 1);
    d.in(tb, tB, 4, rhs, 2);
    // Pairs of time-loop port and policy-loop port, shifted by one because StopCriterium takes
    // port 1 of the policy Body. Port 4, the explicit weight, is skipped: the policy loop receives
    // the finished right-hand side B on port 5 instead.
    const int policyInputs[][2] = {{1, 2}, {2, 3}, {3, 4}, {5, 6}, {6, 7}, {7, 8}, {8, 9}};
    for (const auto &[from, to] : policyInputs)
        d.edge(tb, tB, from, pB, to, "input", "input");
    d.edge(tb, d.id(rhs), 0, pB, 5);
    d.edge(tb, tB, 9, pC, 2, "input", "input");
    d.edge(tb, tB, 10, pC, 3, "input", "input");
    for (int k = 0; k < indexNames.size(); ++k)
        d.edge(tb, tB, 15 + k, pB, 10 + k, "input", "input");
    // A, F and U leave the policy loop on output ports 2 to 4 and become outputs 1 to 3 of the
    // time loop, again one lower for want of StopCriterium.
    for (int n = 1; n <= 3; ++n)
        d.edge(tb, pB, n + 1, tB, n, "output", "output");
    d.edge(tb, "hjbValueFunctionFile", 0, "hjbWriteValueFunction", 0);
    d.in(tb, tB, 6, "hjbWriteValueFunction", 1);
    // Takes U from the policy loop's output, so the slice written is the one just solved, not the
    // one the turn started with.
    d.edge(tb, pB, 4, d.id("hjbWriteValueFunction"), 2);
    d.edge(tb, incr, 0, "hjbWriteValueFunction", 3);
    d.in(tb, tB, 14, "hjbWriteValueFunction", 4);

    // The policy-iteration loop: while Iteration < Max and (Iteration == 0 or
    // StopCriterium >= Tolerance), solve (Id - (1-Theta)dT A) U = B + (1-Theta)dT F.
    d.edge(tb, d.id("iterationPolicy"), 0, pB, 0);
    d.edge(tb, d.id("hjbStopCriteriumPolicy"), 0, pB, 1);
    d.in(pc, pC, 0, "iterationPolicyLowerSize", 0);
    d.in(pc, pC, 3, "iterationPolicyLowerSize", 1);
    d.in(pc, pC, 0, "iterationPolicyEqual0", 0);
    d.edge(pc, "iterationPolicyMin", 0, "iterationPolicyEqual0", 1);
    d.in(pc, pC, 1, "tolerancePolicyGreaterSize", 0);
    d.in(pc, pC, 2, "tolerancePolicyGreaterSize", 1);
    d.edge(pc, "iterationPolicyEqual0", 0, "iterationEqual0OrStopCriteriumPolicy", 0);
    d.edge(pc, "tolerancePolicyGreaterSize", 0, "iterationEqual0OrStopCriteriumPolicy", 1);
    d.edge(pc, "iterationPolicyLowerSize", 0, "iterationLowerSizeAndStopCriteriumPolicy", 0);
    d.edge(pc, "iterationEqual0OrStopCriteriumPolicy", 0, "iterationLowerSizeAndStopCriteriumPolicy", 1);
    d.out(pc, "iterationLowerSizeAndStopCriteriumPolicy", 0, pC, 0);

    const QString solver = "sparseSystemSolver", criterion = "hjbPolicyIterationStopCriterium",
                  matrix = "Id-(1-Theta)*dT*A", rhsF = "B+(1-Theta)*dT*F";
    d.in(pb, pB, 0, "incrIterationPolicy", 0);
    d.out(pb, "incrIterationPolicy", 0, pB, 0);
    // The criterion node receives its previous value, the U that entered the turn and the newly
    // solved U on ports 0 to 2, and its result is carried to the next condition test.
    d.in(pb, pB, 1, criterion, 0);
    // The solver takes the matrix on port 0, the current U on port 1 and the right-hand side on
    // port 2.
    d.in(pb, pB, 4, solver, 1);
    d.in(pb, pB, 4, criterion, 1);
    // This node is of the same kind as the explicit right-hand side, with B in the place of U.
    // Port 0, where that one takes A, stays unconnected, so the term with A drops out and B +
    // (1-Theta)*dT*F remains.
    d.in(pb, pB, 5, rhsF, 1);
    d.in(pb, pB, 6, matrix, 1);
    d.in(pb, pB, 6, rhsF, 2);
    d.edge(pb, matrix, 0, solver, 0);
    d.edge(pb, rhsF, 0, solver, 2);
    d.edge(pb, solver, 0, criterion, 2);
    d.out(pb, solver, 0, pB, 4);
    d.out(pb, criterion, 0, pB, 1);
    // Reassembles A and F in every policy turn from the current U on port 4, using the same scheme
    // ports as at root. The grid, data and index sets come unchanged from the time loop.
    for (int j = 0; j < indexNames.size(); ++j) {
        const QString sj = scheme(indexNames[j], "PolicyIteration");
        d.in(pb, pB, 10 + j, sj, 3);
        if (j == 0) {
            d.in(pb, pB, 2, sj, 0);
            // F reaches the first scheme through F_reset together with the constant 0, while A
            // goes in directly from the block.
            d.in(pb, pB, 3, "F_reset", 0);
            d.edge(pb, "nullValuesForF", 0, "F_reset", 2);
            d.edge(pb, "F_reset", 0, sj, 1);
        } else {
            const QString previous = scheme(indexNames[j - 1], "PolicyIteration");
            d.edge(pb, previous, 0, sj, 0);
            // With two index sets the second scheme is the last, so its A and F go to the matrix,
            // the right-hand side and the loop outputs. A third set would need these edges moved
            // to the new last scheme, or two schemes would feed the same ports.
            d.edge(pb, sj, 0, matrix, 0);
            d.out(pb, sj, 0, pB, 2);
            d.edge(pb, previous, 1, sj, 1);
            d.edge(pb, sj, 1, rhsF, 3);
            d.out(pb, sj, 1, pB, 3);
            d.in(pb, pB, 9, sj, 6);
        }
        d.in(pb, pB, 4, sj, 5);
        d.in(pb, pB, 7, sj, 2);
        d.in(pb, pB, 8, sj, 4);
    }
    return d.text();
}
