#include "MarketTestSupport.h"
#include "velorinBudgetFiller.h"

#include "jnxContainerVector.h"
#include "velorinAbstractSimulateControlPath.h"
#include "velorinData.h"

#include "Control.h"
#include "Emission.h"
#include "PowerArray.h"
#include "PowerPlant.h"
#include "Tax.h"
#include "Utility.h"
#include "Wealth.h"

#include <QFile>
#include <QTemporaryDir>

#include <cmath>

namespace {

::testing::Environment *const environment = ::testing::AddGlobalTestEnvironment(new MarketPluginEnvironment);

const double elasticity = 0.01;

// Two plants (capacity, cost, emission): A (10, 20, 0.5) and B (5, 45, 1.0);
// tax 30 per unit above an allocation of 4; OTC sale of 2 at 50; initial
// wealth 100 and emission 0; spot 30, 50, 10, 70 (then 40, never used for a
// decision); step 0.5.
class ControlPathTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setPeriod(period, 24.0, "Hour");
        for (double s : {30.0, 50.0, 10.0, 70.0, 40.0})
            spotData.append(s);
        data.setEmission(&emission);
        data.setWealth(&wealth);
        data.setControl(&control);
        data.setUtility(&utility);
        data.setTax(&tax);
        data.setPowerArray(&powerArray);
    }

    std::unique_ptr<velorinAbstractSimulateControlPath> create(const QString &identifier)
    {
        auto process = createProcess<velorinAbstractSimulateControlPath>(identifier);
        if (process) {
            process->setData(&data);
            process->setReferencePeriod(&period);
            process->setSimulationTimeStep(0.5);
            process->setSpotData(&spotData);
        }
        return process;
    }

    double utilityOf(double w, double e) const
    {
        const double penalty = e >= 4.0 ? 30.0 * (e - 4.0) : 0.0;
        return (1.0 - std::exp(-elasticity * (w - penalty))) / elasticity;
    }

    // Checks every result against the hand-computed productions per plant,
    // cumulated emissions and wealths.
    void expectPath(const velorinAbstractSimulateControlPath &p, const QVector<double> &a, const QVector<double> &b,
                    const QVector<double> &e, const QVector<double> &w)
    {
        const int n = a.size();
        ASSERT_EQ(p.powerPlantsProductionCapacityUsed()->size(), 2);
        EXPECT_EQ(p.powerPlantsProductionCapacityUsed()->at(0), a);
        EXPECT_EQ(p.powerPlantsProductionCapacityUsed()->at(1), b);
        EXPECT_EQ(*p.cumulatedTotalEmission(), e);
        EXPECT_EQ(*p.wealth(), w);
        double cumulated = 0.0;
        ASSERT_EQ(p.time()->size(), n);
        ASSERT_EQ(p.totalProductionCapacityUsed()->size(), n);
        ASSERT_EQ(p.cumulatedTotalProductionCapacityUsed()->size(), n);
        ASSERT_EQ(p.wealthUtility()->size(), n);
        for (int k = 0; k < n; ++k) {
            cumulated += a[k] + b[k];
            EXPECT_DOUBLE_EQ(p.time()->at(k), 3600.0 * (period.timeMinimum() + k));
            EXPECT_DOUBLE_EQ(p.totalProductionCapacityUsed()->at(k), a[k] + b[k]);
            EXPECT_DOUBLE_EQ(p.cumulatedTotalProductionCapacityUsed()->at(k), cumulated);
            EXPECT_DOUBLE_EQ(p.wealthUtility()->at(k), utilityOf(w[k], e[k]));
        }
        double meanA = 0.0, meanB = 0.0;
        for (int k = 0; k < n; ++k) {
            meanA += a[k] / n;
            meanB += b[k] / n;
        }
        ASSERT_EQ(p.meanTimePowerPlantsProductionCapacityUsed()->size(), 2);
        EXPECT_DOUBLE_EQ(p.meanTimePowerPlantsProductionCapacityUsed()->at(0), meanA);
        EXPECT_DOUBLE_EQ(p.meanTimePowerPlantsProductionCapacityUsed()->at(1), meanB);
    }

    std::vector<PowerPlant> plants{PowerPlant(10.0, 20.0, 0.5, "A"), PowerPlant(5.0, 45.0, 1.0, "B")};
    PowerArray powerArray{&plants};
    Tax tax{4.0, 30.0};
    Utility utility{elasticity};
    Emission emission{&powerArray, 0.0};
    Wealth wealth{&powerArray, 2.0, 50.0, 100.0};
    Control control{&powerArray, &utility, &tax};
    velorinData data;
    velorinReferencePeriod period;
    jnxContainerVector<double> spotData;
};

