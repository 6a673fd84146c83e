/*
 * Writes the calibration part of a composition as named nodes and numbered edges, with values
 * taken from the spot tab at the time of the call. The simple and the day/night entry points both
 * build the common graph through addCalibrationToComposition(), which also adds the plots, and
 * then attach the hours of the prices. Edges find their ends by node name, so a name must be
 * spelled alike where the node is added and where it is connected. All steps pass on the same id
 * by reference, while x and y are only layout positions.
 */
#include "velorinComposerTab.h"
#include "velorinComposerTabPrivate.h"
#include "velorinCompositionValues.h"

#include "velorinSpotTab.h"
#include "velorinSpotView.h"

#include <jnxAbstractView.h>

namespace {
const QString root = QStringLiteral("root");
typedef velorinCompositionValues V;
} // namespace

// Adds the column of calibration settings. Most row names return as edge sources in
// addCalibrationToComposition(), so renaming a row here means changing its entry there too.
void velorinComposerTab::addCalibrationDataToComposition(unsigned int &id, int &x, int &y)
{
    const velorinSpotTab *tab = d->spotTab;
    // Gives the flag at the end of a row a readable name; rows without it get that field's
    // default.
    const bool left = true;
    V::addColumn(
        d->record, id, x, y,
        {{"calibrationState", "integer", V::integer(tab->calibrationState()), left},
         {"calibrationEpexSpotFile", "file", tab->epexSpotFileName()},
         {"calibrationSpotFile", "file", tab->spotFileName()},
         {"spotModel", "integer", V::integer(tab->spotModel())},
         {"calibrationSpotScaleType", "integer", V::integer(tab->spotScaleType())},
         {"calibrationInitialVolatility", "real", V::real(tab->calibrationInitialVolatility()), left},
         {"calibrationMinVolatility", "real", V::real(tab->calibrationMinVolatility()), left},
         {"calibrationMaxVolatility", "real", V::real(tab->calibrationMaxVolatility()), left},
         {"calibrationInitialMeanParameter", "real", V::real(tab->calibrationInitialMeanParameter()), left},
         {"calibrationMinMeanParameter", "real", V::real(tab->calibrationMinMeanParameter()), left},
         {"calibrationMaxMeanParameter", "real", V::real(tab->calibrationMaxMeanParameter()), left},
         {"calibrationInitialMeanReversion", "real", V::real(tab->calibrationInitialMeanReversion()), left},
         {"calibrationMinMeanReversion", "real", V::real(tab->calibrationMinMeanReversion()), left},
         {"calibrationMaxMeanReversion", "real", V::real(tab->calibrationMaxMeanReversion()), left},
         {"calibrationInitialVgAdditionalDriftM", "real", V::real(tab->calibrationInitialVgAdditionalDriftM()), left},
         {"calibrationMinVgAdditionalDriftM", "real", V::real(tab->calibrationMinVgAdditionalDriftM()), left},
         {"calibrationMaxVgAdditionalDriftM", "real", V::real(tab->calibrationMaxVgAdditionalDriftM()), left},
         {"calibrationInitialVgGammaShapeKappa", "real", V::real(tab->calibrationInitialVgGammaShapeKappa()), left},
         {"calibrationMinVgGammaShapeKappa", "real", V::real(tab->calibrationMinVgGammaShapeKappa()), left},
         {"calibrationMaxVgGammaShapeKappa", "real", V::real(tab->calibrationMaxVgGammaShapeKappa()), left},
         {"calibrationInitialVgBrownianDriftCoefTheta", "real",
          V::real(tab->calibrationInitialVgBrownianDriftCoefTheta()), left},
         {"calibrationMinVgBrownianDriftCoefTheta", "real", V::real(tab->calibrationMinVgBrownianDriftCoefTheta()),
          left},
         {"calibrationMaxVgBrownianDriftCoefTheta", "real", V::real(tab->calibrationMaxVgBrownianDriftCoefTheta()),
          left},
         {"optimizerType", "integer", V::integer(tab->optimizerType()), left},
         {"optimizerTolerance", "real", V::real(tab->optimizerTolerance()), left},
         {"optimizerMaxNumberOfIte", "integer", V::integer(tab->optimizerMaxNumberOfIte()), left},
         {"optimizerStep", "real", V::real(tab->optimizerStep()), left},
         {"optimizerPopulationSize", "integer", V::integer(tab->optimizerPopulationSize()), left}});
}

