// The day/night calibration labels each price by the hour of its own column
// of the exchange file: across the clock changes of a local-time year, and
// whatever prices the reader leaves out, each regime is fitted on the
// transitions between consecutive clock hours of its own period.
#include "ClockHourFit.h"
#include "MarketTestSupport.h"

#include "Calibration.h"
#include "OptimizerFactory.h"
#include "Spot.h"
#include "jnxContainerVector.h"
#include "velorinAbstractCalibration.h"
#include "velorinEpexSpotFile.h"
#include "velorinExchangeFileWriter.h"
#include "velorinOUFit.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

::testing::Environment *const environment = ::testing::AddGlobalTestEnvironment(new MarketPluginEnvironment);

// A local-time year, 2025, drawn hour after hour in real time, day hours
// (12:00 to 24:00) from one O-U model and night hours from another; 30 March
// has no Hour 3, 26 October has Hour 3A and Hour 3B.
const QString clockChangeFile = QStringLiteral(MARKET_DATA_DIR "/clockchange_daynight.csv");

std::unique_ptr<Spot> tabStart()
{
    std::unique_ptr<Spot> spot(new Spot(Spot::OU));
    spot->set_mean_reversion(1.0);
    spot->set_mean(0.0);
    spot->set_volatility(1.0);
    return spot;
}

const std::map<std::string, double> tabBounds = {
    {"minMeanReversion", 1e-16}, {"maxMeanReversion", 1e6}, {"minMeanParameter", -1000.0},
    {"maxMeanParameter", 1000.0}, {"minVolatility", 1e-16},  {"maxVolatility", 800.0}};

// The calibration plug-in over the prices, hourly, with the day from 12:00
// to midnight and the night from midnight to 12:00, the newest price at 23:00;
// null when the plug-in is not found.
std::unique_ptr<velorinAbstractCalibration> dayNightCalibration(const Spot *start,
                                                                const jnxContainerVector<double> *prices,
                                                                Optimizer *optimizer)
{
    std::unique_ptr<velorinAbstractCalibration> process =
        createProcess<velorinAbstractCalibration>("velorinCalibration");
    if (!process)
        return process;
    process->setSpot(start);
    process->setSpotData(prices);
    process->setSpotParametersBoundaries(&tabBounds);
    process->setOptimizer(optimizer);
    process->setUnitOfTime("Hour");
    process->setStartHourDay(12);
    process->setEndHourDay(0);
    process->setStartHourNight(0);
    process->setEndHourNight(12);
    process->setInitialHour(23);
    return process;
}

jnxContainerVector<double> container(const QList<double> &values)
{
    jnxContainerVector<double> vector;
    for (double value : values)
        vector.append(value);
    return vector;
}