TEST_F(ControlPathTest, ProcessesAreRegisteredUnderTheInterface)
{
    const QStringList ids =
        jnxAbstractProcessFactory::instance()->implementations("velorinAbstractSimulateControlPath");
    for (const char *id : {"velorinSimulateOptimalHJBPath", "velorinSimulateMarginalCostPath",
                           "velorinSimulateConditionalMarginalCostPath"}) {
        EXPECT_TRUE(ids.contains(id)) << id;
        auto p = create(id);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->identifier(), id);
        EXPECT_EQ(p->time(), nullptr);
    }
}

// Step k uses the spot and emission of step k - 1; a plant runs at full
// capacity when the spot exceeds its cost; rates are multiplied by 0.5.
TEST_F(ControlPathTest, MarginalCostPathMatchesAHandComputation)
{
    auto p = create("velorinSimulateMarginalCostPath");
    ASSERT_EQ(p->update(), 0);
    // s = 30: A; 50: A and B; 10: none; 70: A and B.
    expectPath(*p, {0, 5, 5, 0, 5}, {0, 0, 2.5, 0, 2.5}, {0, 2.5, 7.5, 7.5, 12.5},
               {100, 170, 332.5, 372.5, 372.5 + 0.5 * (10 * 50 + 5 * 25 - 2 * 20)});

    // Results are refilled in place by a later run.
    QVector<double> *const wealthAddress = p->wealth();
    spotData.removeAt(4);
    ASSERT_EQ(p->update(), 0);
    EXPECT_EQ(p->wealth(), wealthAddress);
    EXPECT_EQ(p->wealth()->size(), 4);
}

// Once the emission reaches the allocation of 4, each plant's cost is raised
// by 30 x its emission rate: A costs 35, B 75.
TEST_F(ControlPathTest, ConditionalMarginalCostPathMatchesAHandComputation)
{
    auto p = create("velorinSimulateConditionalMarginalCostPath");
    ASSERT_EQ(p->update(), 0);
    // s = 30 (e = 0): A; 50 (e = 2.5): A and B; 10: none; 70 (e = 7.5): A only.
    expectPath(*p, {0, 5, 5, 0, 5}, {0, 0, 2.5, 0, 0}, {0, 2.5, 7.5, 7.5, 10},
               {100, 170, 332.5, 372.5, 372.5 + 0.5 * (10 * 50 - 2 * 20)});
}

TEST_F(ControlPathTest, SingleSpotValueGivesTheInitialPointOnly)
{
    spotData = jnxContainerVector<double>();
    spotData.append(30.0);
    auto p = create("velorinSimulateMarginalCostPath");
    ASSERT_EQ(p->update(), 0);
    expectPath(*p, {0}, {0}, {0}, {100});

    spotData = jnxContainerVector<double>();
    ASSERT_EQ(p->update(), 0);
    EXPECT_TRUE(p->time()->isEmpty());
    EXPECT_TRUE(p->powerPlantsProductionCapacityUsed()->isEmpty());
}

TEST_F(ControlPathTest, RefusesMissingInputsAndNonPositiveSteps)
{
    auto p = create("velorinSimulateConditionalMarginalCostPath");
    ASSERT_EQ(p->update(), 0);
    for (double step : {0.0, -1.0, std::nan("")}) {
        p->setSimulationTimeStep(step);
        MessageCapture capture;
        EXPECT_EQ(p->update(), 1);
        EXPECT_TRUE(p->wealth()->isEmpty());
        EXPECT_TRUE(p->powerPlantsProductionCapacityUsed()->isEmpty());
        EXPECT_TRUE(capture.contains("velorinSimulateConditionalMarginalCostPath:"));
    }
    p->setSimulationTimeStep(0.5);
    data.setControl(nullptr);
    MessageCapture capture;
    EXPECT_EQ(p->update(), 1);
    EXPECT_TRUE(capture.contains("Inputs not specified"));
}

// The results are reserved from the run's memory budget before they are
// sized: with the budget all but taken, the run is refused naming the
// process, the bytes and the bound; given back, it runs.
TEST_F(ControlPathTest, ResultsBeyondTheRunsBudgetAreRefusedBeforeTheyAreSized)
{
    for (const char *name : {"velorinSimulateMarginalCostPath", "velorinSimulateConditionalMarginalCostPath"}) {
        SCOPED_TRACE(name);
        auto p = create(name);
        ASSERT_TRUE(p);
        {
            const velorinBudgetFiller filler(100);
            ASSERT_TRUE(filler.reserved());
            MessageCapture capture;
            EXPECT_EQ(p->update(), 1);
            EXPECT_TRUE(p->wealth()->isEmpty());
            EXPECT_TRUE(p->powerPlantsProductionCapacityUsed()->isEmpty());
            EXPECT_TRUE(capture.contains(QStringLiteral("The results of %1 node would need").arg(name)))
                << capture.messages().join('\n').toStdString();
            EXPECT_TRUE(capture.contains("more than the 1073741824 bytes (1024.0 MB) a run may hold in all"));
        }
        ASSERT_EQ(p->update(), 0);
        EXPECT_EQ(p->wealth()->size(), 5);
    }
}

