/*
 * Supplies the composer with the program's node kinds: a static table pairs each kind's title,
 * type key and tags with a function that builds its node. The constructor walks that table once
 * per factory, copies its rows into containers keyed by title, runs the registrations some kinds
 * carry, and then adds the rows of the base factory behind. From then on the containers are only
 * read, through getters that hand out the merged catalogue. Creation does not use them: it
 * searches the static table by type key and turns to the base factory when no row matches. A title
 * thus leads to a type key, and the type key leads to a node.
 */
#include "velorinComposerFactory.h"

#include "velorinComposerNodeCalibration.h"
#include "velorinComposerNodeCalibrationSpotParameters.h"
#include "velorinComposerNodeChartView.h"
#include "velorinComposerNodeControl.h"
#include "velorinComposerNodeData.h"
#include "velorinComposerNodeEmission.h"
#include "velorinComposerNodeHJBBoundaryConditions.h"
#include "velorinComposerNodeHJBDiscreteScheme.h"
#include "velorinComposerNodeHJBIndifferencePrice.h"
#include "velorinComposerNodeHJBInitialConditions.h"
#include "velorinComposerNodeHJBAccuracyEstimate.h"
#include "velorinComposerNodeHJBPolicyIterationStopCriterium.h"
#include "velorinComposerNodeHJBSparseMatrixBuilderSolver.h"
#include "velorinComposerNodeHJBTimeStepCalculation.h"
#include "velorinComposerNodeHJBVectorBuilder.h"
#include "velorinComposerNodeHJBVectorBuilderRHS.h"
#include "velorinComposerNodeHJBWriteValueFunction.h"
#include "velorinComposerNodeMultipleViews.h"
#include "velorinComposerNodeOptimizer.h"
#include "velorinComposerNodePDF.h"
#include "velorinComposerNodePlot3DIsolines.h"
#include "velorinComposerNodePlot3DView.h"
#include "velorinComposerNodePlotCurves.h"
#include "velorinComposerNodePlotHistogram.h"
#include "velorinComposerNodePlotTimeCondition.h"
#include "velorinComposerNodePlotView.h"
#include "velorinComposerNodePowerArray.h"
#include "velorinComposerNodePowerPlant.h"
#include "velorinComposerNodeReferencePeriod.h"
#include "velorinComposerNodeSimulateControlPath.h"
#include "velorinComposerNodeSimulateSpot.h"
#include "velorinComposerNodeSparseMatrixBuilder.h"
#include "velorinComposerNodeSparseMatrixOperatorBinaryRightProductMV.h"
#include "velorinComposerNodeSparseMatrixOperatorModifierAddToDiagonal.h"
#include "velorinComposerNodeSparseMatrixOperatorModifierAllAdd.h"
#include "velorinComposerNodeSparseMatrixOperatorModifierAllDivide.h"
#include "velorinComposerNodeSparseMatrixOperatorModifierAllMult.h"
#include "velorinComposerNodeSparseMatrixOperatorModifierAllSubstract.h"
#include "velorinComposerNodeSparseMatrixOperatorModifierSubstractToDiagonal.h"
#include "velorinComposerNodeSparseSystemSolver.h"
#include "velorinComposerNodeSpot.h"
#include "velorinComposerNodeSpotDayNight.h"
#include "velorinComposerNodeStructuredGrid.h"
#include "velorinComposerNodeStructuredGridBuilder.h"
#include "velorinComposerNodeStructuredGridIndexes.h"
#include "velorinComposerNodeStructuredGridIndexesExtractor.h"
#include "velorinComposerNodeStructuredGridReader.h"
#include "velorinComposerNodeStructuredGridReset.h"
#include "velorinComposerNodeTax.h"
#include "velorinComposerNodeUtility.h"
#include "velorinComposerNodeWealth.h"

#include "velorinComposerNodeCommon.h"

#include <jnxAbstractDataFactory.h>
#include <velorinChartView.h>
#include <velorinMultipleViews.h>
#include <velorinPlot3DView.h>
#include <velorinPlotView.h>
#include <velorinStructuredGrid.h>
#include <velorinStructuredGridReader.h>

