/*
 * Wires two nested while loops into the composition record: an outer one over the time steps and,
 * in its Body, a policy iteration that solves a sparse linear system each turn. An outer turn
 * builds a right-hand side from A, F and U, hands it to the policy loop as B and takes that loop's
 * A, F and U back for its next turn. Nodes and frames are added before the edges that join them,
 * since edges look up their ends by node name or frame id. Port numbers are positions in the label
 * lists given to addWhile, so lists and edges have to change together.
 */
#include "velorinComposerTab.h"
#include "velorinComposerTabPrivate.h"

#include "velorinComposerTabHJBViews.h"
#include "velorinCompositionValues.h"

namespace {

// These two mark an edge that touches the frame of the loop it lies in: input when the value comes
// in through the frame, output when it leaves through it. Edges that meet the policy loop as one
// node among others in the time loop's Body carry no mark.
const QString input = QStringLiteral("input");
const QString output = QStringLiteral("output");

// Port labels of a while loop: the Conditional inputs, then the Body inputs
// with one proxy per index set, then the Body outputs.
QString loopPorts(const QString &conditional, const QString &body, const QStringList &indexNames,
                  const QString &outputs)
{
    // Spaces split the three groups and commas the labels within a group, so a label must hold
    // neither. A starred label is passed in but has no output; one without a star comes back among
    // the outputs. With index names P and Q, a Body list A,B becomes A,B,P*,Q*.
    QString ports = conditional + QLatin1Char(' ') + body;
    for (const QString &name : indexNames)
        ports += QLatin1Char(',') + name + QLatin1Char('*');
    return ports + QLatin1Char(' ') + outputs;
}

QString sparseSystemSolver(int linearSolver)
{
    // Value 3 has no case of its own: like any other unlisted value it takes the default, so the
    // result is a Jacobi solver and not an empty name.
    switch (linearSolver) {
    case 0: return QStringLiteral("velorinSparseSystemSolverSparskitBGSTAB");
    case 1: return QStringLiteral("velorinSparseSystemSolverSparskitGMRES");
    case 2: return QStringLiteral("velorinSparseSystemSolverSparskitCG");
    case 4: return QStringLiteral("velorinSparseSystemSolverGaussSeidel");
    default: return QStringLiteral("velorinSparseSystemSolverJacobi");
    }
}

// The measure of the run's error, after the time loop: a companion run
// compared with the loop's last value function.
void addHJBAccuracyEstimate(velorinCompositionRecord &r, unsigned int &id, const QString &loop, int solver, int x,
                            int y)
{
    const QString root = QStringLiteral("root");
    const QString estimate = QStringLiteral("hjbAccuracyEstimate");
    r.addNode(id, "hjbAccuracySolver", root, "string", sparseSystemSolver(solver), x, y);
    r.addNode(id, estimate, root, "velorinHJBAccuracyEstimate", QString(), x + 200, y);
    r.addEdge(root, "hjbStructuredGridBuilder", 0, estimate, 0);
    r.addEdge(root, "data", 0, estimate, 1);
    // Port 3 is U in the time loop's output list; a label inserted before it there would shift
    // this number.
    r.addEdgeIds(root, r.bodyId(loop), 3, r.id(estimate), 2);
    r.addEdge(root, "theta", 0, estimate, 3);
    // Output 0 of the time-step node is the step dT, output 1 the number of steps.
    r.addEdge(root, "hjbTimeStepCalculation", 0, estimate, 4);
    r.addEdge(root, "hjbTimeStepCalculation", 1, estimate, 5);
    r.addEdge(root, "tolerance", 0, estimate, 6);
    r.addEdge(root, "numberOfPolicyIterations", 0, estimate, 7);
    r.addEdge(root, "hjbAccuracySolver", 0, estimate, 8);
    r.addEdge(root, "simulationTimeStep", 0, estimate, 9);
}

} // namespace

