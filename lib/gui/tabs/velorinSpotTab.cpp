/*
 * Shows a form for spot price models beside their plots, and turns its Run buttons into checked
 * requests to simulate or calibrate. The widgets hold the state: getters and setters go through
 * their text or index, and the form rules show, enable or rename boxes as the model, the type and
 * the calibration state change. A calibration run checks its numbers, asks the composer tab for
 * admission, writes the Epex prices and hours to work files, then emits a signal;
 * readComposerSpotParameters() later brings the fit back into the parameter fields. A spot run
 * checks the period and the parameters the model uses before it emits its own signal. When
 * restoring values, set the calibration state first, then the model, then the calibration bounds,
 * because the first two rewrite what follows them.
 */
#include "velorinSpotTab.h"

#include "velorinCheckBoxGroup.h"
#include "velorinColumnLayout.h"
#include "velorinComboBox.h"
#include "velorinComposerTab.h"
#include "velorinDateEdit.h"
#include "velorinEpexSpotFile.h"
#include "velorinFormSplitter.h"
#include "velorinGroupBox.h"
#include "velorinLineEdit.h"
#include "velorinPushButton.h"
#include "velorinRunProgressDialog.h"
#include "velorinScrollArea.h"
#include "velorinSpinBox.h"
#include "velorinSpotView.h"
#include "velorinTabGraphsData.h"
#include "velorinWorkFiles.h"

#include <Spot.h>
#include <jnxComposerNodeLeafProcess.h>
#include <jnxComposerSceneNodeLeaf.h>
#include <jnxFile.h>
#include <velorinAbstractCalibration.h>
#include <velorinPlotCurve.h>
#include <velorinPlotView.h>
#include <velorinWallClock.h>

#include <QDate>
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLocale>
#include <QMessageBox>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <cmath>

#include "velorinTabForm.h"

using namespace velorinTabForm;

namespace {

// Rows of the two spot-parameter boxes.
enum SpotParameter {
    // The order must match spotParameterLabels: addSpotParameters() uses one index for both the
    // label and the field.
    InitialSpotPrice,
    SpotScale,
    Volatility,
    MeanParameter,
    MeanReversion,
    AdditionalDrift,
    GammaShape,
    BrownianDriftCoefficient,
    SpotParameterCount
};

// Rows of "Calibration (spot parameters)": Initial, Min and Max of each parameter.
enum CalibrationParameter {
    // Each parameter takes BoundCount consecutive rows, so this order, combined with that of
    // Bound, must match calibrationRows.
    CalibrationVolatility,
    CalibrationMeanParameter,
    CalibrationMeanReversion,
    CalibrationAdditionalDrift,
    CalibrationGammaShape,
    CalibrationBrownianDriftCoefficient,
    CalibrationParameterCount
};
// The order is the row order within one parameter; BoundCount is the distance between the rows of
// two neighbouring parameters.
enum Bound { Initial, Min, Max, BoundCount };

// Row of one bound in the calibration array and in calibrationRows. For example
// CalibrationMeanReversion is 2 and Max is 2, so the row is 2 * 3 + 2 = 8, "Max mean reversion".
int bound(CalibrationParameter parameter, Bound which)
{
    return parameter * BoundCount + which;
}

// Indexed by SpotParameter. The day and the night box share these labels; their titles tell them
// apart.
const char *const spotParameterLabels[SpotParameterCount] = {
    "Initial spot price", "Spot scale",  "Volatility",  "Mean parameter",
    "Mean reversion",     "Additional drift", "Gamma shape", "Brownian drift coefficient"};

// Label and starting text of one calibration row. The text goes into the field as it stands, so
// "1e-16" is shown that way and not as a converted number.
struct CalibrationRow
{
    const char *label;
    const char *text;
};

// Must hold the rows in the order bound() computes, Initial, Min and Max for each parameter in
// turn, 18 in all. The smallest volatility, mean reversion and gamma shape are tiny but above 0,
// while the mean and the two drifts may be negative.
const CalibrationRow calibrationRows[CalibrationParameterCount * BoundCount] = {
    {"Initial volatility", "1"},
    {"Min volatility", "1e-16"},
    {"Max volatility", "800"},
    {"Initial mean parameter", "0"},
    {"Min mean parameter", "-1000"},
    {"Max mean parameter", "1000"},
    {"Initial mean reversion", "1"},
    {"Min mean reversion", "1e-16"},
    {"Max mean reversion", "1e6"},
    {"Initial additional drift", "0"},
    {"Min additional drift", "-500"},
    {"Max additional drift", "500"},
    {"Initial gamma shape", "1"},
    {"Min gamma shape", "1e-8"},
    {"Max gamma shape", "3000"},
    {"Initial brownian drift coeff", "0"},
    {"Min brownian drift coeff", "-500"},
    {"Max brownian drift coeff", "500"},
};

// Goes through the integer overload of QString::number, which writes all digits: 2000000 stays
// "2000000", where the default format for a double would give "2e+06".
void setInteger(QLineEdit *field, int value)
{
    field->setText(QString::number(value));
}

} // namespace

// Widgets and state of the tab. The pointers stay null until the velorinSpotTab constructor fills
// them, so none of the methods below may run before that.
class velorinSpotTabPrivate
{
public:
    // The spot-parameter rows of one box, built and added in row order.
    void addSpotParameters(velorinGroupBox *box, velorinLineEdit **fields);
    // The rows of a parameter box that the chosen model uses.
    QList<QLineEdit *> modelParameters(velorinLineEdit *const *fields) const;
    // Writes the parameters of the model into the rows of a parameter box.
    void readSpot(velorinLineEdit *const *fields, const Spot *spot);

    // Null until setComposerTab() is called. The run slots then skip the admission step, and the
    // read-back does nothing.
    velorinComposerTab *composerTab = nullptr;
    velorinSpotView *view = nullptr;
    // The position in this list plus one is the model number of spotModel() and setSpotModel(), so
    // reordering or inserting names changes what a stored number means. The form rules also look
    // for "Exponential", "V-G" and "/2" in these names.
    QStringList models;
    velorinComboBox *model = nullptr;
    velorinComboBox *type = nullptr;
    QTimeEdit *startDayPeriod = nullptr;
    QTimeEdit *startNightPeriod = nullptr;
    // Id 0 is "Yes" and id 1 is "No", so a test for calibration compares with 0.
    velorinCheckBoxGroup *calibrationState = nullptr;
    // The tail of models that can be calibrated; the model box lists these names instead of the
    // whole list while calibration is on.
    QStringList calibrationModels;
    velorinPushButton *epexFileButton = nullptr;
    velorinComboBox *spotScaleType = nullptr;
    velorinPushButton *calibrationRun = nullptr;
    // Set together with hourFileName once both work files are written, so a refused run leaves the
    // earlier pair of names in place.
    QString spotFileName;
    QString hourFileName;
    // The whole path; the button shows just its base name, so the path can't be recovered from the
    // form.
    QString epexFileName;
    velorinScrollArea *scrollArea = nullptr;
    velorinGroupBox *modelBox = nullptr;
    velorinGroupBox *dayNightBox = nullptr;
    velorinGroupBox *spotParametersBox = nullptr;
    velorinGroupBox *spotParametersNightBox = nullptr;
    // True while the parameter boxes show the fit of a calibration before
    // the last one, which was refused or stopped.
    bool fromEarlierCalibration = false;
    velorinGroupBox *spotBox = nullptr;
    velorinGroupBox *calibrationParametersBox = nullptr;
    velorinGroupBox *optimizerBox = nullptr;
    velorinDateEdit *startDate = nullptr;
    QTimeEdit *startHour = nullptr;
    velorinDateEdit *endDate = nullptr;
    QTimeEdit *endHour = nullptr;
    velorinComboBox *unitOfTime = nullptr;
    velorinSpinBox *simulationTimeStep = nullptr;
    // Serves the Simple type as well as the day regime of Day/Night; the night array matters for
    // Day/Night alone.
    velorinLineEdit *day[SpotParameterCount] = {};
    velorinLineEdit *night[SpotParameterCount] = {};
    // Indexed through bound(), not by CalibrationParameter directly.
    velorinLineEdit *calibration[CalibrationParameterCount * BoundCount] = {};
    velorinComboBox *optimizerType = nullptr;
    velorinLineEdit *optimizerTolerance = nullptr;
    velorinLineEdit *optimizerMaxNumberOfIte = nullptr;
    velorinLineEdit *optimizerStep = nullptr;
    velorinLineEdit *optimizerPopulationSize = nullptr;
};