// Builds the graph shared by both kinds of calibration: settings on the left, then the reader,
// optimizer and parameters, then the calibration itself, then its plots. Its own x and y start at
// 0 whatever the caller has laid out.
void velorinComposerTab::addCalibrationToComposition(unsigned int &id)
{
    int x = 0;
    int y = 0;
    addReferencePeriodDataToComposition(id, x, y);
    addCalibrationDataToComposition(id, x, y);
    // The height reached by the settings columns is kept because y is reused for the plots. If it
    // is 1200, the reader lies at 300, the optimizer at 1000, the parameters and the calibration
    // at 600, and the first plot at 400.
    const int y1 = y;

    x += 400;
    d->record.addNode(id, "calibrationSpotData", root, "array_scalar_reader", QString(), x, y1 / 4);
    d->record.addNode(id, "optimizer", root, "velorinOptimizer", QString(), x, y1 - 200);
    d->record.addNode(id, "calibrationSpotParameters", root, "velorinCalibrationSpotParameters", QString(), x,
                      y1 / 2);
    x += 400;
    d->record.addNode(id, "calibration", root, "velorinAbstractCalibration", "velorinCalibration", x, y1 / 2);
    x += 200;
    y = y1 / 2 - 200;
    // Called after the calibration node is added, since the edges of the plots start from it.
    addCalibrationPlotToComposition(id, x, y);

    // The model number, not the spot type, feeds the parameters' first input.
    const char *parameters[] = {"spotModel",
                                "calibrationInitialVolatility",
                                "calibrationMinVolatility",
                                "calibrationMaxVolatility",
                                "calibrationInitialMeanParameter",
                                "calibrationMinMeanParameter",
                                "calibrationMaxMeanParameter",
                                "calibrationInitialMeanReversion",
                                "calibrationMinMeanReversion",
                                "calibrationMaxMeanReversion",
                                "calibrationInitialVgAdditionalDriftM",
                                "calibrationMinVgAdditionalDriftM",
                                "calibrationMaxVgAdditionalDriftM",
                                "calibrationInitialVgGammaShapeKappa",
                                "calibrationMinVgGammaShapeKappa",
                                "calibrationMaxVgGammaShapeKappa",
                                "calibrationInitialVgBrownianDriftCoefTheta",
                                "calibrationMinVgBrownianDriftCoefTheta",
                                "calibrationMaxVgBrownianDriftCoefTheta"};
    // The position in the list is the input port: spotModel goes to 0,
    // calibrationInitialVolatility to 1 and the last entry to 18. Reordering the list rewires the
    // node without any error here, and the literal 19 must follow the list's length.
    for (int port = 0; port < 19; ++port)
        d->record.addEdge(root, parameters[port], 0, "calibrationSpotParameters", port);
    const char *optimizer[] = {"optimizerType", "optimizerTolerance", "optimizerMaxNumberOfIte", "optimizerStep",
                               "optimizerPopulationSize"};
    // The same rule holds here: optimizerType feeds input 0 and optimizerPopulationSize input 4.
    for (int port = 0; port < 5; ++port)
        d->record.addEdge(root, optimizer[port], 0, "optimizer", port);

    // These edges skip the one-output-per-port pattern of the lists above, so both port numbers
    // are spelled out. They fill inputs 0 to 5 of the calibration; inputs 6 to 10 are left for the
    // day/night hours and 11 for the hours of the prices.
    const struct
    {
        const char *source;
        int sourcePort;
        const char *destination;
        int destinationPort;
    } process[] = {{"calibrationSpotFile", 0, "calibrationSpotData", 0},
                   {"calibrationSpotParameters", 0, "calibration", 0},
                   {"calibrationSpotData", 0, "calibration", 1},
                   {"calibrationSpotParameters", 1, "calibration", 2},
                   {"optimizer", 0, "calibration", 3},
                   {"calibrationSpotScaleType", 0, "calibration", 4},
                   {"unitOfTime", 0, "calibration", 5}};
    for (const auto &edge : process)
        d->record.addEdge(root, edge.source, edge.sourcePort, edge.destination, edge.destinationPort);
}