// The clock-change year and its last quarter, read by the market tab's
// reader and calibrated day/night as the tab does it (its defaults, unit of
// time Hour): the day and the night models are the fits on the clock hours
// within a tenth of a standard error, for any draws of the optimizer.
TEST(ClockHoursCalibration, dayAndNightModelsAreTheFitsOnTheClockHours)
{
    const struct
    {
        const char *name;
        QDate start, end;
    } periods[] = {{"year", QDate(2025, 1, 1), QDate(2025, 12, 31)},
                   {"October to December", QDate(2025, 10, 1), QDate(2025, 12, 31)}};
    std::random_device device;
    for (const auto &period : periods) {
        SCOPED_TRACE(period.name);
        velorinEpexSpotFile file;
        ASSERT_EQ(file.read(clockChangeFile, period.start, 0, period.end, 23), velorinEpexSpotFile::Read)
            << file.message().toStdString();
        const std::vector<ClockPrice> truth = clockPrices(clockChangeFile, period.start, period.end);
        ASSERT_EQ(file.prices().size(), int(truth.size()));
        ASSERT_EQ(file.hours().size(), file.prices().size());

        const jnxContainerVector<double> prices = container(file.prices());
        QList<double> hourValues;
        for (int hour : file.hours())
            hourValues << hour;
        const jnxContainerVector<double> hours = container(hourValues);

        double dayScale = 0.0, nightScale = 0.0;
        const OUFit day = clockFit(truth, true, dayScale);
        const OUFit night = clockFit(truth, false, nightScale);
        // Each period holds about half of the transitions.
        EXPECT_GT(day.transitions, int(truth.size()) / 2 - 30);
        EXPECT_GT(night.transitions, int(truth.size()) / 2 - 30);

        const std::unique_ptr<Spot> start = tabStart();
        for (int run = 0; run < 3; ++run) {
            const unsigned seed = device();
            SCOPED_TRACE("optimizer seed " + std::to_string(seed));
            std::srand(seed);
            std::unique_ptr<Optimizer> optimizer(
                OptimizerFactory::optimizerCreate(Optimizer::ES_CMA, 1e-6, 2000, 10.0, 30));
            const std::unique_ptr<velorinAbstractCalibration> process =
                dayNightCalibration(start.get(), &prices, optimizer.get());
            ASSERT_TRUE(process);
            process->setSpotScaleType(0);
            // The initial hour, counting back from the newest price, would
            // label the summer hours one off: the price hours replace it.
            process->setPriceHours(&hours);
            ASSERT_EQ(process->update(), 0);
            ASSERT_TRUE(process->spotDayNight());
            const struct
            {
                const char *regime;
                const Spot *model;
                const OUFit &fit;
                double scale;
            } models[] = {{"day", process->spotDayNight()->get_spot_day(), day, dayScale},
                          {"night", process->spotDayNight()->get_spot_night(), night, nightScale}};
            for (const auto &m : models) {
                SCOPED_TRACE(m.regime);
                ASSERT_TRUE(m.model);
                EXPECT_EQ(m.model->get_spot_scale(), m.scale);
                EXPECT_NEAR(m.model->get_mean_reversion(), m.fit.kappa, 0.1 * m.fit.kappaError);
                EXPECT_NEAR(m.model->get_mean(), m.fit.mu, 0.1 * m.fit.muError);
                EXPECT_NEAR(m.model->get_volatility(), m.fit.sigma, 0.1 * m.fit.sigmaError);
            }
        }
    }
}

// Three days, newest first, with the price 1000 d + 10 h + 1 in Hour h + 1 of
// day d (0 for the oldest), but a price of 0.00 on the middle day at Hour 5
// and an empty cell on the newest day at Hour 15.
QString writeThreeDays(const QString &path)
{
    const bool written =
        writeExchangeFile(path, QDate(2025, 3, 4), QDate(2025, 3, 6), false, [](const QDate &date, int h) {
            const int d = date.day() - 4;
            if (d == 1 && h == 4)
                return QStringLiteral("0.00");
            return d == 2 && h == 14 ? QString() : QString::number(1000 * d + 10 * h + 1);
        });
    return written ? path : QString();
}

// A read file's prices and hours, split into day (12 to 0) and night (0 to
// 12) on those hours.
struct ClockSplit
{
    std::vector<double> obs;
    std::vector<int> clock;
    std::vector<double> day, night;
    std::map<int, std::string> regimes;
};

ClockSplit splitOnTheClock(const velorinEpexSpotFile &file)
{
    ClockSplit split;
    split.obs.assign(file.prices().begin(), file.prices().end());
    split.clock.assign(file.hours().begin(), file.hours().end());
    double mean = 0.0;
    Calibration::set_spot_obs_day_night(split.obs, {0, 12, 12, 0}, split.clock, split.day, split.night,
                                        split.regimes, mean);
    return split;
}