// Value-function file: emission axis {0, 5, 10}, spot axis {0, 20, 40, 60};
// slice number q holds a_j + b_q x_i with a = {3, 2, -1, -2}.
class OptimalHJBPathTest : public ControlPathTest
{
protected:
    void SetUp() override
    {
        ControlPathTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        fileName = dir.filePath("value.bin");
    }

    static QByteArray fileContent(const std::vector<double> &b, const std::vector<double> &x = {0, 5, 10})
    {
        const std::vector<double> y{0, 20, 40, 60}, a{3, 2, -1, -2};
        QByteArray bytes;
        const auto put = [&bytes](const auto &value) {
            bytes.append(reinterpret_cast<const char *>(&value), int(sizeof(value)));
        };
        put(qint32(x.size()));
        for (double v : x)
            put(v);
        put(qint32(y.size()));
        for (double v : y)
            put(v);
        put(qint32(b.size()));
        for (double bq : b)
            for (double aj : a)
                for (double xi : x)
                    put(aj + bq * xi);
        return bytes;
    }

    void writeFile(const QByteArray &bytes)
    {
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    QTemporaryDir dir;
    QString fileName;
};

// Step k reads slice 5 - 1 - (k - 1). With elasticity g, plant m runs when
// g (s - cost_m) V - emission_m dV/de > 0, V interpolated along the spot in
// the cell holding s at the emission grid point i, dV/de the forward
// difference from i:
//   k = 1, slice 4 (b = -0.1): e = 0 (i = 0), s = 30 (cell 20..40, w = 1/2):
//          V = 0.5, dV = -0.1 -> A 0.1 > 0, B 0.025 > 0: both run; e = 5;
//   k = 2, slice 3 (b = -0.2): e = 5 (i = 1), s = 50: V = -1.5 - 1 = -2.5 ->
//          A -0.65, B 0.075: B runs; e = 7.5;
//   k = 3, slice 2 (b = 0): i = 1 (last cell), s = 10: V = 2.5 -> none run;
//   k = 4, slice 1 (b = 1): s = 70 above the axis (w = 1): V = -2 + 5 = 3 ->
//          A 1.0, B -0.25: A runs; e = 10.
TEST_F(OptimalHJBPathTest, ControlFollowsTheStoredValueFunction)
{
    writeFile(fileContent({5.0, 1.0, 0.0, -0.2, -0.1}));
    auto p = create("velorinSimulateOptimalHJBPath");
    p->setValueFunctionHJBFile(fileName);
    ASSERT_EQ(p->update(), 0);
    expectPath(*p, {0, 5, 0, 0, 5}, {0, 2.5, 2.5, 0, 0}, {0, 5, 7.5, 7.5, 10},
               {100, 100 + 0.5 * (100 - 75 + 40), 132.5 + 0.5 * 25, 145 + 0.5 * 80, 185 + 0.5 * (500 - 40)});
}

TEST_F(OptimalHJBPathTest, RefusesAFileThatDoesNotFitTheSpotData)
{
    writeFile(fileContent({5.0, 1.0, 0.0, -0.2, -0.1}));
    auto p = create("velorinSimulateOptimalHJBPath");
    p->setValueFunctionHJBFile(fileName);
    ASSERT_EQ(p->update(), 0);
    const QVector<double> wealth = *p->wealth();

    {
        // One slice too many: the earlier results stay.
        writeFile(fileContent({5.0, 1.0, 0.0, -0.2, -0.1, 7.0}));
        MessageCapture capture;
        EXPECT_EQ(p->update(), 1);
        EXPECT_TRUE(
            capture.contains("Number of time steps of HJB file is not the same than the spot file ( 5  and  4 )"))
            << capture.messages().join('\n').toStdString();
        EXPECT_EQ(*p->wealth(), wealth);
    }

    QByteArray valid = fileContent({5.0, 1.0, 0.0, -0.2, -0.1});
    const QByteArray singlePointAxis = fileContent({5.0, 1.0, 0.0, -0.2, -0.1}, {0.0});
    const QByteArray decreasingAxis = fileContent({5.0, 1.0, 0.0, -0.2, -0.1}, {0.0, 5.0, 5.0});
    const QByteArray cases[] = {valid.left(valid.size() - 8),
                                valid + QByteArray(8, '\0'),
                                valid.left(10),
                                QByteArray(),
                                singlePointAxis,
                                decreasingAxis};
    for (const QByteArray &bytes : cases) {
        writeFile(bytes);
        MessageCapture capture;
        EXPECT_EQ(p->update(), 1);
        EXPECT_EQ(*p->wealth(), wealth);
        EXPECT_TRUE(capture.contains(fileName));
    }

    p->setValueFunctionHJBFile(dir.filePath("missing.bin"));
    MessageCapture capture;
    EXPECT_EQ(p->update(), 1);
    EXPECT_TRUE(capture.contains("missing.bin"));
}

} // namespace