void velorinSpotTabPrivate::addSpotParameters(velorinGroupBox *box, velorinLineEdit **fields)
{
    for (int row = 0; row < SpotParameterCount; ++row) {
        fields[row] = new velorinLineEdit(QString(), nullptr);
        addRow(box, QString::fromLatin1(spotParameterLabels[row]), fields[row]);
    }
}

// Picks the rows from words in the model's name. "Black Scholes" gives four fields, "Exponential
// CIR" adds the spot scale for five, and "Exponential O-U V-G" gives all eight. The same choice
// decides which fields are enabled and which are checked before a run.
QList<QLineEdit *> velorinSpotTabPrivate::modelParameters(velorinLineEdit *const *fields) const
{
    const QString name = model->currentText();
    QList<QLineEdit *> used = {fields[InitialSpotPrice]};
    if (name.contains(QLatin1String("Exponential")))
        used << fields[SpotScale];
    used << fields[Volatility] << fields[MeanParameter] << fields[MeanReversion];
    if (name.contains(QLatin1String("V-G")))
        used << fields[AdditionalDrift] << fields[GammaShape] << fields[BrownianDriftCoefficient];
    return used;
}

// Fills every row but the initial spot price, which comes from the Epex file when the run starts.
// Rows the current model doesn't use are written too. A null spot leaves the fields as they are.
void velorinSpotTabPrivate::readSpot(velorinLineEdit *const *fields, const Spot *spot)
{
    if (!spot)
        return;
    setNumber(fields[Volatility], spot->get_volatility());
    setNumber(fields[MeanParameter], spot->get_mean());
    setNumber(fields[MeanReversion], spot->get_mean_reversion());
    setNumber(fields[AdditionalDrift], spot->get_vg_drift());
    setNumber(fields[GammaShape], spot->get_gamma_coefficient());
    setNumber(fields[BrownianDriftCoefficient], spot->get_brownian_coefficient());
    setNumber(fields[SpotScale], spot->get_spot_scale());
}

// Builds the boxes in the order they are joined into the form, then connects the signals, and last
// applies the form rules once so that visibility and enabled states agree with the starting
// values.
velorinSpotTab::velorinSpotTab(QWidget *parent) : QFrame(parent), d(new velorinSpotTabPrivate)
{
    d->models = QStringList{QStringLiteral("Black Scholes"),      QStringLiteral("Ornstein-Uhlebeck"),
                            QStringLiteral("Modified O-U"),       QStringLiteral("Exponential O-U"),
                            QStringLiteral("Exponential O-U²/2"), QStringLiteral("Exponential CIR"),
                            QStringLiteral("Exponential O-U V-G")};
    // Drops the first three names, leaving the four exponential models. This start must stay in
    // step with the order of the list above.
    d->calibrationModels = d->models.mid(3);

    // The period starts as the whole of last year: in 2024 it would run from 1 January 2023 00:00
    // to 31 December 2023 23:00.
    const int previousYear = QDate::currentDate().year() - 1;
    velorinGroupBox *referencePeriodBox =
        groupBox(QStringLiteral("Reference period for the simulation"), QStringLiteral("spotTabReferencePeriod.html"));
    d->startDate = new velorinDateEdit(QDate(previousYear, 1, 1), nullptr);
    d->startHour = new QTimeEdit(QTime(0, 0));
    d->endDate = new velorinDateEdit(QDate(previousYear, 12, 31), nullptr);
    d->endHour = new QTimeEdit(QTime(23, 0));
    d->unitOfTime = new velorinComboBox({QStringLiteral("Hour"), QStringLiteral("Day"), QStringLiteral("Week"),
                                         QStringLiteral("Month"), QStringLiteral("Year")},
                                        nullptr);
    // Index 4 is "Year".
    d->unitOfTime->setCurrentIndex(4);
    addRow(referencePeriodBox, QStringLiteral("Start date"), d->startDate);
    addRow(referencePeriodBox, QStringLiteral("Start hour"), d->startHour);
    addRow(referencePeriodBox, QStringLiteral("End date"), d->endDate);
    addRow(referencePeriodBox, QStringLiteral("End hour"), d->endHour);
    addRow(referencePeriodBox, QStringLiteral("Unit of time"), d->unitOfTime);

    d->modelBox = groupBox(QStringLiteral("Model"), QStringLiteral("spotTabModel.html"));
    d->model = new velorinComboBox(d->models, nullptr);
    d->model->setWhatsThis(QStringLiteral("Spot model"));
    d->type = new velorinComboBox({QStringLiteral("Simple"), QStringLiteral("Day/Night")}, nullptr);
    addRow(d->modelBox, QStringLiteral("Model"), d->model);
    addRow(d->modelBox, QStringLiteral("Type"), d->type);

    velorinGroupBox *calibrationBox =
        groupBox(QStringLiteral("Calibration"), QStringLiteral("spotTabCalibration.html"));
    d->calibrationState = new velorinCheckBoxGroup({QStringLiteral("Yes"), QStringLiteral("No")}, 1, nullptr);
    d->epexFileButton = new velorinPushButton(QStringLiteral("Browse..."), nullptr);
    d->spotScaleType = new velorinComboBox({QStringLiteral("S0"), QStringLiteral("Mean")}, nullptr);
    d->spotScaleType->setCurrentIndex(0);
    d->calibrationRun = new velorinPushButton(QStringLiteral("Run"), nullptr);
    d->calibrationRun->setObjectName(QStringLiteral("run"));
    addRow(calibrationBox, QStringLiteral("State"), d->calibrationState);
    addRow(calibrationBox, QStringLiteral("Epex spot file"), d->epexFileButton);
    addRow(calibrationBox, QStringLiteral("Spot scale type"), d->spotScaleType);
    addRow(calibrationBox, QStringLiteral("Simulate"), d->calibrationRun);

    d->dayNightBox = groupBox(QStringLiteral("Day/Night period definition"), QStringLiteral("spotTabDayNight.html"));
    // With these hours the day regime covers 12:00 to midnight and the night regime midnight to
    // 12:00. There are no end fields, since each period ends where the other starts.
    d->startDayPeriod = new QTimeEdit(QTime(12, 0));
    d->startNightPeriod = new QTimeEdit(QTime(0, 0));
    addRow(d->dayNightBox, QStringLiteral("Start day period"), d->startDayPeriod);
    addRow(d->dayNightBox, QStringLiteral("Start night period"), d->startNightPeriod);

    d->spotBox = groupBox(QStringLiteral("Spot"), QStringLiteral("spotTabSpot.html"));
    d->simulationTimeStep = new velorinSpinBox(1, 24, 1, QStringLiteral(" hour(s)"), 1, nullptr);
    auto *spotRun = new velorinPushButton(QStringLiteral("Run"), nullptr);
    spotRun->setObjectName(QStringLiteral("run"));
    addRow(d->spotBox, QStringLiteral("Simulation time step"), d->simulationTimeStep);
    addRow(d->spotBox, QStringLiteral("Simulate"), spotRun);

    d->spotParametersBox = groupBox(QStringLiteral("Spot parameters"), QStringLiteral("spotTabSpotParameters.html"));
    d->addSpotParameters(d->spotParametersBox, d->day);
    d->spotParametersNightBox =
        groupBox(QStringLiteral("Spot parameters (night)"), QStringLiteral("spotTabSpotParametersNight.html"));
    d->addSpotParameters(d->spotParametersNightBox, d->night);
    // Their titles may carry a note as long as the form is wide.
    d->spotParametersBox->setTitleElided(true);
    d->spotParametersNightBox->setTitleElided(true);

    velorinGroupBox *graphsBox = groupBox(QStringLiteral("Graphs"), QStringLiteral("spotTabGraphs.html"));
    auto *addData = new velorinPushButton(QStringLiteral("Open"), nullptr);
    auto *exportData = new velorinPushButton(QStringLiteral("Save"), nullptr);
    auto *exportImage = new velorinPushButton(QStringLiteral("Save"), nullptr);
    addRow(graphsBox, QStringLiteral("Add data"), addData);
    addRow(graphsBox, QStringLiteral("Export data"), exportData);
    addRow(graphsBox, QStringLiteral("Export as image"), exportImage);

    d->calibrationParametersBox = groupBox(QStringLiteral("Calibration (spot parameters)"),
                                           QStringLiteral("spotTabCalibrationSpotParameters.html"));
    // Creates the fields in row order, which is what lets bound() find them later.
    for (int row = 0; row < CalibrationParameterCount * BoundCount; ++row) {
        d->calibration[row] = new velorinLineEdit(QString::fromLatin1(calibrationRows[row].text), nullptr);
        addRow(d->calibrationParametersBox, QString::fromLatin1(calibrationRows[row].label), d->calibration[row]);
    }

    d->optimizerBox =
        groupBox(QStringLiteral("Calibration (optimizer)"), QStringLiteral("spotTabCalibrationOptimizer.html"));
    d->optimizerType = new velorinComboBox({QStringLiteral("ES"), QStringLiteral("ES-CMA")}, nullptr);
    d->optimizerTolerance = new velorinLineEdit(QStringLiteral("1e-6"), nullptr);
    d->optimizerMaxNumberOfIte = new velorinLineEdit(QStringLiteral("2000"), nullptr);
    d->optimizerStep = new velorinLineEdit(QStringLiteral("10"), nullptr);
    d->optimizerPopulationSize = new velorinLineEdit(QStringLiteral("30"), nullptr);
    addRow(d->optimizerBox, QStringLiteral("Type"), d->optimizerType);
    addRow(d->optimizerBox, QStringLiteral("Tolerance"), d->optimizerTolerance);
    addRow(d->optimizerBox, QStringLiteral("Max number of iterations"), d->optimizerMaxNumberOfIte);
    addRow(d->optimizerBox, QStringLiteral("Step"), d->optimizerStep);
    addRow(d->optimizerBox, QStringLiteral("Population size"), d->optimizerPopulationSize);

    const QList<velorinGroupBox *> boxes = {referencePeriodBox,    d->modelBox,   calibrationBox,
                                            d->dayNightBox,        d->spotBox,    d->spotParametersBox,
                                            d->spotParametersNightBox, graphsBox, d->calibrationParametersBox,
                                            d->optimizerBox};
    velorinGroupBox::resizeGroupBoxes(boxes, 0, 100);
    auto *form = new QFrame(nullptr);
    auto *formLayout = new velorinColumnLayout(form);
    velorinGroupBox::joinGroupBoxes(boxes, formLayout);
    d->scrollArea = new velorinScrollArea(nullptr);
    d->scrollArea->setWidget(form);
    d->scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    d->view = new velorinSpotView(nullptr);

    auto *splitter = new velorinFormSplitter(d->scrollArea, d->view);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(splitter);

    // Connected after the widgets got their starting values, so building the form sets off none of
    // these handlers.
    connect(d->startDate, &QDateEdit::dateChanged, this, &velorinSpotTab::onStartDateChanged);
    connect(d->startHour, &QTimeEdit::timeChanged, this, &velorinSpotTab::onStartHourChanged);
    connect(d->endDate, &QDateEdit::dateChanged, this, &velorinSpotTab::onEndDateChanged);
    connect(d->endHour, &QTimeEdit::timeChanged, this, &velorinSpotTab::onEndHourChanged);
    connect(d->unitOfTime, &QComboBox::currentTextChanged, this, &velorinSpotTab::onUnitOfTimeChanged);
    connect(d->simulationTimeStep, &QSpinBox::textChanged, this, &velorinSpotTab::onSimulationTimeStepChanged);
    connect(d->model, &QComboBox::currentTextChanged, this, &velorinSpotTab::onModelChanged);
    connect(d->type, &QComboBox::currentTextChanged, this, &velorinSpotTab::onTypeChanged);
    connect(d->calibrationState, &velorinCheckBoxGroup::checkBoxClicked, this,
            &velorinSpotTab::onCalibrationStateClicked);
    connect(d->epexFileButton, &QPushButton::clicked, this, &velorinSpotTab::onSpotFile);
    connect(d->calibrationRun, &QPushButton::clicked, this, &velorinSpotTab::onCalibrationRunClicked);
    connect(d->optimizerType, &QComboBox::currentTextChanged, this, &velorinSpotTab::onOptimizerTypeChanged);
    connect(spotRun, &QPushButton::clicked, this, &velorinSpotTab::onSpotRunClicked);
    // addGraphsData() and exportGraphsData() also have an overload taking a path; QOverload<>
    // picks the one without arguments, as the plain address would be ambiguous.
    connect(addData, &QPushButton::clicked, this, QOverload<>::of(&velorinSpotTab::addGraphsData));
    connect(exportData, &QPushButton::clicked, this, QOverload<>::of(&velorinSpotTab::exportGraphsData));
    connect(exportImage, &QPushButton::clicked, d->view, &velorinSpotView::exportGraphs);
    connect(d->view, &velorinSpotView::showAreaData, this, &velorinSpotTab::onShowAreaData);

    // The three calls set the form's starting state. The setters call their rule directly, because
    // a combo box emits no signal when the index it is given is already current.
    setSpotType(Simple);
    // Index 1 is "ES-CMA", which disables the population size field.
    setOptimizerType(1);
    // Id 1 is "No": it keeps the whole model list, disables the Epex controls and hides the bounds
    // and optimizer boxes through onModelChanged().
    onCalibrationStateClicked(1);
}

