/*
 * Predicts how many time steps an HJB run will take by running the same time-step process on
 * inputs rebuilt from the tabs. Each real is first passed through the composition's text form, and
 * the grid is made by the run's own builder node, so that the prediction works on the numbers the
 * run will see. Inputs are checked first, then the process, grid, spot model and power plants are
 * set up and handed over by pointer before a single update. The answer is one double in which NaN
 * means unknown and infinity means too many steps.
 */
#include "velorinComposerTabHJBTimeSteps.h"

#include "velorinComposerNodeStructuredGridBuilder.h"
#include "velorinComposerPortTypes.h"
#include "velorinCompositionValues.h"
#include "velorinHJBTab.h"
#include "velorinPortfolioTab.h"
#include "velorinSpotTab.h"

#include <Emission.h>
#include <PowerArray.h>
#include <PowerPlant.h>
#include <Spot.h>
#include <SpotFactory.h>
#include <Wealth.h>
#include <jnxAbstractProcessFactory.h>
#include <jnxComposerScalar.h>
#include <jnxComposerTransmitterEmitter.h>
#include <jnxLogger.h>
#include <velorinHJBAbstractTimeStepCalculation.h>
#include <velorinReferencePeriod.h>
#include <velorinStructuredGrid.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace velorinComposerTabHJBTimeSteps {

// The factory looks the process up by this name; the composition and the prediction have to use
// the same one to agree on the count.
const char *const calculation = "velorinHJB2DTimeStepCalculation";

namespace {

// A real as the composition holds it.
double written(double value)
{
    // The round trip through text drops any digits the composition would not keep; without it a
    // value near a rounding limit could give a different count.
    return velorinCompositionValues::real(value).toDouble();
}

// Appends one dimension to the grid through the run's grid builder node.
bool appendDimension(velorinStructuredGrid &grid, QString name, double minimum, double maximum, long long points)
{
    // The node reads its inputs through pointers, so the emitters and the by-value parameters they
    // point to have to live until run() has returned.
    velorinComposerNodeStructuredGridBuilder builder;
    jnxComposerTransmitterEmitter<velorinStructuredGrid> gridInput;
    jnxComposerTransmitterEmitter<QString> nameInput;
    jnxComposerTransmitterEmitter<double> minimumInput;
    jnxComposerTransmitterEmitter<double> maximumInput;
    jnxComposerTransmitterEmitter<long long> pointsInput;
    gridInput.setData(&grid);
    nameInput.setData(&name);
    minimumInput.setData(&minimum);
    maximumInput.setData(&maximum);
    pointsInput.setData(&points);
    const QList<jnxComposerTransmitter *> inputs = {&gridInput, &nameInput, &minimumInput, &maximumInput,
                                                    &pointsInput};
    for (int port = 0; port < inputs.size(); ++port)
        if (!builder.receivers().at(port)->connect(inputs.at(port)))
            return false;
    // Success is read from the grid itself: it must have gained exactly one dimension, for
    // instance going from 1 to 2.
    const int dimensions = grid.numberOfDimensions();
    builder.run();
    return grid.numberOfDimensions() == dimensions + 1;
}

// The reference period of the spot tab, as the run's reference period node
// makes it.
void setPeriod(velorinReferencePeriod &period, const velorinSpotTab &spotTab)
{
    period.setStartDate(spotTab.startDate());
    period.setStartHour(spotTab.startHour());
    period.setEndDate(spotTab.endDate());
    period.setEndHour(spotTab.endHour());
}

} // namespace

double hours(const velorinSpotTab &spotTab)
{
    velorinReferencePeriod period;
    setPeriod(period, spotTab);
    return period.duration();
}

