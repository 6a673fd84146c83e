#pragma once

#include <Control.h>
#include <Emission.h>
#include <PowerArray.h>
#include <PowerPlant.h>
#include <Spot.h>
#include <Tax.h>
#include <Utility.h>
#include <Wealth.h>
#include <jnxAbstractProcess.h>
#include <jnxAbstractProcessFactory.h>
#include <jnxContainerVector.h>
#include <velorinData.h>
#include <velorinSparseMatrix.h>
#include <velorinStructuredGrid.h>

#include <QStringList>

#include <map>
#include <memory>
#include <vector>

// Model parameters of a test market. The spot is an Ornstein-Uhlenbeck
// price: drift kappa (mu - s), diffusion sigma^2 / 2. With a plant, the
// optimal control runs it at full capacity or not at all.
struct MarketSettings
{
    double kappa = 0.0;
    double mu = 0.0;
    double sigma = 0.0;
    bool plant = false;
    double capacity = 2.0;
    double cost = 2.5;
    double emissionFactor = 1.5;
    double elasticity = 0.5;
    double taxRate = 0.2;
    double otcProduction = 0.0;
    double otcPrice = 0.0;
};

// The model objects of a run and the data set over them.
class Market
{
public:
    explicit Market(const MarketSettings &settings);
    Market(const Market &) = delete;
    Market &operator=(const Market &) = delete;

    Spot spot;
    std::vector<PowerPlant> plants;
    PowerArray powerArray;
    Utility utility;
    Tax tax;
    Control control;
    Emission emission;
    Wealth wealth;
    velorinData data;
};

// A 2-D grid of nx evenly spaced emissions in [e0, e1] and ny spot prices in [s0, s1].
std::unique_ptr<velorinStructuredGrid> makeGrid(int nx, double e0, double e1, int ny, double s0, double s1);

// An n x n matrix with room for five entries a row and no entry yet.
std::unique_ptr<velorinSparseMatrix> emptyMatrix(int n);
// The five-point pattern of an nx x ny grid, all values 0.
std::unique_ptr<velorinSparseMatrix> fivePointMatrix(int nx, int ny);
// The stored entries of a row, by column.
std::map<int, double> rowEntries(const velorinSparseMatrix &a, int row);

// A process created by identifier through the factory, as interface I.
template <typename I>
std::unique_ptr<I> createProcess(const QString &identifier)
{
    jnxAbstractProcess *process = jnxAbstractProcessFactory::instance()->create(identifier);
    I *typed = dynamic_cast<I *>(process);
    if (!typed)
        delete process;
    return std::unique_ptr<I>(typed);
}

// Level-17 messages written while an object of this class lives.
class MessageCapture
{
public:
    MessageCapture();
    ~MessageCapture();
    QStringList messages() const;
};