// The reader gives each of the 70 prices the hour of the day of its column:
// the newest is at 23:00 whatever was left out before it, every price is
// labelled by its own hour and dated by its own day, and the transitions
// across a missing price are no transitions.
TEST(ClockHoursCalibration, pricesLeftOutShiftNoLabel)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    velorinEpexSpotFile file;
    ASSERT_EQ(file.read(writeThreeDays(dir.filePath("threedays.csv")), QDate(2025, 3, 4), 0, QDate(2025, 3, 6), 23),
              velorinEpexSpotFile::Read);
    ASSERT_EQ(file.prices().size(), 70);
    ASSERT_EQ(file.hours().size(), 70);
    EXPECT_EQ(file.hours().first() % 24, 23);
    ASSERT_EQ(file.dates().size(), 70);
    for (int i = 0; i < 70; ++i)
        EXPECT_EQ(file.dates().at(i), QDate(2025, 3, 4 + (int(file.prices().at(i)) - 1) / 1000)) << i;

    const auto [obs, clock, day, night, regimes] = splitOnTheClock(file);

    // The expected map from the prices themselves: 1000 d + 10 h + 1.
    std::map<int, std::string> expected;
    for (std::size_t i = 0; i + 1 < obs.size(); ++i) {
        const int newer = int(obs[i]) - 1, older = int(obs[i + 1]) - 1;
        const int newerHour = newer / 1000 * 24 + newer % 1000 / 10;
        const int olderHour = older / 1000 * 24 + older % 1000 / 10;
        EXPECT_EQ(clock[i] % 24, newerHour % 24) << "price " << obs[i];
        if (newerHour - olderHour == 1)
            expected[int(i) + 1] = olderHour % 24 >= 12 ? "day" : "night";
    }
    EXPECT_EQ(regimes, expected);
    // 69 pairs less the two around each missing price.
    EXPECT_EQ(regimes.size(), 67u);
    // Hours 0 and 12 belong to both periods.
    int dayPrices = 0;
    for (int hour : clock)
        dayPrices += hour % 24 >= 12 || hour % 24 == 0;
    EXPECT_EQ(int(day.size()), dayPrices);
    EXPECT_EQ(int(day.size() + night.size()), 70 + 6);
}

// 25 to 27 October 2025, newest first, in the halves layout (Hour 3A and
// Hour 3B), 26 October the autumn change: the price 1000 d + 10 c + 1 in
// price column c (0 for Hour 1, 2 for Hour 3A, 3 for Hour 3B) of day d (0
// for the oldest); Hour 3B is empty on the other days, and on 26 October the
// columns in empty are too.
QString writeAutumnChange(const QString &path, const std::vector<int> &empty)
{
    const bool written =
        writeExchangeFile(path, QDate(2025, 10, 25), QDate(2025, 10, 27), true, [&empty](const QDate &date, int c) {
            const int d = date.day() - 25;
            const bool autumn = d == 1;
            const bool filled = (autumn || c != 3) && !(autumn && std::find(empty.begin(), empty.end(), c) != empty.end());
            return filled ? QString::number(1000 * d + 10 * c + 1) : QString();
        });
    return written ? path : QString();
}

// Around the autumn change the clock shows Hour 3 twice: when one half of it
// holds no price, its neighbours one hour apart on the clock lie two apart in
// time and form no transition; every price keeps the hour of the day of its
// column.
TEST(ClockHoursCalibration, aMissingHalfOfTheRepeatedHourBreaksTheTransitionsAcrossIt)
{
    const struct
    {
        const char *name;
        std::vector<int> empty;
        int prices, transitions;
    } cases[] = {{"both halves", {}, 73, 72},
                 {"Hour 3B empty", {3}, 72, 70},
                 {"Hour 3A empty", {2}, 72, 70},
                 {"both halves empty", {2, 3}, 71, 69}};
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        velorinEpexSpotFile file;
        ASSERT_EQ(file.read(writeAutumnChange(dir.filePath("autumn.csv"), c.empty), QDate(2025, 10, 25), 0,
                            QDate(2025, 10, 27), 23),
                  velorinEpexSpotFile::Read);
        ASSERT_EQ(file.prices().size(), c.prices);
        const auto [obs, clock, day, night, regimes] = splitOnTheClock(file);

        // Each price's hour of the day and its time in hours from the
        // oldest day's first, from the price itself: 26 October has 25 hours.
        auto column = [](double price) { return int(price) % 1000 / 10; };
        auto hourOfDay = [](int c) { return c <= 2 ? c : c - 1; };
        auto time = [&](double price) {
            const int d = int(price) / 1000, c = column(price);
            return 24 * d + (d == 2 ? 1 : 0) + (d == 1 ? c : hourOfDay(c));
        };
        // Hours 0 and 12 belong to both periods: every transition is mapped
        // (key: the index of its newer price plus one).
        std::set<int> expected, mapped;
        for (std::size_t i = 0; i < obs.size(); ++i) {
            EXPECT_EQ(clock[i] % 24, hourOfDay(column(obs[i]))) << "price " << obs[i];
            if (i + 1 < obs.size() && time(obs[i]) - time(obs[i + 1]) == 1)
                expected.insert(int(i) + 1);
        }
        for (const auto &entry : regimes)
            mapped.insert(entry.first);
        EXPECT_EQ(int(expected.size()), c.transitions);
        EXPECT_EQ(mapped, expected);
    }
}