velorinSpotTab::~velorinSpotTab()
{
    // Frees the structure of pointers, not the widgets they point to.
    delete d;
}

// Spot parameters.

double velorinSpotTab::initialSpotPrice() const
{
    return number(d->day[InitialSpotPrice]);
}

// A calibration run calls this as well, with the earliest price of the period, so a value set
// before such a run is replaced.
void velorinSpotTab::setInitialSpotPrice(const double &value)
{
    setNumber(d->day[InitialSpotPrice], value);
}

double velorinSpotTab::spotScale() const
{
    return number(d->day[SpotScale]);
}

void velorinSpotTab::setSpotScale(const double &value)
{
    setNumber(d->day[SpotScale], value);
}

double velorinSpotTab::volatility() const
{
    return number(d->day[Volatility]);
}

void velorinSpotTab::setVolatility(const double &value)
{
    setNumber(d->day[Volatility], value);
}

double velorinSpotTab::meanParameter() const
{
    return number(d->day[MeanParameter]);
}

void velorinSpotTab::setMeanParameter(const double &value)
{
    setNumber(d->day[MeanParameter], value);
}

double velorinSpotTab::meanReversion() const
{
    return number(d->day[MeanReversion]);
}

void velorinSpotTab::setMeanReversion(const double &value)
{
    setNumber(d->day[MeanReversion], value);
}

// Reads the "Additional drift" row, which is hidden unless the model is a V-G one. A hidden field
// keeps its text, so the getter still returns its number.
double velorinSpotTab::vgAdditionalDriftM() const
{
    return number(d->day[AdditionalDrift]);
}

void velorinSpotTab::setVgAdditionalDriftM(const double &value)
{
    setNumber(d->day[AdditionalDrift], value);
}

double velorinSpotTab::vgGammaShapeKappa() const
{
    return number(d->day[GammaShape]);
}

void velorinSpotTab::setVgGammaShapeKappa(const double &value)
{
    setNumber(d->day[GammaShape], value);
}

double velorinSpotTab::vgBrownianDriftCoefTheta() const
{
    return number(d->day[BrownianDriftCoefficient]);
}

void velorinSpotTab::setVgBrownianDriftCoefTheta(const double &value)
{
    setNumber(d->day[BrownianDriftCoefficient], value);
}

// The night getters and setters work on their fields whatever the type is; a caller has to look at
// spotType() to know whether the values count.
double velorinSpotTab::initialSpotPriceNight() const
{
    return number(d->night[InitialSpotPrice]);
}

void velorinSpotTab::setInitialSpotPriceNight(const double &value)
{
    setNumber(d->night[InitialSpotPrice], value);
}

double velorinSpotTab::spotScaleNight() const
{
    return number(d->night[SpotScale]);
}

void velorinSpotTab::setSpotScaleNight(const double &value)
{
    setNumber(d->night[SpotScale], value);
}

double velorinSpotTab::volatilityNight() const
{
    return number(d->night[Volatility]);
}

void velorinSpotTab::setVolatilityNight(const double &value)
{
    setNumber(d->night[Volatility], value);
}

double velorinSpotTab::meanParameterNight() const
{
    return number(d->night[MeanParameter]);
}