// Adds five nodes for each calibration view of the spot tab: titles, colours, curves, name and the
// view itself. Views come in the sorted key order of the QMap, so the same set of views is laid
// out the same way each time. On return x is the column of the views and y lies below the last
// one.
void velorinComposerTab::addCalibrationPlotToComposition(unsigned int &id, int &x, int &y)
{
    // The columns are fixed from the incoming x before it moves on: an x of 1000 puts titles at
    // 1200, curves at 1400, names at 1600 and views at 2000.
    const int titlesColumn = x + 200;
    const int curvesColumn = x + 400;
    const int nameColumn = x + 600;
    const int viewColumn = x + 1000;
    x += 1000;

    const QMap<QString, jnxAbstractView *> &views = d->spotTab->spotView()->views();
    for (auto it = views.constBegin(); it != views.constEnd(); ++it) {
        const QString &key = it.key();
        // The match is case-sensitive. Null views are skipped because the object name is read from
        // the view just below.
        if (!key.contains(QLatin1String("Calibration")) || !it.value())
            continue;
        // The object name is both the name of the view node and the prefix of its four helpers, so
        // it must differ between views: "abc" gives abcCurvesTitles, abcCurvesColors, abcCurves
        // and abcName.
        const QString name = it.value()->objectName();
        const int y0 = y;
        // Titles and colours both come from this list, so the number of colours asked for follows
        // the number of curves.
        const QStringList legend = d->spotTab->spotView()->defaultCurveNames(key, d->spotTab->spotType());
        d->record.addNode(id, name + "CurvesTitles", root, "titlesList", V::quotedTitles(legend), titlesColumn,
                          y0 + 50);
        d->record.addNode(id, name + "CurvesColors", root, "stringList", V::colors(legend.size()), titlesColumn,
                          y0 + 100);
        d->record.addNode(id, name + "Curves", root, "velorinPlotCurves", QString(), curvesColumn, y0 - 50);
        d->record.addNode(id, name + "Name", root, "string", name, nameColumn, y0 + 100);
        d->record.addNode(id, name, root, "velorinPlotView", QString(), viewColumn, y0);
        // Each view takes a band of 300, and skipped keys leave no gap: from 400 the views lie at
        // 400, 700, 1000.
        y = y0 + 300;

        // Time and rentability, time and price, or the residuals' distribution.
        int xOutput = 5;
        int yOutput = 6;
        // Rentability is tested first, so a key holding both words plots output 3 and not 4. Both
        // cases share output 2 as the time axis; a key with neither word keeps outputs 5 and 6.
        if (key.contains(QLatin1String("Rentability"))) {
            xOutput = 2;
            yOutput = 3;
        } else if (key.contains(QLatin1String("Price"))) {
            xOutput = 2;
            yOutput = 4;
        }
        // On the curves node, input 1 takes the x values, 4 the y values, 5 the titles and 6 the
        // colours; the view node takes the curves at 4 and its name at 5.
        d->record.addEdge(root, "calibration", xOutput, name + "Curves", 1);
        d->record.addEdge(root, "calibration", yOutput, name + "Curves", 4);
        d->record.addEdge(root, name + "CurvesTitles", 0, name + "Curves", 5);
        d->record.addEdge(root, name + "CurvesColors", 0, name + "Curves", 6);
        d->record.addEdge(root, name + "Curves", 0, name, 4);
        d->record.addEdge(root, name + "Name", 0, name, 5);
    }
}

// Adds the column that only the day/night calibration has. It includes the calibrationHourFile
// node that addCalibrationHoursToComposition() connects, which the simple variant adds on its own.
void velorinComposerTab::addCalibrationDayNightDataToComposition(unsigned int &id, int &x, int &y)
{
    const velorinSpotTab *tab = d->spotTab;
    V::addColumn(d->record, id, x, y,
                 {{"startHourDay", "integer", V::integer(tab->startHourDay())},
                  {"endHourDay", "integer", V::integer(tab->endHourDay())},
                  {"startHourNight", "integer", V::integer(tab->startHourNight())},
                  {"endHourNight", "integer", V::integer(tab->endHourNight())},
                  {"initialHour", "string", tab->startHour()},
                  {"calibrationHourFile", "file", tab->hourFileName()}});
}

// The start position applies only to the day/night column, because the common graph lays itself
// out from its own origin.
void velorinComposerTab::addCalibrationDayNightToComposition(unsigned int &id)
{
    int x = 400;
    int y = 550;
    addCalibrationDayNightDataToComposition(id, x, y);
    addCalibrationToComposition(id);
    const char *hours[] = {"startHourDay", "endHourDay", "startHourNight", "endHourNight", "initialHour"};
    // Continues after the common inputs: startHourDay goes to 6 and initialHour to 10, so the
    // order of the list matters here as well.
    for (int port = 0; port < 5; ++port)
        d->record.addEdge(root, hours[port], 0, "calibration", 6 + port);
    // The hour of each price labels it day or night.
    addCalibrationHoursToComposition(id);
}

void velorinComposerTab::addCalibrationSimpleToComposition(unsigned int &id)
{
    addCalibrationToComposition(id);
    // Without the day/night column the hour file has to be added here, before the call below draws
    // an edge from it. Inputs 6 to 10 of the calibration get no edge in this variant.
    d->record.addNode(id, "calibrationHourFile", root, "file", d->spotTab->hourFileName(), 400, -150);
    addCalibrationHoursToComposition(id);
}

// Expects the calibrationHourFile and calibration nodes to be in the composition already, which is
// why both callers run it last. A second call would repeat the node name.
void velorinComposerTab::addCalibrationHoursToComposition(unsigned int &id)
{
    // No transition is fitted across a missing price: the hours of the prices tell.
    d->record.addNode(id, "calibrationHourData", root, "array_scalar_reader", QString(), 600, 850);
    d->record.addEdge(root, "calibrationHourFile", 0, "calibrationHourData", 0);
    // Input 11 is the same in both variants, whether or not the five day/night inputs before it
    // are connected.
    d->record.addEdge(root, "calibrationHourData", 0, "calibration", 11);
}