namespace {
// The grid types are registered once per process, whatever the number of
// factories: a later registration would only find the identifier taken.
void registerGrid()
{
    // The initialiser of a function-local static runs on the first call only, also when several
    // threads arrive together, so the lambda carries the whole registration and later calls pass
    // over it.
    static const bool registered = [] {
        if (jnxAbstractDataFactory::instance()->registerDataType("velorinStructuredGrid", createVelorinStructuredGrid))
            return true;
        // A failed registration is only logged: the constructor that called goes on, and the kind
        // stays listed and can still be created.
        velorinComposerNodeCommon::log(velorinComposerNodeCommon::Warning,
                                       "Unable to register velorinStructuredGrid type");
        // The false is kept like a success would be, so a failed registration is not tried again
        // in this process.
        return false;
    }();
    // Nothing reads the value; the variable exists for the side effect of its initialiser, and the
    // macro keeps the compiler from warning about it.
    Q_UNUSED(registered)
}

// Follows the pattern of registerGrid(), with a static of its own, so that the grid and its reader
// are registered independently: a failure of one does not hold back the other.
void registerGridReader()
{
    // As in registerGrid(), the outcome of the first call stands for the whole process, whichever
    // factory made it.
    static const bool registered = [] {
        if (jnxAbstractDataFactory::instance()->registerDataReaderType("velorinStructuredGridReader", QStringList(),
                                                                        createVelorinStructuredGridReader))
            return true;
        velorinComposerNodeCommon::log(velorinComposerNodeCommon::Warning,
                                       "Unable to register velorinStructuredGridReader type");
        return false;
    }();
    Q_UNUSED(registered)
}

// One kind of the catalogue; registration, when set, is made right after
// the kind's type key is stored.
struct Kind
{
    // Read as UTF-8 and used as the key of all the factory's hashes, so it has to be unique within
    // the table: a second row of the same title would be listed twice, while its tags and type
    // would replace those of the first.
    const char *title;
    // What create() is asked for. The constructor reads it as UTF-8 but create() compares it as
    // Latin-1; the two agree for ASCII alone, so a new key must stay within ASCII.
    const char *type;
    QStringList tags;
    // A plain function pointer, so that rows for unrelated node classes fit one table; each row
    // fills it with the instance of make() for its class.
    jnxComposerNode *(*create)();
    // Null when the kind has nothing to register. It is called for each factory constructed, not
    // once per process, so whatever is put here has to bear being repeated, as registerGrid() does
    // through its static.
    void (*registration)();
};

// Gives each node class a function of the one signature Kind::create takes. Node must have a
// constructor callable without arguments and convert to jnxComposerNode, or the row naming it does
// not compile.
template <typename Node>
jnxComposerNode *make()
{
    // No pointer to the new node is kept here, so it is the caller's to own.
    return new Node;
}

// The program's kinds, in catalogue order.
const QList<Kind> &catalogue()
{
    // Built on the first call and shared by reference afterwards, by every factory. Fields are
    // filled by position: title, type, tags, create, registration. The row "Tax", for example,
    // makes the constructor list "Tax" and map it to "velorinTax", and makes create("velorinTax")
    // return a new velorinComposerNodeTax. The view rows wrap registered() in a lambda without
    // captures, which converts to the plain pointer the field needs and drops any result. A new
    // kind needs its row here and the header of its node class above.
    static const QList<Kind> kinds = {
        {"Data", "velorinData", {"data", "spot", "emission", "wealth", "control", "tax"},
         make<velorinComposerNodeData>, nullptr},
        {"Reference Period", "velorinReferencePeriod", {"reference", "period", "time", "duration", "hour", "year", "month", "day", "minute", "second"},
         make<velorinComposerNodeReferencePeriod>, nullptr},
        {"Spot", "velorinSpot", {"spot", "blackscholes", "brownian", "exponential"},
         make<velorinComposerNodeSpot>, nullptr},
        {"Spot Day/Night", "velorinSpotDayNight", {"spot", "blackscholes", "brownian", "exponential", "day", "night"},
         make<velorinComposerNodeSpotDayNight>, nullptr},
        {"Simulate Spot", "velorinAbstractSimulateSpot", {"simulate", "spot", "blackscholes", "brownian", "exponential"},
         make<velorinComposerNodeSimulateSpot>, nullptr},
        {"Power Plant", "velorinPowerPlant", {"capacity", "plant", "power", "station", "cost", "emission"},
         make<velorinComposerNodePowerPlant>, nullptr},
        {"Power Array", "velorinPowerArray", {"capacity", "plant", "array", "power", "station", "cost", "emission"},
         make<velorinComposerNodePowerArray>, nullptr},
        {"Tax", "velorinTax", {"tax", "rate"},
         make<velorinComposerNodeTax>, nullptr},
        {"Utility", "velorinUtility", {"utility", "elasticity"},
         make<velorinComposerNodeUtility>, nullptr},
        {"Wealth", "velorinWealth", {"wealth", "price", "otc", "OTC", "electricity", "procduction"},
         make<velorinComposerNodeWealth>, nullptr},
        {"Emission", "velorinEmission", {"emission"},
         make<velorinComposerNodeEmission>, nullptr},
        {"Control", "velorinControl", {"control", "utility"},
         make<velorinComposerNodeControl>, nullptr},
        {"Optimizer", "velorinOptimizer", {"optimizer", "tolerance"},
         make<velorinComposerNodeOptimizer>, nullptr},
        {"Calibration", "velorinAbstractCalibration", {"calibration", "spot", "day", "night"},
         make<velorinComposerNodeCalibration>, nullptr},
        {"CalibrationSpotParameters", "velorinCalibrationSpotParameters", {"calibration", "spot", "day", "night", "parameters"},
         make<velorinComposerNodeCalibrationSpotParameters>, nullptr},
        {"SimulateControlPath", "velorinAbstractSimulateControlPath", {"control", "simulate", "path", "conditional", "marginal", "cost", "optimal"},
         make<velorinComposerNodeSimulateControlPath>, nullptr},
        {"PDF", "velorinAbstractPDF", {"probability", "density", "function", "pdf"},
         make<velorinComposerNodePDF>, nullptr},
        {"PlotTimeCondition", "velorinPlotTimeCondition", {"time", "plot", "condition"},
         make<velorinComposerNodePlotTimeCondition>, nullptr},
        {"Curves", "velorinPlotCurves", {"curves", "plot", "curve"},
         make<velorinComposerNodePlotCurves>, nullptr},
        {"Histogram", "velorinPlotHistogram", {"histogram", "plot"},
         make<velorinComposerNodePlotHistogram>, nullptr},
        {"Surface Plot Isolines", "velorinPlot3DIsolines", {"curves", "plot", "curve", "3D", "iso", "lines", "isoline", "isolines"},
         make<velorinComposerNodePlot3DIsolines>, nullptr},
        {"Plot View", "velorinPlotView", {"view", "plot"},
         make<velorinComposerNodePlotView>, [] { velorinPlotView::registered(); }},
        {"Surface Plot View", "velorinPlot3DView", {"surface", "3D", "opengl", "view", "plot"},
         make<velorinComposerNodePlot3DView>, [] { velorinPlot3DView::registered(); }},
        {"Chart View", "velorinChartView", {"view", "chart", "pie", "bar", "line"},
         make<velorinComposerNodeChartView>, [] { velorinChartView::registered(); }},
        {"Multiple Views", "velorinMultipleViews", {"view", "chart", "pie", "bar", "line"},
         make<velorinComposerNodeMultipleViews>, [] { velorinMultipleViews::registered(); }},
        {"Sparse Matrix Builder", "velorinSparseMatrixBuilder", {"sparse", "matrix", "builder"},
         make<velorinComposerNodeSparseMatrixBuilder>, nullptr},
        {"Sparse System Solver", "velorinAbstractSparseSystemSolver", {"sparse", "matrix", "system", "solver"},
         make<velorinComposerNodeSparseSystemSolver>, nullptr},
        {"Sparse Matrix Product Vector", "velorinSparseMatrixProductVector", {"sparse", "matrix", "product", "vector"},
         make<velorinComposerNodeSparseMatrixOperatorBinaryRightProductMV>, nullptr},
        {"Sparse Matrix All Mult", "velorinSparseMatrixAllMult", {"sparse", "matrix", "all", "mult", "multiplication", "modifier", "operator"},
         make<velorinComposerNodeSparseMatrixOperatorModifierAllMult>, nullptr},
        {"Sparse Matrix All Divide", "velorinSparseMatrixAllDivide", {"sparse", "matrix", "all", "divide", "modifier", "operator"},
         make<velorinComposerNodeSparseMatrixOperatorModifierAllDivide>, nullptr},
        {"Sparse Matrix All Add", "velorinSparseMatrixAllAdd", {"sparse", "matrix", "all", "add", "addition", "modifier", "operator"},
         make<velorinComposerNodeSparseMatrixOperatorModifierAllAdd>, nullptr},
        {"Sparse Matrix All Substract", "velorinSparseMatrixAllSubstract", {"sparse", "matrix", "all", "substract", "modifier", "operator"},
         make<velorinComposerNodeSparseMatrixOperatorModifierAllSubstract>, nullptr},
        {"Sparse Matrix Add To Diagonal", "velorinSparseMatrixAddToDiagonal", {"sparse", "matrix", "add", "diagonal", "modifier", "operator"},
         make<velorinComposerNodeSparseMatrixOperatorModifierAddToDiagonal>, nullptr},
        {"Sparse Matrix Substract To Diagonal", "velorinSparseMatrixSubstractToDiagonal", {"sparse", "matrix", "substract", "diagonal", "modifier", "operator"},
         make<velorinComposerNodeSparseMatrixOperatorModifierSubstractToDiagonal>, nullptr},
        {"Structured Grid", "velorinStructuredGrid", {"structured", "grid"},
         make<velorinComposerNodeStructuredGrid>, registerGrid},
        {"Structured Grid Reset", "velorinStructuredGridReset", {"structured", "grid", "reset"},
         make<velorinComposerNodeStructuredGridReset>, nullptr},
        {"Structured Grid Indexes", "velorinStructuredGridIndexes", {"structured", "grid", "indexes", "index"},
         make<velorinComposerNodeStructuredGridIndexes>, nullptr},
        {"Structured Grid Indexes Extractor", "velorinStructuredGridIndexesExtractor", {"structured", "grid", "indexes", "index", "extractor"},
         make<velorinComposerNodeStructuredGridIndexesExtractor>, nullptr},
        {"Structured Grid Reader", "velorinStructuredGridReader", {"structured", "grid", "reader"},
         make<velorinComposerNodeStructuredGridReader>, registerGridReader},
        {"Structured Grid Builder", "velorinStructuredGridBuilder", {"structured", "grid", "builder"},
         make<velorinComposerNodeStructuredGridBuilder>, nullptr},
        {"HJB Discrete Scheme", "velorinHJBAbstractDiscreteScheme", {"hjb", "discrete", "scheme"},
         make<velorinComposerNodeHJBDiscreteScheme>, nullptr},
        {"HJB Vector Builder", "velorinHJBVectorBuilder", {"hjb", "vector", "builder", "u", "f", "rhs", "solution"},
         make<velorinComposerNodeHJBVectorBuilder>, nullptr},
        {"HJB Vector Builder RHS", "velorinHJBVectorBuilderRHS", {"hjb", "vector", "builder", "u", "f", "rhs", "solution", "theta", "delta", "time", "dt"},
         make<velorinComposerNodeHJBVectorBuilderRHS>, nullptr},
        {"HJB Sparse Matrix Builder Solver", "velorinHJBSparseMatrixBuilderSolver", {"hjb", "sparse", "matrix", "builder", "solver", "theta", "delta", "time", "dt", "a"},
         make<velorinComposerNodeHJBSparseMatrixBuilderSolver>, nullptr},
        {"HJB Policy Iteration Stop Criterium", "velorinHJBPolicyIterationStopCriterium", {"hjb", "policy", "iteration", "stop", "criterium", "u", "solution", "norm"},
         make<velorinComposerNodeHJBPolicyIterationStopCriterium>, nullptr},
        {"HJB Initial Conditions", "velorinHJBAbstractInitialConditions", {"hjb", "initial", "condition", "conditions"},
         make<velorinComposerNodeHJBInitialConditions>, nullptr},
        {"HJB Boundary Conditions", "velorinHJBAbstractBoundaryConditions", {"hjb", "boundary", "condition", "conditions"},
         make<velorinComposerNodeHJBBoundaryConditions>, nullptr},
        {"Time Step Calculation", "velorinHJBAbstractTimeStepCalculation", {"hjb", "spot", "power", "time", "step", "calculation", "cfl", "theta", "period", "reference"},
         make<velorinComposerNodeHJBTimeStepCalculation>, nullptr},
        {"Indifference Price", "velorinHJBAbstractIndifferencePrice", {"hjb", "indifference", "price", "otc", "electricity", "production", "quota"},
         make<velorinComposerNodeHJBIndifferencePrice>, nullptr},
        {"HJB Write Value Function", "velorinHJBWriteValueFunction", {"hjb", "file", "value", "function", "register", "save", "grid"},
         make<velorinComposerNodeHJBWriteValueFunction>, nullptr},
        {"HJB Accuracy Estimate", "velorinHJBAccuracyEstimate", {"hjb", "accuracy", "error", "estimate", "companion", "richardson"},
         make<velorinComposerNodeHJBAccuracyEstimate>, nullptr},
    };
    return kinds;
}
}