void velorinSpotTab::setMeanParameterNight(const double &value)
{
    setNumber(d->night[MeanParameter], value);
}

double velorinSpotTab::meanReversionNight() const
{
    return number(d->night[MeanReversion]);
}

void velorinSpotTab::setMeanReversionNight(const double &value)
{
    setNumber(d->night[MeanReversion], value);
}

double velorinSpotTab::vgAdditionalDriftMNight() const
{
    return number(d->night[AdditionalDrift]);
}

void velorinSpotTab::setVgAdditionalDriftMNight(const double &value)
{
    setNumber(d->night[AdditionalDrift], value);
}

double velorinSpotTab::vgGammaShapeKappaNight() const
{
    return number(d->night[GammaShape]);
}

void velorinSpotTab::setVgGammaShapeKappaNight(const double &value)
{
    setNumber(d->night[GammaShape], value);
}

double velorinSpotTab::vgBrownianDriftCoefThetaNight() const
{
    return number(d->night[BrownianDriftCoefficient]);
}

void velorinSpotTab::setVgBrownianDriftCoefThetaNight(const double &value)
{
    setNumber(d->night[BrownianDriftCoefficient], value);
}

// Calibration bounds.

double velorinSpotTab::calibrationInitialVolatility() const
{
    // The calibration accessors read and write one row each, found by parameter and bound; this
    // one is row 0.
    return number(d->calibration[bound(CalibrationVolatility, Initial)]);
}

void velorinSpotTab::setCalibrationInitialVolatility(const double &value)
{
    setNumber(d->calibration[bound(CalibrationVolatility, Initial)], value);
}

double velorinSpotTab::calibrationMinVolatility() const
{
    return number(d->calibration[bound(CalibrationVolatility, Min)]);
}

void velorinSpotTab::setCalibrationMinVolatility(const double &value)
{
    setNumber(d->calibration[bound(CalibrationVolatility, Min)], value);
}

double velorinSpotTab::calibrationMaxVolatility() const
{
    return number(d->calibration[bound(CalibrationVolatility, Max)]);
}

void velorinSpotTab::setCalibrationMaxVolatility(const double &value)
{
    setNumber(d->calibration[bound(CalibrationVolatility, Max)], value);
}

double velorinSpotTab::calibrationInitialMeanParameter() const
{
    return number(d->calibration[bound(CalibrationMeanParameter, Initial)]);
}

// Call it after the model and the calibration state are set. Each of those runs onModelChanged(),
// which adjusts this field: a value of 5 becomes 0 under "Exponential O-U", while 0 becomes 1
// under the model whose name ends in "/2".
void velorinSpotTab::setCalibrationInitialMeanParameter(const double &value)
{
    setNumber(d->calibration[bound(CalibrationMeanParameter, Initial)], value);
}

double velorinSpotTab::calibrationMinMeanParameter() const
{
    return number(d->calibration[bound(CalibrationMeanParameter, Min)]);
}

// Subject to the same adjustment as the initial mean: a minimum above 0 goes back to -1000 for a
// model without "/2" in its name, and one of 0 or less becomes 1e-16 for the model with it.
void velorinSpotTab::setCalibrationMinMeanParameter(const double &value)
{
    setNumber(d->calibration[bound(CalibrationMeanParameter, Min)], value);
}

double velorinSpotTab::calibrationMaxMeanParameter() const
{
    return number(d->calibration[bound(CalibrationMeanParameter, Max)]);
}

void velorinSpotTab::setCalibrationMaxMeanParameter(const double &value)
{
    setNumber(d->calibration[bound(CalibrationMeanParameter, Max)], value);
}

double velorinSpotTab::calibrationInitialMeanReversion() const
{
    return number(d->calibration[bound(CalibrationMeanReversion, Initial)]);
}

void velorinSpotTab::setCalibrationInitialMeanReversion(const double &value)
{
    setNumber(d->calibration[bound(CalibrationMeanReversion, Initial)], value);
}

double velorinSpotTab::calibrationMinMeanReversion() const
{
    return number(d->calibration[bound(CalibrationMeanReversion, Min)]);
}

void velorinSpotTab::setCalibrationMinMeanReversion(const double &value)
{
    setNumber(d->calibration[bound(CalibrationMeanReversion, Min)], value);
}

double velorinSpotTab::calibrationMaxMeanReversion() const
{
    return number(d->calibration[bound(CalibrationMeanReversion, Max)]);
}

void velorinSpotTab::setCalibrationMaxMeanReversion(const double &value)
{
    setNumber(d->calibration[bound(CalibrationMeanReversion, Max)], value);
}

double velorinSpotTab::calibrationInitialVgAdditionalDriftM() const
{
    return number(d->calibration[bound(CalibrationAdditionalDrift, Initial)]);
}

// The bounds of the three V-G parameters can be set under any model; their rows are hidden for the
// others but keep their text, and a calibration run checks them all the same.
void velorinSpotTab::setCalibrationInitialVgAdditionalDriftM(const double &value)
{
    setNumber(d->calibration[bound(CalibrationAdditionalDrift, Initial)], value);
}

double velorinSpotTab::calibrationMinVgAdditionalDriftM() const
{
    return number(d->calibration[bound(CalibrationAdditionalDrift, Min)]);
}

void velorinSpotTab::setCalibrationMinVgAdditionalDriftM(const double &value)
{
    setNumber(d->calibration[bound(CalibrationAdditionalDrift, Min)], value);
}

double velorinSpotTab::calibrationMaxVgAdditionalDriftM() const
{
    return number(d->calibration[bound(CalibrationAdditionalDrift, Max)]);
}

void velorinSpotTab::setCalibrationMaxVgAdditionalDriftM(const double &value)
{
    setNumber(d->calibration[bound(CalibrationAdditionalDrift, Max)], value);
}

double velorinSpotTab::calibrationInitialVgGammaShapeKappa() const
{
    return number(d->calibration[bound(CalibrationGammaShape, Initial)]);
}

void velorinSpotTab::setCalibrationInitialVgGammaShapeKappa(const double &value)
{
    setNumber(d->calibration[bound(CalibrationGammaShape, Initial)], value);
}

double velorinSpotTab::calibrationMinVgGammaShapeKappa() const
{
    return number(d->calibration[bound(CalibrationGammaShape, Min)]);
}

void velorinSpotTab::setCalibrationMinVgGammaShapeKappa(const double &value)
{
    setNumber(d->calibration[bound(CalibrationGammaShape, Min)], value);
}

double velorinSpotTab::calibrationMaxVgGammaShapeKappa() const
{
    return number(d->calibration[bound(CalibrationGammaShape, Max)]);
}

void velorinSpotTab::setCalibrationMaxVgGammaShapeKappa(const double &value)
{
    setNumber(d->calibration[bound(CalibrationGammaShape, Max)], value);
}

double velorinSpotTab::calibrationInitialVgBrownianDriftCoefTheta() const
{
    return number(d->calibration[bound(CalibrationBrownianDriftCoefficient, Initial)]);
}

void velorinSpotTab::setCalibrationInitialVgBrownianDriftCoefTheta(const double &value)
{
    setNumber(d->calibration[bound(CalibrationBrownianDriftCoefficient, Initial)], value);
}

double velorinSpotTab::calibrationMinVgBrownianDriftCoefTheta() const
{
    return number(d->calibration[bound(CalibrationBrownianDriftCoefficient, Min)]);
}

void velorinSpotTab::setCalibrationMinVgBrownianDriftCoefTheta(const double &value)
{
    setNumber(d->calibration[bound(CalibrationBrownianDriftCoefficient, Min)], value);
}

double velorinSpotTab::calibrationMaxVgBrownianDriftCoefTheta() const
{
    return number(d->calibration[bound(CalibrationBrownianDriftCoefficient, Max)]);
}

void velorinSpotTab::setCalibrationMaxVgBrownianDriftCoefTheta(const double &value)
{
    setNumber(d->calibration[bound(CalibrationBrownianDriftCoefficient, Max)], value);
}

// Optimizer.

double velorinSpotTab::optimizerTolerance() const
{
    return number(d->optimizerTolerance);
}

void velorinSpotTab::setOptimizerTolerance(const double &value)
{
    setNumber(d->optimizerTolerance, value);
}

// The field is free text, so onCalibrationRunClicked() passes it through acceptCounts<int>()
// before a run relies on this value.
int velorinSpotTab::optimizerMaxNumberOfIte() const
{
    return integer<int>(d->optimizerMaxNumberOfIte);
}