// Price hours that do not match the prices one to one are refused, and the
// run keeps nothing.
TEST(ClockHoursCalibration, priceHoursThatDoNotFitThePricesAreRefused)
{
    const std::unique_ptr<Spot> start = tabStart();
    jnxContainerVector<double> prices;
    for (int i = 0; i < 48; ++i)
        prices.append(50.0 + 5.0 * std::sin(0.7 * i) + (i % 5));
    std::unique_ptr<Optimizer> optimizer(OptimizerFactory::optimizerCreate(Optimizer::ES_CMA, 1e-6, 200, 10.0, 30));
    const std::unique_ptr<velorinAbstractCalibration> process =
        dayNightCalibration(start.get(), &prices, optimizer.get());
    ASSERT_TRUE(process);

    jnxContainerVector<double> fewer, halves;
    for (int i = 0; i < 47; ++i)
        fewer.append(47 - i);
    for (int i = 0; i < 48; ++i)
        halves.append(47.5 - i);
    for (const jnxContainerVector<double> *hours : {&fewer, &halves}) {
        process->setPriceHours(hours);
        EXPECT_EQ(process->update(), 1);
        EXPECT_EQ(process->spotDayNight(), nullptr);
    }
}

// 29 to 31 March 2025, 30 March the spring change, its Hour 3 empty: the
// price of 01:00 and the one of 03:00 lie one hour apart in time and form a
// transition; an empty Hour 3 on another day is a missing price, and none is
// formed across it.
TEST(ClockHoursCalibration, theSpringChangeKeepsItsTransition)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("spring.csv");
    ASSERT_TRUE(writeExchangeFile(path, QDate(2025, 3, 29), QDate(2025, 3, 31), false, [](const QDate &date, int c) {
        return c == 2 ? QString() : QString::number(1000 * (date.day() - 29) + 10 * c + 1);
    }));
    velorinEpexSpotFile file;
    ASSERT_EQ(file.read(path, QDate(2025, 3, 29), 0, QDate(2025, 3, 31), 23), velorinEpexSpotFile::Read);
    ASSERT_EQ(file.prices().size(), 69);
    const auto [obs, clock, day, night, regimes] = splitOnTheClock(file);

    // Time in hours from the first day's midnight, from the price itself;
    // 30 March has 23 hours, the others miss their Hour 3.
    const auto time = [](double price) {
        const int d = int(price) / 1000, c = int(price) % 1000 / 10;
        return 24 * d - (d == 2 ? 1 : 0) + (d == 1 && c > 2 ? c - 1 : c);
    };
    std::set<int> expected, mapped;
    for (std::size_t i = 0; i + 1 < obs.size(); ++i) {
        EXPECT_EQ(clock[i] % 24, int(obs[i]) % 1000 / 10) << "price " << obs[i];
        // A transition where the newer price follows the older one in time.
        if (time(obs[i]) - time(obs[i + 1]) == 1)
            expected.insert(int(i) + 1);
    }
    for (const auto &entry : regimes)
        mapped.insert(entry.first);
    EXPECT_EQ(mapped, expected);
    // 68 pairs less the two across the missing Hour 3 of 29 and 31 March.
    EXPECT_EQ(mapped.size(), 66u);
    EXPECT_EQ(mapped.count(int(std::find(obs.begin(), obs.end(), 1031.0) - obs.begin()) + 1), 1u)
        << "the spring change's transition";
}

// A negative price on 27 October 2025 at 04:00, after an autumn day whose
// Hour 3B is empty: the price is dated by its own day and hour.
TEST(ClockHoursCalibration, aPriceAfterAMissingHalfKeepsItsDate)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("autumn.csv");
    ASSERT_TRUE(writeExchangeFile(path, QDate(2025, 10, 25), QDate(2025, 10, 28), true, [](const QDate &date, int c) {
        if (c == 3)
            return QString();
        return date == QDate(2025, 10, 27) && c == 5 ? QStringLiteral("-5") : QString::number(50 + c);
    }));
    velorinEpexSpotFile file;
    ASSERT_EQ(file.read(path, QDate(2025, 10, 25), 0, QDate(2025, 10, 28), 23), velorinEpexSpotFile::Read);
    const int negative = int(file.prices().indexOf(-5.0));
    ASSERT_GE(negative, 0);
    EXPECT_EQ(file.dates().at(negative), QDate(2025, 10, 27));
    EXPECT_EQ(file.hours().at(negative) % 24, 4);
}