// The merged catalogue of one factory, filled by the constructor and unchanged afterwards. The
// three hashes are keyed by the titles held in nodes.
class velorinComposerFactoryPrivate
{
public:
    // A list, since the hashes keep no order: the program's titles in table order, then the
    // base's.
    QList<QString> nodes;
    // Empty texts for the program's kinds; any other text comes from the base.
    QHash<QString, QString> descriptions;
    QHash<QString, QStringList> tags;
    // From title to the type key that create() expects.
    QHash<QString, QString> types;
};

// Adds the program's rows before the base's, which fixes the order nodes() reports. The table's
// registrations are done by the time a factory exists, hence before create() can be called on it.
velorinComposerFactory::velorinComposerFactory() : jnxComposerFactory(), d(new velorinComposerFactoryPrivate)
{
    for (const Kind &kind : catalogue()) {
        // Decoded once and used as the key everywhere below, so that the list and the hashes
        // cannot disagree on a title.
        const QString title = QString::fromUtf8(kind.title);
        d->nodes.append(title);
        // The table holds no descriptions; the empty entry still gives each listed title a row in
        // this hash.
        d->descriptions.insert(title, QString());
        d->tags.insert(title, kind.tags);
        d->types.insert(title, QString::fromUtf8(kind.type));
        // Most rows leave the pointer null, and calling a null function pointer is undefined.
        if (kind.registration)
            kind.registration();
    }
    // The base's rows go behind; a title both catalogues held would keep
    // both entries.
    d->nodes << jnxComposerFactory::nodes();
    // QHash::unite() is marked deprecated in Qt. The warning is silenced for these calls alone, up
    // to the matching pop, so that other deprecated calls in the file are still reported.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    d->descriptions.unite(jnxComposerFactory::descriptions());
    // The base is named explicitly, as in the calls around: a bare tags() would reach this class's
    // own getter and return the very hash being filled.
    d->tags.unite(jnxComposerFactory::tags());
    d->types.unite(jnxComposerFactory::types());
    QT_WARNING_POP
}