void velorinSpotTab::setOptimizerMaxNumberOfIte(const int &value)
{
    setInteger(d->optimizerMaxNumberOfIte, value);
}

double velorinSpotTab::optimizerStep() const
{
    return number(d->optimizerStep);
}

void velorinSpotTab::setOptimizerStep(const double &value)
{
    setNumber(d->optimizerStep, value);
}

// The field is disabled under "ES-CMA" but keeps its number, which is still read here and still
// checked before a calibration.
int velorinSpotTab::optimizerPopulationSize() const
{
    return integer<int>(d->optimizerPopulationSize);
}

void velorinSpotTab::setOptimizerPopulationSize(const int &value)
{
    setInteger(d->optimizerPopulationSize, value);
}

// Reference period.

QString velorinSpotTab::startDate() const
{
    return velorinWallClock::dateText(d->startDate->date());
}

// Text that gives no valid date leaves the field alone. onStartDateChanged goes out in either
// case, since the field's own dateChanged comes only on a change; after a real change it therefore
// goes out twice, and after unreadable text it carries an invalid date.
void velorinSpotTab::setStartDate(const QString &date)
{
    const QDate value = velorinWallClock::date(date);
    if (value.isValid())
        d->startDate->setDate(value);
    emit onStartDateChanged(value);
}

QString velorinSpotTab::startHour() const
{
    return velorinWallClock::hourText(d->startHour->time());
}

// Follows setStartDate(): an invalid time is not stored, yet it is still passed on through
// onStartHourChanged.
void velorinSpotTab::setStartHour(const QString &time)
{
    const QTime value = velorinWallClock::hour(time);
    if (value.isValid())
        d->startHour->setTime(value);
    emit onStartHourChanged(value);
}

QString velorinSpotTab::endDate() const
{
    return velorinWallClock::dateText(d->endDate->date());
}

// Doesn't compare the end with the start, so the two can be set in either order;
// checkReferencePeriod() looks at the pair before a spot run.
void velorinSpotTab::setEndDate(const QString &date)
{
    const QDate value = velorinWallClock::date(date);
    if (value.isValid())
        d->endDate->setDate(value);
    emit onEndDateChanged(value);
}

QString velorinSpotTab::endHour() const
{
    return velorinWallClock::hourText(d->endHour->time());
}

void velorinSpotTab::setEndHour(const QString &time)
{
    const QTime value = velorinWallClock::hour(time);
    if (value.isValid())
        d->endHour->setTime(value);
    emit onEndHourChanged(value);
}

QString velorinSpotTab::unitOfTime() const
{
    return d->unitOfTime->currentText();
}

// A unit that is not in the list gives index -1, which leaves the box with no selection and
// unitOfTime() empty, while the text given is still passed on.
void velorinSpotTab::setUnitOfTime(const QString &unit)
{
    d->unitOfTime->setCurrentIndex(d->unitOfTime->findText(unit));
    emit onUnitOfTimeChanged(unit);
}

double velorinSpotTab::simulationTimeStep() const
{
    return d->simulationTimeStep->value();
}

// The spin box holds whole hours: 2.7 is stored as 2, and a value beyond the box's limits becomes
// the nearest limit. Clamping comes before the conversion because converting a double outside the
// range of int is undefined; NaN has no place in that order and is not stored.
void velorinSpotTab::setSimulationTimeStep(const double &hours)
{
    if (!std::isnan(hours)) {
        const double minimum = d->simulationTimeStep->minimum();
        const double maximum = d->simulationTimeStep->maximum();
        d->simulationTimeStep->setValue(int(qBound(minimum, std::trunc(hours), maximum)));
    }
    // Carries the number as it was given, not the one stored: for 2.7 the text is "2.7" although
    // the box shows 2.
    emit onSimulationTimeStepChanged(QString::number(hours, 'g', 6));
}

// Model.

int velorinSpotTab::spotModel() const
{
    // Looks the name up in the whole list, not in the box, so "Exponential O-U" is 4 even while
    // calibration is on and it stands first in the box. With no model selected the result is 0.
    return d->models.indexOf(d->model->currentText()) + 1;
}

// Numbers start at 1, and one outside the list stands for "Exponential O-U". The name is searched
// in the list the box shows at that moment, which lacks the first three models during calibration,
// so set the calibration state before the model.
void velorinSpotTab::setSpotModel(const int &model)
{
    const QString name = model >= 1 && model <= d->models.size() ? d->models.at(model - 1) : d->models.at(3);
    d->model->setCurrentIndex(d->model->findText(name));
    // Called directly because setting the index that is already current emits nothing; after a
    // real change the rules run twice, with the same outcome.
    onModelChanged(d->model->currentText());
}

// The index is converted as it is, so the order of the box's items must follow the values of
// SpotType.
velorinSpotTab::SpotType velorinSpotTab::spotType() const
{
    return SpotType(d->type->currentIndex());
}

// The direct call applies the titles and visibility even when the index doesn't change, as for the
// constructor's first call.
void velorinSpotTab::setSpotType(SpotType type)
{
    d->type->setCurrentIndex(type);
    onTypeChanged(d->type->currentText());
}

int velorinSpotTab::startHourDay() const
{
    return d->startDayPeriod->time().hour();
}

// An hour outside 0 to 23 is ignored and the field keeps its time. The minutes are reset to 0.
void velorinSpotTab::setStartHourDay(const int &hour)
{
    if (hour >= 0 && hour <= 23)
        d->startDayPeriod->setTime(QTime(hour, 0, 0));
}

int velorinSpotTab::startHourNight() const
{
    return d->startNightPeriod->time().hour();
}

void velorinSpotTab::setStartHourNight(const int &hour)
{
    if (hour >= 0 && hour <= 23)
        d->startNightPeriod->setTime(QTime(hour, 0, 0));
}

// The day regime ends where the night begins, so the value is derived and not stored.
int velorinSpotTab::endHourDay() const
{
    return startHourNight();
}

// Does nothing, because the end of the day is changed through setStartHourNight().
void velorinSpotTab::setEndHourDay(const int &) {}

int velorinSpotTab::endHourNight() const
{
    return startHourDay();
}

// Does nothing, because the end of the night is changed through setStartHourDay().
void velorinSpotTab::setEndHourNight(const int &) {}

// Picks the price of the regime in force at the start hour of the reference period. The regime
// that doesn't cross midnight is the one tested: with day at 12 and night at 0, a start at 3:00
// lies in 0 to 12 and gives the night price; with day at 8 and night at 20, a start at 10:00 gives
// the day price.
double velorinSpotTab::initialSpotPriceDayNight() const
{
    const int hour = d->startHour->time().hour();
    const int day = startHourDay();
    const int night = startHourNight();
    if (day >= night)
        return night <= hour && hour < day ? initialSpotPriceNight() : initialSpotPrice();
    return day <= hour && hour < night ? initialSpotPrice() : initialSpotPriceNight();
}

int velorinSpotTab::calibrationState() const
{
    return d->calibrationState->checkedId();
}

// The rule gets the id the group reports after the change, so the form follows what the boxes show
// and not the argument.
void velorinSpotTab::setCalibrationState(const int &state)
{
    d->calibrationState->setCheckedId(state);
    onCalibrationStateClicked(d->calibrationState->checkedId());
}

int velorinSpotTab::spotScaleType() const
{
    return d->spotScaleType->currentIndex();
}

void velorinSpotTab::setSpotScaleType(const int &type)
{
    d->spotScaleType->setCurrentIndex(type);
}

int velorinSpotTab::optimizerType() const
{
    return d->optimizerType->currentIndex();
}

// Index 0 is "ES" and 1 is "ES-CMA". The direct call updates the population size field even if the
// index was already set.
void velorinSpotTab::setOptimizerType(const int &type)
{
    d->optimizerType->setCurrentIndex(type);
    onOptimizerTypeChanged(d->optimizerType->currentText());
}

QString velorinSpotTab::epexSpotFileName() const
{
    return d->epexFileName;
}

// Stores the path without opening the file; it is read when a calibration is run. An empty path
// puts the "Browse..." text back.
void velorinSpotTab::setEpexSpotFileName(const QString &path)
{
    d->epexFileName = path;
    d->epexFileButton->setText(path.isEmpty() ? QStringLiteral("Browse...") : QFileInfo(path).baseName());
}

// Empty until a calibration run has written its work files.
QString velorinSpotTab::spotFileName() const
{
    return d->spotFileName;
}