// A year of an O-U log price (mean reversion 0.05, mean 4, volatility 0.1 per
// hour) with about 2 % of its cells empty, fitted as the simple type with the
// file's price hours: the fit is the closed-form fit on the transitions
// between prices one hour apart in time, none across a missing price.
TEST(ClockHoursCalibration, simpleTypeFitsNoTransitionAcrossAMissingPrice)
{
    std::random_device device;
    const unsigned seed = device();
    SCOPED_TRACE("path seed " + std::to_string(seed));
    std::mt19937 draws(seed);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const QDate first(2023, 1, 1), last(2023, 12, 31);
    // The path in time, 24 hours a day, with 2 % of its cells left empty
    // (but the Hour 3 of 26 March, which an empty cell would make the hour
    // the spring change skips).
    std::map<QDate, std::vector<double>> path;
    double y = 4.0;
    for (QDate date = first; date <= last; date = date.addDays(1)) {
        std::vector<double> &cells = path[date];
        for (int h = 0; h < 24; ++h) {
            y += -std::expm1(-0.05) * (4.0 - y) + 0.1 * std::sqrt(-std::expm1(-0.1) / 0.1) * normal(draws);
            const bool empty = unit(draws) < 0.02 && !(date == QDate(2023, 3, 26) && h == 2);
            cells.push_back(empty ? 0.0 : std::exp(y));
        }
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("gaps.csv");
    ASSERT_TRUE(writeExchangeFile(file, first, last, false, [&path](const QDate &date, int c) {
        const double price = path.at(date)[c];
        return price > 0.0 ? QString::number(price, 'g', 17) : QString();
    }));

    // The reference: transitions between prices one hour apart, in log prices of the oldest price's scale.
    std::vector<double> times, logs;
    int hour = 0;
    for (const auto &day : path)
        for (double price : day.second) {
            if (price > 0.0) {
                times.push_back(hour);
                logs.push_back(std::log(price));
            }
            ++hour;
        }
    std::vector<double> older, newer;
    for (std::size_t t = 1; t < logs.size(); ++t)
        if (times[t] - times[t - 1] == 1.0) {
            older.push_back(logs[t - 1] - logs.front());
            newer.push_back(logs[t] - logs.front());
        }
    const OUFit truth = ouFit(older, newer);

    velorinEpexSpotFile reader;
    ASSERT_EQ(reader.read(file, first, 0, last, 23), velorinEpexSpotFile::Read);
    const jnxContainerVector<double> prices = container(reader.prices());
    QList<double> hourValues;
    for (int h : reader.hours())
        hourValues << h;
    const jnxContainerVector<double> hours = container(hourValues);
    const std::unique_ptr<Spot> start = tabStart();
    std::unique_ptr<Optimizer> optimizer(OptimizerFactory::optimizerCreate(Optimizer::ES_CMA, 1e-6, 2000, 10.0, 30));
    const std::unique_ptr<velorinAbstractCalibration> process =
        createProcess<velorinAbstractCalibration>("velorinCalibration");
    ASSERT_TRUE(process);
    process->setSpot(start.get());
    process->setSpotData(&prices);
    process->setSpotParametersBoundaries(&tabBounds);
    process->setOptimizer(optimizer.get());
    process->setUnitOfTime("Hour");
    process->setSpotScaleType(0);
    process->setPriceHours(&hours);
    ASSERT_EQ(process->update(), 0);
    const Spot *fit = process->spot();
    ASSERT_TRUE(fit);
    EXPECT_NEAR(fit->get_mean_reversion(), truth.kappa, 1e-3 * truth.kappaError);
    EXPECT_NEAR(fit->get_mean(), truth.mu, 1e-3 * truth.muError);
    EXPECT_NEAR(fit->get_volatility(), truth.sigma, 1e-3 * truth.sigmaError);
}

} // namespace