// On entry x and y give the top left corner of the loop's frame. The nested calls take them by
// reference and move them, so X and Y keep the corner for everything placed relative to the frame.
// The root nodes for theta, the grid, the data, the initial and boundary conditions and the
// time-step calculation are only looked up by name here, so they must be in the record under
// exactly these names.
void velorinComposerTab::addHJBTimeDiscretisationToComposition(unsigned int &id, int &x, int &y,
                                                               const QStringList &indexNames, const QString &title)
{
    velorinCompositionRecord &r = d->record;
    const QString root = QStringLiteral("root");
    const QString conditional = title + QLatin1String("Conditional");
    const QString body = title + QLatin1String("Body");
    const QString policy = QStringLiteral("WhileIteLowNumbOfPolicyIteration");
    const QString rhs = QStringLiteral("A*U*Theta*dT+U+F*Theta*dT");
    const QString timeCondition = QStringLiteral("hjbValueFunctionSurfaceTimeCondition");
    const QString surface = QStringLiteral("HJBValueFunctionSurface");
    // Only the first index set names the scheme that supplies the starting A and F. For an empty
    // list value(0) yields an empty string, where at(0) would be out of range.
    const QString scheme = "hjbDiscreteScheme" + indexNames.value(0) + "Initialization";
    // The tab's setting is an index in which 0 stands for writing the file.
    const bool writing = d->hjbTab->writeValueFunctionHJBFile() == 0;
    const QString file = d->hjbTab->valueFunctionHJBFileName();
    const int X = x;
    const int Y = y;
    const int w = 2500;

    // The Body labels fix the ports used below: Iteration 0, A 1, F 2, U 3, then the values that
    // stay constant over the loop from ThetaDt at 4 to NumberOfTimeSteps at 14. The index sets
    // therefore start at 15.
    r.addWhile(id, title, root,
               loopPorts(QStringLiteral("Iteration,NumberOfTimeSteps*"),
                         QStringLiteral("Iteration,A,F,U,ThetaDt*,(1-Theta)Dt*,Grid*,Data*,"
                                        "BoundaryConditions*,Tolerance*,NumberOfPolicyIterations*,"
                                        "PlotTimeCondition*,AllowedSize*,ElasticityOfTheUtilityFunction*,"
                                        "NumberOfTimeSteps*"),
                         indexNames, QStringLiteral("Iteration,A,F,U")),
               X, Y, w, 1100);
    r.addNode(id, "iterationTime", root, "integer", "0", X - 200, Y + 100);
    r.addNode(id, "Theta*dT", root, "mult", QString(), X - 300, Y + 200);
    r.addNode(id, "(1-Theta)*dT", root, "minus", QString(), X - 200, Y + 300);
    // Columns are fortieths of the frame's width. The multiplication has to come first in integer
    // arithmetic: 2500 * 4 / 40 is 250, while 4 / 40 alone would be 0.
    r.addNode(id, "iterationTimeLowerSize", conditional, "lt", QString(), X + w * 4 / 40, Y + 50);
    r.addNode(id, "incrIterationTime", body, "incr", QString(), X + w * 2 / 40, Y + 200);
    r.addNode(id, rhs, body, "velorinHJBVectorBuilderRHS", QString(), X + w * 2 / 40, Y + 300);
    if (writing) {
        r.addNode(id, "hjbValueFunctionFileInit", root, "string", file, X - 500, 0);
        r.addNode(id, "hjbWriteValueFunctionInit", root, "velorinHJBWriteValueFunction", QString(), X - 300, 0);
        r.addNode(id, "hjbValueFunctionFile", body, "string", file, X + 1300, Y + 200);
        r.addNode(id, "hjbWriteValueFunction", body, "velorinHJBWriteValueFunction", QString(), X + 1500, Y + 200);
    }
    r.addNode(id, timeCondition, body, "velorinPlotTimeCondition", QString(), X + 1500, Y + 200);
    r.addNode(id, "hjbValueFunctionSurfaceName", body, "string", hjbTabViewName(d->hjbTab, surface), X + 1300,
              Y + 200);
    r.addNode(id, surface, body, "velorinPlot3DView", QString(), X + 2100, Y + 200);

    x += 400;
    y += 400;
    // Taken before the next call, which changes x. For a frame at X = 0, x is 400 here and the
    // price column lies at 2100.
    int xPrice = x + 1700;
    // Both calls must precede the edges below: they add the policy loop's frames and the price
    // nodes that those edges refer to.
    addHJBPolicyIterationToComposition(id, x, y, indexNames, policy, body);
    addHJBIndifferencePricePlotToComposition(id, xPrice, y, body, title);

    const QString loopConditional = r.conditionalId(title);
    const QString loopBody = r.bodyId(title);
    const QString policyConditional = r.conditionalId(policy);
    const QString policyBody = r.bodyId(policy);

    // Root: Theta*dT = theta x dt, (1-Theta)*dT = dt - Theta*dT, then the
    // first-turn values of the loop's inputs.
    r.addEdge(root, "theta", 0, "Theta*dT", 0);
    r.addEdge(root, "hjbTimeStepCalculation", 0, "Theta*dT", 1);
    // Port 0 is the value subtracted from, port 1 the value taken off. With theta 0.25 and dT 2,
    // Theta*dT is 0.5 and this node gives 2 - 0.5 = 1.5. The first share weights the right-hand
    // side of the time step, the second the matrix of the policy loop.
    r.addEdge(root, "hjbTimeStepCalculation", 0, "(1-Theta)*dT", 0);
    r.addEdge(root, "Theta*dT", 0, "(1-Theta)*dT", 1);
    r.addEdgeIds(root, r.id("hjbTimeStepCalculation"), 1, loopConditional, 1);
    // The position in this list is the Body port, so the order must match the labels above: the
    // scheme's outputs 0 and 1 start A and F at ports 1 and 2, and the initial conditions start U
    // at port 3. An entry added in the middle would shift all those after it.
    const QList<QPair<QString, int>> bodyInputs = {
        {"iterationTime", 0},   {scheme, 0},   {scheme, 1},
        {"hjbInitialConditions", 0}, {"Theta*dT", 0}, {"(1-Theta)*dT", 0},
        {"hjbStructuredGridBuilder", 0}, {"data", 0}, {"hjbBoundaryConditions", 0},
        {"tolerance", 0}, {"numberOfPolicyIterations", 0}, {"viewRefreshTimeStep", 0},
        {"allowedSize", 0}, {"elasticityOfTheUtilityFunction", 0}, {"hjbTimeStepCalculation", 1},
    };
    for (int port = 0; port < bodyInputs.size(); ++port)
        r.addEdgeIds(root, r.id(bodyInputs.at(port).first), bodyInputs.at(port).second, loopBody, port);

    // Conditional: Iteration < NumberOfTimeSteps.
    r.addEdgeIds(conditional, loopConditional, 0, r.id("iterationTimeLowerSize"), 0, input, input);
    // The comparison is strict and the counter starts at 0, so 3 time steps give turns with
    // Iteration 0, 1 and 2.
    r.addEdgeIds(conditional, loopConditional, 1, r.id("iterationTimeLowerSize"), 1, input, input);
    r.addEdgeIds(conditional, r.id("iterationTimeLowerSize"), 0, loopConditional, 0, output, output);

    // Body.
    r.addEdgeIds(body, loopBody, 0, r.id("incrIterationTime"), 0, input, input);
    // The plot condition gets the counter after its increment, because the slice it judges is the
    // one this turn produces: the first turn counts as 1, and 0 belongs to the initial conditions.
    r.addEdge(body, "incrIterationTime", 0, timeCondition, 0);
    // Port 4 of the policy loop is its U, here the value function once that loop has ended.
    r.addEdgeIds(body, policyBody, 4, r.id(surface), 4);
    r.addEdge(body, timeCondition, 0, surface, 10);
    r.addEdge(body, "hjbValueFunctionSurfaceName", 0, surface, 11);
    // The price takes the value function from the surface node's output and so follows that node
    // in the data flow.
    r.addEdge(body, surface, 0, "hjbIndifferencePrice", 0);
    r.addEdge(body, timeCondition, 0, "HJBIndifferencePriceSurface", 10);
    r.addEdgeIds(body, r.id("incrIterationTime"), 0, loopBody, 0, output, output);
    // The builder expects A, U, Theta*dT and F on ports 0 to 3, an order that differs from the
    // Body's A, F, U. These are the values the turn started with, not those the policy loop is
    // about to compute.
    r.addEdgeIds(body, loopBody, 1, r.id(rhs), 0, input, input);
    r.addEdgeIds(body, loopBody, 2, r.id(rhs), 3, input, input);
    r.addEdgeIds(body, loopBody, 3, r.id(rhs), 1, input, input);
    r.addEdgeIds(body, loopBody, 4, r.id(rhs), 2, input, input);
    // A, F and U also start the policy loop. Its ports for them are one higher than here, because
    // StopCriterium takes port 1 there; the edges that bring the results back use the same shift.
    r.addEdgeIds(body, loopBody, 1, policyBody, 2, input, input);
    r.addEdgeIds(body, loopBody, 2, policyBody, 3, input, input);
    r.addEdgeIds(body, loopBody, 3, policyBody, 4, input, input);
    // The right-hand side becomes B, a starred port, so it stays the same through all policy turns
    // of one time step.
    r.addEdgeIds(body, r.id(rhs), 0, policyBody, 5);
    r.addEdgeIds(body, loopBody, 5, policyBody, 6, input, input);
    r.addEdgeIds(body, loopBody, 6, policyBody, 7, input, input);
    r.addEdgeIds(body, loopBody, 6, r.id(surface), 1, input, input);
    r.addEdgeIds(body, loopBody, 7, policyBody, 8, input, input);
    r.addEdgeIds(body, loopBody, 8, policyBody, 9, input, input);
    // Tolerance and the limit on policy turns go to the policy loop's Conditional, the place where
    // they are compared.
    r.addEdgeIds(body, loopBody, 9, policyConditional, 2, input, input);
    r.addEdgeIds(body, loopBody, 10, policyConditional, 3, input, input);
    r.addEdgeIds(body, loopBody, 11, r.id(timeCondition), 2, input, input);
    r.addEdgeIds(body, loopBody, 14, r.id(timeCondition), 1, input, input);
    // The index sets start at 15 in this Body and at 10 in the policy Body: the second one goes
    // from port 16 to port 11.
    for (int k = 0; k < indexNames.size(); ++k)
        r.addEdgeIds(body, loopBody, 15 + k, policyBody, 10 + k, input, input);
    // The policy loop's A, F and U become the next turn's.
    for (int port = 1; port <= 3; ++port)
        r.addEdgeIds(body, policyBody, port + 1, loopBody, port, output, output);

    addHJBAccuracyEstimate(r, id, title, d->hjbTab->linearSolver(), X + w + 200, Y);

    // The root writer stores the initial conditions under counter 0 and the Body writer each
    // turn's U under the incremented counter, so 3 time steps give slices 0 to 3. Both writers
    // take file, grid, values, counter and number of steps on ports 0 to 4, and both must name the
    // same file.
    if (writing) {
        const QString writerInit = QStringLiteral("hjbWriteValueFunctionInit");
        const QString writer = QStringLiteral("hjbWriteValueFunction");
        r.addEdge(root, "hjbValueFunctionFileInit", 0, writerInit, 0);
        r.addEdge(body, "hjbValueFunctionFile", 0, writer, 0);
        r.addEdge(root, "hjbStructuredGridBuilder", 0, writerInit, 1);
        r.addEdgeIds(body, loopBody, 6, r.id(writer), 1, input, input);
        r.addEdge(root, "hjbInitialConditions", 0, writerInit, 2);
        r.addEdgeIds(body, policyBody, 4, r.id(writer), 2);
        r.addEdge(root, "iterationTime", 0, writerInit, 3);
        r.addEdge(body, "incrIterationTime", 0, writer, 3);
        r.addEdge(root, "hjbTimeStepCalculation", 1, writerInit, 4);
        r.addEdgeIds(body, loopBody, 14, r.id(writer), 4, input, input);
    } else {
        // With no writer to tell it, the time condition watches each slice
        // for values out of the range of a double, on the run's grid.
        r.addEdgeIds(body, policyBody, 4, r.id(timeCondition), 3);
        r.addEdgeIds(body, loopBody, 6, r.id(timeCondition), 4, input, input);
    }
}