QString velorinSpotTab::hourFileName() const
{
    return d->hourFileName;
}

velorinSpotView *velorinSpotTab::spotView() const
{
    return d->view;
}

// Keeps the pointer without taking ownership: the destructor leaves the composer tab alone.
void velorinSpotTab::setComposerTab(velorinComposerTab *composerTab)
{
    d->composerTab = composerTab;
}

void velorinSpotTab::clean()
{
    d->view->clear();
    // The fields take the fit of the project opened, if any.
    d->fromEarlierCalibration = false;
    // Rebuilds the box titles without the note on an earlier calibration, so it must come after
    // the flag is lowered.
    onTypeChanged(d->type->currentText());
}

// Spot price files.

bool velorinSpotTab::writeSpotFileFromEpexSpotFile()
{
    // Reads the period's prices, checks them, and writes the two work files. Fields and file names
    // change only after the last step that can fail, so on false the form is as it was. The caller
    // has nothing to report: failures with a text have shown it, and a Cancel is silent.
    if (d->epexFileName.isEmpty()) {
        critical(QStringLiteral("An Epex spot file must be choosen."));
        return false;
    }
    // A long file is read aside, the window answering; its Cancel leaves
    // everything as it was, without a message.
    velorinEpexSpotFile file;
    // Starts as Cancelled so that the test for Read below fails unless the reading has stored its
    // own result.
    velorinEpexSpotFile::Status status = velorinEpexSpotFile::Cancelled;
    // The form is read into locals first, because the work runs off the GUI thread and widgets may
    // be used on that thread alone. The lambda captures these locals by reference, so they must
    // live until runAside() returns.
    const QString fileName = d->epexFileName;
    const QDate startDate = d->startDate->date();
    const QDate endDate = d->endDate->date();
    const int startHour = d->startHour->time().hour();
    const int endHour = d->endHour->time().hour();
    bool cancelled = false;
    velorinRunProgressDialog::runAside(
        QStringLiteral("Reading the Epex spot file..."),
        [&](const std::atomic<bool> &stop) {
            // The flag lets a long read give up early once Cancel is pressed.
            status = file.read(fileName, startDate, startHour, endDate, endHour, &stop);
            return status == velorinEpexSpotFile::Read;
        },
        &cancelled);
    if (cancelled)
        return false;
    if (status != velorinEpexSpotFile::Read) {
        // A failure that brings no text of its own ends the run quietly.
        if (!file.message().isEmpty())
            critical(file.message());
        return false;
    }

    // Checked before anything is written, so refused prices leave the work files of an earlier run
    // untouched.
    if (!acceptPricesForCalibration(file.prices(), file.hours(), file.dates()))
        return false;

    // Written where only the program writes, never over a user's file.
    if (!velorinWorkFiles::refusal().isEmpty()) {
        critical(velorinWorkFiles::refusal());
        return false;
    }
    // baseName() stops at the first dot: "prices.2020.csv" gives prices.txt and prices_hours.txt.
    // Sources with the same base name in different folders thus share their work files, and the
    // later run replaces them.
    const QString baseName = QFileInfo(d->epexFileName).baseName();
    const QString spotFile = velorinWorkFiles::path(baseName + QStringLiteral(".txt"));
    const QString hourFile = velorinWorkFiles::path(baseName + QStringLiteral("_hours.txt"));
    const struct
    {
        QString name;
        const char *kind;
    } written[] = {{spotFile, "spot price"}, {hourFile, "price hours"}};
    for (const auto &output : written) {
        // Canonical paths resolve links and relative parts, so the same file is recognised under
        // two spellings. An output that doesn't exist yet has an empty canonical path, which can't
        // equal that of the source just read.
        if (QFileInfo(output.name).canonicalFilePath() == QFileInfo(d->epexFileName).canonicalFilePath()) {
            critical(QStringLiteral("The %1 file %2 would replace the Epex spot file.")
                         .arg(QLatin1String(output.kind), QFileInfo(output.name).absoluteFilePath()));
            return false;
        }
    }
    // A work file that cannot be written refuses the run, saying which and
    // why. Both are written aside too, the window answering while they are
    // flushed to the disk; a Cancel meanwhile refuses the run without a
    // message, as one while reading. Once the prices are written, the hours
    // are written too: the work folder never holds one file of a pair.
    QString reason;
    // Null means success; otherwise it points to the kind of the output that failed. The message
    // below compares this pointer with written[0].kind to choose the path, so it must be taken
    // from that array.
    const char *failed = nullptr;
    velorinRunProgressDialog::runAside(
        QStringLiteral("Writing the calibration's price files..."),
        [&](const std::atomic<bool> &stop) {
            // The hours are written only after the prices succeeded, and writeHours() is not given
            // the stop flag: a Cancel can interrupt the first file but not come between the two.
            if (!velorinEpexSpotFile::writePrices(spotFile, file.prices(), &stop, &reason))
                failed = written[0].kind;
            else if (!velorinEpexSpotFile::writeHours(hourFile, file.hours(), &reason))
                failed = written[1].kind;
            return !failed;
        },
        &cancelled);
    // Tested before failed, since an interrupted write sets failed too and would otherwise bring
    // up an error message for the user's own Cancel.
    if (cancelled)
        return false;
    if (failed) {
        critical(QStringLiteral("The calibration could not be done: the %1 file %2 could not be written (%3).")
                     .arg(QLatin1String(failed),
                          QFileInfo(failed == written[0].kind ? spotFile : hourFile).absoluteFilePath(), reason));
        return false;
    }

    // The lists run from the latest price to the earliest, so the last element is the price at the
    // start of the period. Both regimes start from it. last() needs a non-empty list, so a status
    // of Read has to come with at least one price.
    setInitialSpotPrice(file.prices().last());
    setInitialSpotPriceNight(file.prices().last());
    d->spotFileName = spotFile;
    d->hourFileName = hourFile;
    // Cells of text that is not a number were left out: the run goes on, the user is told.
    if (!file.message().isEmpty())
        warning(file.message());
    return true;
}

// The three lists are parallel: entry i of each belongs to the same price. Returns true without a
// message when no price is below 0, and otherwise shows one message that names the earliest such
// price, counts the others and, for Day/Night, explains the effect on both fits.
bool velorinSpotTab::acceptPricesForCalibration(const QList<double> &prices, const QList<int> &hours,
                                                const QList<QDate> &dates)
{
    // Every calibration model takes log prices: a price below 0 has none
    // (prices of 0 are not kept). Named by its date and hour, the earliest first.
    int below = 0;
    int earliest = -1;
    // Goes backwards because the lists start with the latest price: the first negative one met is
    // the earliest. The loop goes on after that just to count the rest.
    for (int i = prices.size() - 1; i >= 0; --i) {
        if (prices.at(i) < 0.0) {
            ++below;
            if (earliest < 0)
                earliest = i;
        }
    }
    // An index of -1 means no price is below 0. The comparisons with the sizes keep the at() calls
    // below within both lists.
    if (earliest < 0 || earliest >= hours.size() || earliest >= dates.size())
        return true;
    const QDate date = dates.at(earliest);
    // Folds an hour counted beyond one day back to the clock: 49 becomes 1.
    const int hour = hours.at(earliest) % 24;
    QString text = QStringLiteral("The price %1 of %2 at %3:00")
                       .arg(prices.at(earliest))
                       .arg(QLocale::c().toString(date, QStringLiteral("d MMM yyyy")))
                       .arg(hour, 2, 10, QLatin1Char('0'));
    const bool dayNight = spotType() != Simple;
    bool night = false;
    if (dayNight) {
        const int day = startHourDay(), nightStart = startHourNight();
        // The second form handles a day regime that crosses midnight. With day at 12 and night at
        // 0, 15:00 passes hour >= 12 and is a day hour, while 3:00 passes neither test and is a
        // night hour.
        const bool inDay = day <= nightStart ? hour >= day && hour < nightStart : hour >= day || hour < nightStart;
        night = !inDay;
        text += night ? QStringLiteral(" (a night hour)") : QStringLiteral(" (a day hour)");
    }
    text += QStringLiteral(" is below 0: the %1 model takes only prices above 0.").arg(d->model->currentText());
    // The count includes the price already named, so 2 means one more and 4 is reported as "3
    // more".
    if (below == 2)
        text += QStringLiteral(" One more price of the period is below 0.");
    else if (below > 2)
        text += QStringLiteral(" %1 more prices of the period are below 0.").arg(below - 1);
    if (dayNight)
        text += QStringLiteral(" The whole series is fitted before the day and the night models, so this %1 price "
                               "refuses the %2 fit too.")
                    .arg(night ? QStringLiteral("night") : QStringLiteral("day"),
                         night ? QStringLiteral("day") : QStringLiteral("night"));
    text += QStringLiteral(" Choose a period without it.");
    critical(QStringLiteral("The calibration could not be done:\n%1").arg(text));
    return false;
}

