/*
 * Loads the plug-ins once for the whole test program and builds what the tests share: a market of
 * linked model objects, even grids, sparse matrices and a message capture. The environment
 * registers itself during static initialization, so the factory is filled before a test creates a
 * process. The capture keeps its state in file-wide variables, so one may live at a time.
 */
#include "HJBProcessSupport.h"

#include <jnxPluginManager.h>

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

class PluginEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // QCoreApplication keeps a reference to argc, which must therefore outlive this function.
        static int argc = 0;
        app.reset(new QCoreApplication(argc, nullptr));
        jnxPluginManager::instance()->setPath(VELORIN_PLUGIN_DIR);
        jnxPluginManager::instance()->initialize();
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse, so the plug-ins are released while the application still
        // exists.
        jnxPluginManager::instance()->uninitialize();
        app.reset();
    }
    std::unique_ptr<QCoreApplication> app;
};

::testing::Environment *const environment = ::testing::AddGlobalTestEnvironment(new PluginEnvironment);

// File-wide because a Qt message handler is a plain function and carries no object of its own.
QStringList captured;
QtMessageHandler previousHandler = nullptr;

void capture(QtMsgType, const QMessageLogContext &, const QString &message)
{
    captured << message;
}

} // namespace

// The parts take the addresses of sibling members, which is why a Market cannot be copied. The
// power array gets the vector while it is still empty; the plant, if wanted, joins it in the body.
Market::Market(const MarketSettings &settings)
    : spot(Spot::ORNSTEIN_UHLENBECK),
      powerArray(&plants),
      utility(settings.elasticity),
      tax(0.0, settings.taxRate),
      control(&powerArray, &utility, &tax),
      emission(&powerArray, 0.0),
      wealth(&powerArray, settings.otcProduction, settings.otcPrice, 0.0)
{
    spot.set_mean_reversion(settings.kappa);
    spot.set_mean(settings.mu);
    spot.set_volatility(settings.sigma);
    if (settings.plant)
        plants.emplace_back(settings.capacity, settings.cost, settings.emissionFactor, "plant");
    data.setSpot(&spot);
    data.setPowerArray(&powerArray);
    data.setUtility(&utility);
    data.setTax(&tax);
    data.setControl(&control);
    data.setEmission(&emission);
    data.setWealth(&wealth);
}

std::unique_ptr<velorinStructuredGrid> makeGrid(int nx, double e0, double e1, int ny, double s0, double s1)
{
    std::unique_ptr<velorinStructuredGrid> grid(new velorinStructuredGrid);
    grid->setNumberOfDimensions(2);
    const int counts[2] = {nx, ny};
    const double lows[2] = {e0, s0};
    const double highs[2] = {e1, s1};
    for (int d = 0; d < 2; ++d) {
        grid->setNumberOfPoints(d, counts[d]);
        jnxContainerVector<double> coordinates;
        // n points leave n - 1 intervals, so 11 points on [0, 1] give a step of 0.1. An axis needs
        // at least two points.
        const double step = (highs[d] - lows[d]) / (counts[d] - 1);
        for (int k = 0; k < counts[d]; ++k)
            coordinates.append(k * step + lows[d]);
        grid->setCoordinates(d, coordinates);
    }
    return grid;
}

std::unique_ptr<velorinSparseMatrix> emptyMatrix(int n)
{
    std::unique_ptr<velorinSparseMatrix> a(new velorinSparseMatrix);
    a->initialize(n, 5 * n);
    return a;
}

std::unique_ptr<velorinSparseMatrix> fivePointMatrix(int nx, int ny)
{
    QVector<qlonglong> counts, columns;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const int p = nx * j + i;
            const int before = columns.size();
            // Columns are added in ascending order, and neighbours beyond an edge are left out. On
            // a 3 x 3 grid, row 0 gets columns 0, 1, 3 and row 4 gets 1, 3, 4, 5, 7.
            if (j > 0)
                columns << p - nx;
            if (i > 0)
                columns << p - 1;
            columns << p;
            if (i < nx - 1)
                columns << p + 1;
            if (j < ny - 1)
                columns << p + nx;
            counts << columns.size() - before;
        }
    std::unique_ptr<velorinSparseMatrix> a(new velorinSparseMatrix);
    a->initialize(nx * ny, columns.size());
    a->setNonZeroCoefficientLineByLine(counts, columns);
    return a;
}

std::map<int, double> rowEntries(const velorinSparseMatrix &a, int row)
{
    std::map<int, double> entries;
    // A row's entries lie from lineId(row) up to, but not including, lineId(row + 1).
    for (int k = a.lineId(row); k < a.lineId(row + 1); ++k)
        entries[a.columnId(k)] = a.coefficient(k);
    return entries;
}

MessageCapture::MessageCapture()
{
    // Cleared before the handler is installed, so messages of an earlier capture do not show up in
    // this one.
    captured.clear();
    previousHandler = qInstallMessageHandler(capture);
}

MessageCapture::~MessageCapture()
{
    qInstallMessageHandler(previousHandler);
}

QStringList MessageCapture::messages() const
{
    return captured;
}