// Adds the inner loop to the given scope, which is the time loop's Body when called from above.
// The caller wires the A, F, U, B and other constant inputs as well as the tolerance and turn
// limit; only the two starting values made here are connected here. On return x and y no longer
// hold the frame's corner.
void velorinComposerTab::addHJBPolicyIterationToComposition(unsigned int &id, int &x, int &y,
                                                            const QStringList &indexNames, const QString &title,
                                                            QString scope)
{
    velorinCompositionRecord &r = d->record;
    const QString conditional = title + QLatin1String("Conditional");
    const QString body = title + QLatin1String("Body");
    const QString solver = QStringLiteral("sparseSystemSolver");
    const QString stop = QStringLiteral("hjbPolicyIterationStopCriterium");
    const QString matrix = QStringLiteral("Id-(1-Theta)*dT*A");
    const QString rhs = QStringLiteral("B+(1-Theta)*dT*F");
    const int w = 1600;
    const int x0 = x;
    const int y0 = y;
    // The column of F's reset lies at a real x.
    const QString xReset = velorinCompositionValues::real(x0 + w * 0.5 / 18);

    // StopCriterium at port 1 puts A, F and U at 2, 3 and 4, B at 5 and the index sets from 10 on.
    r.addWhile(id, title, scope,
               loopPorts(QStringLiteral("Iteration,StopCriterium,Tolerance*,NumberOfPolicyIterations*"),
                         QStringLiteral("Iteration,StopCriterium,A,F,U,B*,(1-Theta)Dt*,Grid*,Data*,"
                                        "BoundaryConditions*"),
                         indexNames, QStringLiteral("Iteration,StopCriterium,A,F,U")),
               x0, y0, w, 600);
    int v = y0 + 50;
    // Both starting values lie in the enclosing scope, so every time step begins its policy
    // iteration afresh. The criterion starts at the tolerance itself, which already satisfies the
    // "at least" test in the Conditional.
    r.addNode(id, "iterationPolicy", scope, "integer", "0", x0 - 200, y0 + 200);
    r.addNode(id, "hjbStopCriteriumPolicy", scope, "real", velorinCompositionValues::real(d->hjbTab->tolerance()),
              x0 - 200, y0 + 200);
    v += 50;
    r.addNode(id, "iterationPolicyLowerSize", conditional, "lt", QString(), x0 + w * 8 / 18, v);
    r.addNode(id, "iterationPolicyEqual0", conditional, "equal", QString(), x0 + w * 4 / 18, v);
    r.addNode(id, "iterationPolicyMin", conditional, "integer", "0", x0 + w * 2 / 18, v);
    r.addNode(id, "tolerancePolicyGreaterSize", conditional, "gte", QString(), x0 + w * 6 / 18, v);
    r.addNode(id, "iterationEqual0OrStopCriteriumPolicy", conditional, "or", QString(), x0 + w * 6 / 18, v);
    r.addNode(id, "iterationLowerSizeAndStopCriteriumPolicy", conditional, "and", QString(), x0 + w * 10 / 18, v);
    v += 150;
    r.addNode(id, "incrIterationPolicy", body, "incr", QString(), x0 + w * 4 / 18, v);
    v += 50;
    // insertNode takes its fields as text, which allows the real x, but the id then has to be
    // advanced by hand; otherwise the next node would get the same number.
    r.insertNode("F_reset", {QString::number(id++), body, "array_scalar", QString(), xReset, QString::number(v)});
    r.addNode(id, solver, body, "velorinAbstractSparseSystemSolver", sparseSystemSolver(d->hjbTab->linearSolver()),
              x0 + w * 13 / 18, v);
    r.addNode(id, stop, body, "velorinHJBPolicyIterationStopCriterium", QString(), x0 + w * 15 / 18, v);
    v += 50;
    r.addNode(id, matrix, body, "velorinHJBSparseMatrixBuilderSolver", QString(), x0 + w * 11 / 18, v);
    r.insertNode("nullValuesForF", {QString::number(id++), body, "real", "0", xReset, QString::number(v + 50)});
    v += 100;
    r.addNode(id, rhs, body, "velorinHJBVectorBuilderRHS", QString(), x0 + w * 11 / 18, v);

    // The scheme nodes are laid out from the frame's corner, not from the last row reached by v.
    // With w = 1600 the column offset is 6400 / 18, cut to 355.
    x = x0 + w * 4 / 18;
    y = y0 + 50;
    // The schemes must exist before the last loop of this method, which finds them by index name
    // and this same suffix.
    addHJBDiscreteSchemeToComposition(id, x, y, indexNames, QStringLiteral("PolicyIteration"), body);

    const QString loopConditional = r.conditionalId(title);
    const QString loopBody = r.bodyId(title);

    r.addEdgeIds(scope, r.id("iterationPolicy"), 0, loopBody, 0);
    r.addEdgeIds(scope, r.id("hjbStopCriteriumPolicy"), 0, loopBody, 1);

    // Iteration < NumberOfPolicyIterations and (Iteration = 0 or StopCriterium >= Tolerance).
    r.addEdgeIds(conditional, loopConditional, 0, r.id("iterationPolicyLowerSize"), 0, input, input);
    r.addEdgeIds(conditional, loopConditional, 3, r.id("iterationPolicyLowerSize"), 1, input, input);
    r.addEdgeIds(conditional, loopConditional, 0, r.id("iterationPolicyEqual0"), 0, input, input);
    r.addEdge(conditional, "iterationPolicyMin", 0, "iterationPolicyEqual0", 1);
    r.addEdgeIds(conditional, loopConditional, 1, r.id("tolerancePolicyGreaterSize"), 0, input, input);
    r.addEdgeIds(conditional, loopConditional, 2, r.id("tolerancePolicyGreaterSize"), 1, input, input);
    // With a limit of 10 turns and a tolerance of 0.01, the first turn runs whatever the criterion
    // is, a criterion of 0.5 or of exactly 0.01 allows another turn, and 0.005 ends the loop. The
    // limit is joined by "and", so a limit of 0 prevents even the first turn.
    r.addEdge(conditional, "iterationPolicyEqual0", 0, "iterationEqual0OrStopCriteriumPolicy", 0);
    r.addEdge(conditional, "tolerancePolicyGreaterSize", 0, "iterationEqual0OrStopCriteriumPolicy", 1);
    r.addEdge(conditional, "iterationPolicyLowerSize", 0, "iterationLowerSizeAndStopCriteriumPolicy", 0);
    r.addEdge(conditional, "iterationEqual0OrStopCriteriumPolicy", 0, "iterationLowerSizeAndStopCriteriumPolicy", 1);
    r.addEdgeIds(conditional, r.id("iterationLowerSizeAndStopCriteriumPolicy"), 0, loopConditional, 0, output,
                 output);

    // Body: solve (Id - (1-Theta)dT A) U' = B + (1-Theta)dT F from U.
    r.addEdgeIds(body, loopBody, 0, r.id("incrIterationPolicy"), 0, input, input);
    r.addEdgeIds(body, r.id("incrIterationPolicy"), 0, loopBody, 0, output, output);
    r.addEdgeIds(body, loopBody, 1, r.id(stop), 0, input, input);
    // The solver and the stop criterion both read the U from the start of the turn; the criterion
    // sets it against the solver's new U on its port 2.
    r.addEdgeIds(body, loopBody, 4, r.id(solver), 1, input, input);
    r.addEdgeIds(body, loopBody, 4, r.id(stop), 1, input, input);
    // Port 0, which takes A in the time loop's builder of the same type, stays unconnected: this
    // right-hand side has no A*U term, as that share is already in B.
    r.addEdgeIds(body, loopBody, 5, r.id(rhs), 1, input, input);
    r.addEdgeIds(body, loopBody, 6, r.id(matrix), 1, input, input);
    r.addEdgeIds(body, loopBody, 6, r.id(rhs), 2, input, input);
    r.addEdge(body, matrix, 0, solver, 0);
    r.addEdge(body, rhs, 0, solver, 2);
    r.addEdge(body, solver, 0, stop, 2);
    r.addEdgeIds(body, r.id(solver), 0, loopBody, 4, output, output);
    r.addEdgeIds(body, r.id(stop), 0, loopBody, 1, output, output);

    // The first scheme starts from A and F reset to zeros; each later one
    // continues from the one before, takes the boundary conditions and feeds
    // the system and the loop's A and F.
    const QString suffix = QStringLiteral("PolicyIteration");
    // For index sets P and Q, scheme P passes its two outputs to scheme Q, and Q's outputs go to
    // the matrix, the right-hand side and the loop's A and F. That wiring lies in the else branch,
    // so the list needs at least two names.
    for (int j = 1; j <= indexNames.size(); ++j) {
        const QString s = "hjbDiscreteScheme" + indexNames.at(j - 1) + suffix;
        r.addEdgeIds(body, loopBody, 9 + j, r.id(s), 3, input, input);
        if (j == 1) {
            r.addEdgeIds(body, loopBody, 2, r.id(s), 0, input, input);
            // F goes through F_reset together with a zero, so that the previous turn's F does not
            // carry over into this one; A enters the scheme straight from the loop.
            r.addEdgeIds(body, loopBody, 3, r.id("F_reset"), 0, input, input);
            r.addEdge(body, "nullValuesForF", 0, "F_reset", 2);
            r.addEdge(body, "F_reset", 0, s, 1);
        } else {
            const QString p = "hjbDiscreteScheme" + indexNames.at(j - 2) + suffix;
            r.addEdge(body, p, 0, s, 0);
            r.addEdge(body, s, 0, matrix, 0);
            r.addEdgeIds(body, r.id(s), 0, loopBody, 2, output, output);
            r.addEdge(body, p, 1, s, 1);
            r.addEdge(body, s, 1, rhs, 3);
            r.addEdgeIds(body, r.id(s), 1, loopBody, 3, output, output);
            r.addEdgeIds(body, loopBody, 9, r.id(s), 6, input, input);
        }
        // Each scheme reads the current U, so A and F are built anew from the latest solution in
        // every policy turn.
        r.addEdgeIds(body, loopBody, 4, r.id(s), 5, input, input);
        r.addEdgeIds(body, loopBody, 7, r.id(s), 2, input, input);
        r.addEdgeIds(body, loopBody, 8, r.id(s), 4, input, input);
    }
}