// Passes the call on without asking for the reason of a failure, so the caller learns only whether
// the file was written.
bool velorinSpotTab::writePrices(const QString &path, const QList<double> &prices, const std::atomic<bool> *cancelled)
{
    return velorinEpexSpotFile::writePrices(path, prices, cancelled);
}

// With no prices plotted it returns false before writePrices() is reached, so an existing file at
// the path is not touched.
bool velorinSpotTab::writeSpotViewPrices(const QString &path)
{
    const QList<double> prices = d->view->spotPlotViewPrices();
    return !prices.isEmpty() && writePrices(path, prices);
}

// Checks the fields the model uses and no others, so an unused field with unreadable text doesn't
// block a run. For "Black Scholes" that is four fields, or eight with Day/Night.
bool velorinSpotTab::checkSpotParameters() const
{
    QList<QLineEdit *> numbers = d->modelParameters(d->day);
    if (spotType() != Simple)
        numbers += d->modelParameters(d->night);
    return acceptNumbers(numbers);
}

bool velorinSpotTab::checkReferencePeriod() const
{
    return acceptPeriod(d->startDate, d->startHour, d->endDate, d->endHour);
}

// Tells whether the spot path on the plot belongs to the period and step now set in the form, by
// comparing its first, second and last times with them. When it doesn't, the message gives both
// ranges and, if the path is merely displaced by whole hours, a likely cause.
bool velorinSpotTab::checkSpotViewPeriod() const
{
    auto *plot = qobject_cast<velorinPlotView *>(d->view->views().value(QStringLiteral("ElectricityMarketSpotPrice")));
    const velorinPlotCurve *curve = plot ? plot->plotCurve(QString()) : nullptr;
    // With nothing plotted there is no path that could disagree with the period.
    if (!curve || curve->dataSize() == 0)
        return true;

    // Times are whole seconds since the epoch, as the spot simulation plots them.
    const QDateTime start = velorinWallClock::dateTime(d->startDate->date(), d->startHour->time());
    const QDateTime end = velorinWallClock::dateTime(d->endDate->date(), d->endHour->time());
    const double step = 3600.0 * simulationTimeStep();
    const int count = curve->dataSize();
    const double first = curve->sampleX(0);
    const double last = curve->sampleX(count - 1);
    // A path of one point has no spacing, so the form's step stands in for it and the comparison
    // of steps passes.
    const double pathStep = count > 1 ? curve->sampleX(1) - first : step;
    // A spot run over the period starts on its start and stops within one step
    // of its end; shift is how many seconds the path lies after the period.
    const double margin = 0.5;
    const double startSeconds = double(start.toSecsSinceEpoch());
    const double endSeconds = double(end.toSecsSinceEpoch());
    // The times are whole seconds held as doubles, so half a second of margin amounts to equality.
    // The last point may not lie after the end and must be less than a step before it: with a
    // 2-hour step from 0:00 to 23:00 the path stops at 22:00, and the gap of 3600 s is below 7200
    // s, so it is accepted.
    auto over = [&](double shift) {
        return std::abs(first - shift - startSeconds) < margin && std::abs(pathStep - step) < margin
               && last - shift < endSeconds + margin && endSeconds - (last - shift) < step - margin;
    };
    if (over(0.0))
        return true;
    // A whole number of hours off, at most as far as time zones lie apart.
    QString cause;
    // The offset of the first point, rounded to hours: a path starting 7200 s late gives 2, one
    // starting 3600 s early gives -1.
    const qint64 hoursOff = qRound64((first - startSeconds) / 3600.0);
    // Rounding alone proves nothing, so the whole path is moved back by that many hours and tested
    // again. The cause is named only if start, step and end then all fit.
    if (hoursOff != 0 && std::abs(hoursOff) <= 14 && over(3600.0 * double(hoursOff)))
        cause = QStringLiteral(" The path lies %1 %2 the period: the period's hours were changed "
                               "after the run, or an earlier version saved the project with its times counted on "
                               "the clock of another time zone.")
                    .arg(std::abs(hoursOff) == 1 ? QStringLiteral("one hour")
                                                 : QStringLiteral("%1 hours").arg(std::abs(hoursOff)))
                    .arg(hoursOff < 0 ? QStringLiteral("before") : QStringLiteral("after"));

    // The C locale keeps the month names in English, like the rest of the message, whatever the
    // system's language.
    auto text = [](const QDateTime &time) { return QLocale::c().toString(time, QStringLiteral("d MMM yyyy hh:mm")); };
    auto at = [&text](double seconds) {
        return text(velorinWallClock::dateTime(qRound64(seconds)));
    };
    auto hours = [](double seconds) { return QString::number(seconds / 3600.0, 'g', 6); };
    return critical(QStringLiteral("The spot path plotted runs from %1 to %2 every %3 hour(s), not over the period "
                                   "set, from %4 to %5 every %6 hour(s): run the spot simulation again first.%7")
                        .arg(at(first), at(last), hours(pathStep), text(start), text(end), hours(step), cause));
}

// Calibration read-back.

void velorinSpotTab::readComposerSpotParameters()
{
    // Copies the fitted parameters from the composer's "calibration" node into the fields. Each
    // step that finds nothing suitable returns early, leaving the fields, the flag and the titles
    // as they were.
    if (!d->composerTab)
        return;
    // The casts turn a node of another kind into null, which the test below treats like having no
    // calibration.
    auto *leaf = dynamic_cast<jnxComposerSceneNodeLeaf *>(d->composerTab->getSceneNode(QStringLiteral("calibration")));
    auto *node = leaf ? dynamic_cast<jnxComposerNodeLeafProcess *>(leaf->wrapee()) : nullptr;
    // A node whose process was never made holds no calibration; asking for it would make one.
    if (!node || node->implementationHasChanged())
        return;
    auto *calibration = qobject_cast<velorinAbstractCalibration *>(node->process());
    if (!calibration)
        return;

    if (spotType() == Simple) {
        d->readSpot(d->day, calibration->spot());
    } else {
        // The Day/Night fit is one object holding two spots. The type box decides which result is
        // asked for, so it must still show the type the calibration was run with.
        const Spot *dayNight = calibration->spotDayNight();
        if (!dayNight)
            return;
        d->readSpot(d->night, dayNight->get_spot_night());
        d->readSpot(d->day, dayNight->get_spot_day());
    }
    // The fields now show the latest fit, so the note on an earlier one goes; the call below
    // rebuilds the titles from the flag and has to follow it.
    d->fromEarlierCalibration = false;
    onTypeChanged(d->type->currentText());
}

// Changes the titles of the parameter boxes and nothing else: the numbers of the earlier fit stay
// in the fields. The note goes again with the next fit read back, with clean(), or when
// calibration is switched off.
void velorinSpotTab::markSpotParametersFromEarlierCalibration()
{
    d->fromEarlierCalibration = true;
    onTypeChanged(d->type->currentText());
}

// Graphs data.

bool velorinSpotTab::exportGraphsData(const QString &path)
{
    return velorinTabGraphsData::save(d->composerTab, path, velorinComposerTab::SpotGraphsDataComposition);
}

// Asks for the path and hands it to the overload above; an empty path, meaning no file was chosen,
// saves nothing.
void velorinSpotTab::exportGraphsData()
{
    const QString path =
        velorinTabGraphsData::saveFileName(this, d->view, velorinComposerTab::SpotGraphsDataComposition);
    if (!path.isEmpty())
        exportGraphsData(path);
}

// The chosen file comes back through the slot named here as text. The compiler doesn't check that
// name, so renaming the slot or changing its argument must be done here as well.
void velorinSpotTab::addGraphsData()
{
    velorinTabGraphsData::openFileName(this, velorinComposerTab::SpotGraphsDataComposition,
                                       SLOT(addGraphsData(QString)));
}