// Frees the copied rows only. The static table stays for other factories, and nodes already
// created are not tracked here, so they outlive the factory unless their owner deletes them.
velorinComposerFactory::~velorinComposerFactory()
{
    delete d;
}

// Searches the program's table first, so a type key known to both catalogues gives the program's
// node. Only the static table and the base are consulted, not the containers in d.
jnxComposerNode *velorinComposerFactory::create(const QString &type) const
{
    // A linear search by exact, case-sensitive match in which the first row wins: a later row with
    // the same type key would never be reached.
    for (const Kind &kind : catalogue())
        if (type == QLatin1String(kind.type))
            return kind.create();
    // An empty or unknown key matches no row and ends here; the base's answer is passed on
    // unchanged, so callers get whatever it returns for a key it does not know either.
    return jnxComposerFactory::create(type);
}

// Returned by value, as in the getters below: Qt's implicit sharing makes the copy cheap, and a
// caller changing its copy leaves the factory's as it is.
QList<QString> velorinComposerFactory::nodes() const
{
    return d->nodes;
}

QHash<QString, QString> velorinComposerFactory::descriptions() const
{
    return d->descriptions;
}

QHash<QString, QStringList> velorinComposerFactory::tags() const
{
    return d->tags;
}

// Turns a title from nodes() into the argument for create(). The key cannot be derived from the
// title: "Surface Plot View" maps to "velorinPlot3DView", and "Spot Day/Night" to
// "velorinSpotDayNight".
QHash<QString, QString> velorinComposerFactory::types() const
{
    return d->types;
}