double count(const velorinSpotTab &spotTab, const velorinPortfolioTab &portfolioTab, const velorinHJBTab &hjbTab)
{
    const double unknown = std::numeric_limits<double>::quiet_NaN();
    velorinReferencePeriod period;
    setPeriod(period, spotTab);
    const double step = written(spotTab.simulationTimeStep());
    const double theta = written(hjbTab.theta());
    const double cfl = written(hjbTab.cfl());
    // The limit on grid size is tested by division, since the product of the two counts could
    // overflow. With a limit of 100 and 30 spot points the quotient is 3, so 3 emission points
    // pass (90) and 4 do not (120). The test that spotPoints is at least 2 comes first and rules
    // out a division by zero.
    const long long emissionPoints = hjbTab.emissionNumberOfValues();
    const long long spotPoints = hjbTab.spotNumberOfValues();
    // What the run would refuse, with a message, is left unknown here.
    if (!(step > 0.0 && std::isfinite(step)) || (theta != 0.0 && !(cfl > 0.0 && cfl <= 1.0)) || emissionPoints < 2
        || spotPoints < 2 || emissionPoints > jnxComposerScalar::maximumSize / spotPoints)
        return unknown;

    // The unique_ptr keeps ownership and timeSteps only borrows. The cast yields null both for a
    // missing process and for one of another type, so one test covers the two.
    std::unique_ptr<jnxAbstractProcess> process(
        jnxAbstractProcessFactory::instance()->create(QString::fromLatin1(calculation)));
    auto *timeSteps = dynamic_cast<velorinHJBAbstractTimeStepCalculation *>(process.get());
    if (!timeSteps)
        return unknown;

    // Emission is appended first and spot second, which fixes the order of the grid's dimensions.
    velorinStructuredGrid grid;
    if (!appendDimension(grid, QStringLiteral("Emission"), written(hjbTab.emissionMinValue()),
                         written(hjbTab.emissionMaxValue()), emissionPoints)
        || !appendDimension(grid, QStringLiteral("Spot"), written(hjbTab.spotMinValue()),
                            written(hjbTab.spotMaxValue()), spotPoints))
        return unknown;
    std::unique_ptr<Spot> spot(SpotFactory::spotCreate(
        spotTab.spotModel(), written(spotTab.volatility()), written(spotTab.meanParameter()),
        written(spotTab.meanReversion()), written(spotTab.spotScale()), written(spotTab.vgAdditionalDriftM()),
        written(spotTab.vgBrownianDriftCoefTheta()), written(spotTab.vgGammaShapeKappa())));
    if (!spot)
        return unknown;
    // The vector is filled completely before its address goes to powerArray, on which emission and
    // wealth in turn depend.
    std::vector<PowerPlant> plants;
    for (unsigned int k = 0; k < portfolioTab.numberOfPowerPlants(); ++k)
        plants.emplace_back(written(portfolioTab.powerPlantCapacity(k)), written(portfolioTab.powerPlantCost(k)),
                            written(portfolioTab.powerPlantEmission(k)),
                            portfolioTab.powerPlantName(k).toStdString());
    PowerArray powerArray(&plants);
    Emission emission(&powerArray, written(portfolioTab.emission()));
    Wealth wealth(&powerArray, written(portfolioTab.otcElectricityProduction()), written(portfolioTab.otcPrice()),
                  written(portfolioTab.wealth()));

    // All pointers refer to locals of this function, which stay alive through update(); every
    // setter has to be called before it.
    timeSteps->setSpot(spot.get());
    timeSteps->setPowerArray(&powerArray);
    timeSteps->setEmission(&emission);
    timeSteps->setWealth(&wealth);
    timeSteps->setStructuredGrid(&grid);
    timeSteps->setReferencePeriod(&period);
    timeSteps->setTimeStepUser(step);
    timeSteps->setTheta(theta);
    timeSteps->setCFL(cfl);
    timeSteps->setElasticityOfTheUtilityFunction(written(portfolioTab.utility()));
    // With every input valid, the process refuses only a count beyond what a
    // run can take. The count keeps its messages out of the log.
    const jnxLogDiversion quiet;
    if (timeSteps->update() != 0)
        return std::numeric_limits<double>::infinity();
    // The conversion to double lets a real count share the return type with NaN and infinity.
    return double(timeSteps->numberOfTimeSteps());
}

} // namespace velorinComposerTabHJBTimeSteps