void velorinSpotTab::addGraphsData(const QString &path)
{
    velorinTabGraphsData::add(d->composerTab, path, velorinComposerTab::SpotGraphsDataComposition);
}

// Form rules.

void velorinSpotTab::onModelChanged(const QString &model)
{
    // Applies the rules that depend on both the model and the calibration state;
    // onCalibrationStateClicked() ends up here too. It can run several times in a row, as each
    // step sets a state and does not toggle it.
    const bool calibration = d->calibrationState->checkedId() == 0;
    const bool varianceGamma = model.contains(QLatin1String("V-G"));

    if (calibration)
        setSimulationTimeStep(1.0);

    // The "/2" model takes a mean above 0, and the others start from a mean of 0 or less. The
    // default initial 0 and minimum -1000 become 1 and 1e-16 on entering that model, and go back
    // to 0 and -1000 on leaving it. Values already on the right side are kept, and the maximum is
    // not touched.
    if (model.contains(QLatin1String("/2"))) {
        if (calibrationInitialMeanParameter() <= 0)
            setCalibrationInitialMeanParameter(1);
        if (calibrationMinMeanParameter() <= 0)
            setCalibrationMinMeanParameter(1e-16);
    } else {
        if (calibrationInitialMeanParameter() > 0)
            setCalibrationInitialMeanParameter(0);
        if (calibrationMinMeanParameter() > 0)
            setCalibrationMinMeanParameter(-1000);
    }

    // Calibration fixes the step at the one hour set above, so the field is locked for as long as
    // it is on.
    d->simulationTimeStep->setEnabled(!calibration);
    for (velorinLineEdit *const *fields : {d->day, d->night}) {
        // modelParameters() reads the name from the model box, not from this slot's argument, so
        // the box must already show the model. During calibration all the fields are locked, since
        // the fit fills them.
        const QList<QLineEdit *> used = d->modelParameters(fields);
        for (int row = 0; row < SpotParameterCount; ++row)
            fields[row]->setEnabled(!calibration && used.contains(fields[row]));
    }

    // Hidden rows keep their text, so the V-G values are back when such a model is chosen again.
    for (int row : {AdditionalDrift, GammaShape, BrownianDriftCoefficient}) {
        d->spotParametersBox->setVisibleRow(d->day[row], varianceGamma);
        d->spotParametersNightBox->setVisibleRow(d->night[row], varianceGamma);
    }
    for (CalibrationParameter parameter :
         {CalibrationAdditionalDrift, CalibrationGammaShape, CalibrationBrownianDriftCoefficient}) {
        for (Bound which : {Initial, Min, Max})
            d->calibrationParametersBox->setVisibleRow(d->calibration[bound(parameter, which)], varianceGamma);
    }

    d->calibrationParametersBox->setVisible(calibration);
    d->optimizerBox->setVisible(calibration);
}

// Sets the box titles and shows the day/night boxes. Other methods call it just to refresh the
// titles after changing fromEarlierCalibration. Regime and note are joined by a comma, giving for
// instance "Spot parameters (day, of an earlier calibration: ...)"; with neither, the brackets are
// left out.
void velorinSpotTab::onTypeChanged(const QString &type)
{
    const bool dayNight = type == QLatin1String("Day/Night");
    d->dayNightBox->setVisible(dayNight);
    const QString earlier = QStringLiteral("of an earlier calibration: the last one failed or was stopped");
    const auto title = [&](const QString &regime) {
        QStringList notes;
        if (!regime.isEmpty())
            notes << regime;
        if (d->fromEarlierCalibration)
            notes << earlier;
        return notes.isEmpty() ? QStringLiteral("Spot parameters")
                               : QStringLiteral("Spot parameters (%1)").arg(notes.join(QStringLiteral(", ")));
    };
    d->spotParametersBox->setTitle(title(dayNight ? QStringLiteral("day") : QString()));
    d->spotParametersNightBox->setTitle(title(QStringLiteral("night")));
    d->spotParametersNightBox->setVisible(dayNight);
}

// The population size can be edited for "ES" alone; "ES-CMA" is recognised by the letters CMA in
// its name.
void velorinSpotTab::onOptimizerTypeChanged(const QString &type)
{
    d->optimizerPopulationSize->setEnabled(!type.contains(QLatin1String("CMA")));
}

// Switches the model box between the whole list and the models that can be calibrated, keeping the
// chosen model where the new list has it, then enables the matching controls.
void velorinSpotTab::onCalibrationStateClicked(int id)
{
    const bool calibration = id == 0;
    // Taken before clear(), which empties the box and with it the current name.
    const QString model = d->model->currentText();
    // Clearing and refilling change the current text, so onModelChanged() runs in between with
    // passing values, first an empty name. The call further down settles the final state.
    d->model->clear();
    if (calibration) {
        d->simulationTimeStep->setValue(1);
        d->model->addItems(d->calibrationModels);
    } else {
        d->model->addItems(d->models);
    }
    d->view->showCalibration(calibration);
    // A model the new list lacks, such as "Black Scholes" when calibration is switched on, is not
    // found, and the box stays on the first entry, "Exponential O-U".
    const int index = d->model->findText(model);
    if (index >= 0)
        d->model->setCurrentIndex(index);
    d->epexFileButton->setEnabled(calibration);
    d->spotScaleType->setEnabled(calibration);
    d->calibrationRun->setEnabled(calibration);
    // Needed even though the box is connected to this slot: if the model found is already current,
    // setCurrentIndex() emits nothing.
    onModelChanged(d->model->currentText());
    // Without calibration the fields hold the user's own parameters.
    if (!calibration && d->fromEarlierCalibration) {
        d->fromEarlierCalibration = false;
        onTypeChanged(d->type->currentText());
    }
}

// Opens in the folder of the file chosen before, or in the working directory if there is none.
// Cancelling the dialog keeps the earlier choice.
void velorinSpotTab::onSpotFile()
{
    const QString folder = d->epexFileName.isEmpty() ? QStringLiteral(".") : QFileInfo(d->epexFileName).path();
    QFileDialog dialog(this, tr("Choose Epex data file"), folder, QStringLiteral("CSV file (*.csv)"));
    dialog.setStyleSheet(QStringLiteral("background-color: none ; color: none; background: none;"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        setEpexSpotFileName(dialog.selectedFiles().first());
}

// The order matters: numbers first, then the composer's admission, then the files, whose success
// also sets the initial prices, and only then are the old plots cleared and the run announced. A
// refusal at any step leaves the plots standing.
void velorinSpotTab::onCalibrationRunClicked()
{
    // Takes all 18 bounds, including the V-G rows hidden for other models, so those must hold
    // numbers too.
    QList<QLineEdit *> numbers(std::begin(d->calibration), std::end(d->calibration));
    numbers << d->optimizerTolerance << d->optimizerStep;
    const auto run = spotType() != Simple ? velorinComposerTab::CalibrationDayNightComposition
                                          : velorinComposerTab::CalibrationComposition;
    // Refused before its run, no calibration ran: the fields, their boxes'
    // titles and the plots stay as they were. The file sets the initial
    // prices only once the run is admitted.
    if (!acceptNumbers(numbers) || !acceptCounts<int>({d->optimizerMaxNumberOfIte, d->optimizerPopulationSize}))
        return;
    // Without a composer tab there is nobody to refuse the run, and it goes on.
    if (d->composerTab && !d->composerTab->admitTabRun(run))
        return;
    if (!writeSpotFileFromEpexSpotFile())
        return;
    d->view->clearCalibration();
    if (spotType() != Simple)
        emit calibrationDayNightClicked();
    else
        emit calibrationClicked();
}

// Checks the period, then the parameters, then asks for admission, stopping at the first refusal
// so that a single message is shown. The old path is cleared only once the run is certain to be
// announced.
void velorinSpotTab::onSpotRunClicked()
{
    const auto run = spotType() != Simple ? velorinComposerTab::SpotDayNightComposition
                                          : velorinComposerTab::SimulateSpotComposition;
    if (!checkReferencePeriod() || !checkSpotParameters() || (d->composerTab && !d->composerTab->admitTabRun(run)))
        return;
    d->view->clearSpot();
    if (spotType() != Simple)
        emit spotDayNightClicked();
    else
        emit spotClicked();
}

// The flag says whether to hide the form: true leaves the whole width to the plots, false brings
// the form back.
void velorinSpotTab::onShowAreaData(bool hide)
{
    d->scrollArea->setVisible(!hide);
}
