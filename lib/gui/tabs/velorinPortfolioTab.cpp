/*
 * Builds the portfolio form beside its result view, keeps a changing list of power plant boxes and
 * guards the start of a control path run. Numbers live only in the text fields, which getters
 * parse and setters fill. powerAdded() and powerRemoved() keep the plant list, the layout and the
 * Add button in step. A click on Run calls checkData(), which also writes the spot price file;
 * then the composer tab is asked for admission, the view is cleared if wanted, and
 * controlPathClicked() is emitted.
 */
#include "velorinPortfolioTab.h"

#include "velorinCheckBoxGroup.h"
#include "velorinColumnLayout.h"
#include "velorinComboBox.h"
#include "velorinComposerTab.h"
#include "velorinDateEdit.h"
#include "velorinFormSplitter.h"
#include "velorinGroupBox.h"
#include "velorinLineEdit.h"
#include "velorinPortfolioView.h"
#include "velorinPushButton.h"
#include "velorinRunProgressDialog.h"
#include "velorinScrollArea.h"
#include "velorinSpotTab.h"
#include "velorinSpotView.h"
#include "velorinTabGraphsData.h"
#include "velorinValueFunctionFile.h"
#include "velorinWorkFiles.h"

#include <jnxFile.h>
#include <jnxWriteTarget.h>
#include <jnxXml.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QSignalMapper>
#include <QTextStream>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <cerrno>

#include "velorinTabForm.h"

using namespace velorinTabForm;

namespace {

const char *const plantsHelpPage = "portfolioTabPowerPlants.html";

// Every plant box bears one title: messages name the plant by its number.
QString plantBoxName(unsigned int i)
{
    // The code counts plants from 0 and the messages from 1: index 0 reads "Power plant 1".
    return QStringLiteral("Power plant %1").arg(i + 1);
}
// powerAdded() files each field of a plant box under one of these tags and plantField() finds it
// again by the same tag, so both sides must keep using these constants.
const char *const tagName = "name";
const char *const tagEmission = "emission";
const char *const tagCost = "cost";
const char *const tagCapacity = "capacity";

// The first whitespace-delimited word of the file as an unsigned decimal; 0 when there is none.
quint32 spotCount(const QString &path)
{
    QFile file;
    if (!jnxWriteTarget::heldForReading(path).openToRead(file))
        return 0;
    QTextStream stream(&file);
    QString word;
    stream >> word;
    // toUInt() takes the whole word or nothing: "8760" gives 8760, while "8760x" and "-1" both
    // give 0.
    return word.toUInt(nullptr, 10);
}

} // namespace

class velorinPortfolioTabPrivate
{
public:
    // The index must be below numberOfPowerPlants(). The cast gives null for a tag that holds no
    // line edit, and callers use the result untested, so each plant box must carry all four tagged
    // fields.
    QLineEdit *plantField(unsigned int i, const char *tag) const
    {
        return qobject_cast<QLineEdit *>(plants.at(int(i))->fieldFromTag(QLatin1String(tag)));
    }

    velorinSpotTab *spotTab = nullptr;
    velorinComposerTab *composerTab = nullptr;
    velorinPortfolioView *view = nullptr;
    QFrame *form = nullptr;
    velorinScrollArea *scrollArea = nullptr;
    // The fixed boxes of the form only; the plant boxes that come and go are kept in plants.
    QList<velorinGroupBox *> boxes;
    // The position in this list is the index that the powerPlant getters and setters take, so
    // removing a plant moves each later one down by one.
    QList<velorinGroupBox *> plants;
    // Kept after construction because powerAdded() and powerRemoved() put plant boxes in and take
    // them out of it.
    velorinColumnLayout *formLayout = nullptr;
    velorinDateEdit *startDate = nullptr;
    QTimeEdit *startHour = nullptr;
    velorinDateEdit *endDate = nullptr;
    QTimeEdit *endHour = nullptr;
    QLabel *unitOfTime = nullptr;
    velorinLineEdit *wealth = nullptr;
    velorinLineEdit *utility = nullptr;
    velorinLineEdit *emission = nullptr;
    velorinGroupBox *taxBox = nullptr;
    velorinCheckBoxGroup *taxState = nullptr;
    velorinComboBox *taxType = nullptr;
    velorinLineEdit *taxRate = nullptr;
    velorinLineEdit *allocation = nullptr;
    velorinLineEdit *otcElectricityProduction = nullptr;
    velorinLineEdit *otcPrice = nullptr;
    velorinComboBox *controlPathType = nullptr;
    velorinPushButton *valueFunctionButton = nullptr;
    // The path as it was given. The button shows just the base name, so the path cannot be
    // recovered from its caption.
    QString valueFunctionFileName;
    velorinCheckBoxGroup *resetGraphs = nullptr;
    // Turns the click of any plant's delete button into one signal that carries the plant box. It
    // has no parent, so the destructor deletes it.
    QSignalMapper *plantMapper = nullptr;
    // The "Add" button of the plants, disabled while the tab holds
    // maximumPowerPlants.
    velorinPushButton *addPlant = nullptr;
    // Written where only the program writes, never over a user's file.
    static QString spotFileName() { return velorinWorkFiles::path(QStringLiteral("spotFile.txt")); }
};

velorinPortfolioTab::velorinPortfolioTab(QWidget *parent) : QFrame(parent), d(new velorinPortfolioTabPrivate)
{
    const int previousYear = QDate::currentDate().year() - 1;
    d->startDate = new velorinDateEdit(QDate(previousYear, 1, 1), nullptr);
    d->startHour = new QTimeEdit(QTime(0, 0));
    d->endDate = new velorinDateEdit(QDate(previousYear, 12, 31), nullptr);
    d->endHour = new QTimeEdit(QTime(23, 0));
    d->unitOfTime = new QLabel(QStringLiteral("Year"));
    // These editors only repeat what the spot tab signals, so the user cannot change them here.
    for (QWidget *mirrored : {static_cast<QWidget *>(d->startDate), static_cast<QWidget *>(d->startHour),
                              static_cast<QWidget *>(d->endDate), static_cast<QWidget *>(d->endHour)})
        mirrored->setEnabled(false);

    velorinGroupBox *referencePeriodBox = groupBox(QStringLiteral("Reference period for the simulation"), QString());
    addRow(referencePeriodBox, QStringLiteral("Start date"), d->startDate);
    addRow(referencePeriodBox, QStringLiteral("Start hour"), d->startHour);
    addRow(referencePeriodBox, QStringLiteral("End date"), d->endDate);
    addRow(referencePeriodBox, QStringLiteral("End hour"), d->endHour);
    addRow(referencePeriodBox, QStringLiteral("Unit of time"), d->unitOfTime);

    velorinGroupBox *financialBox = groupBox(QStringLiteral("Financial managment"), "portfolioTabFinancialManagment.html");
    d->wealth = new velorinLineEdit(QString(), nullptr);
    d->utility = new velorinLineEdit(QString(), nullptr);
    d->emission = new velorinLineEdit(QString(), nullptr);
    addRow(financialBox, QStringLiteral("Initial wealth"), d->wealth);
    addRow(financialBox, QStringLiteral("Elasticity of the utility function "), d->utility);
    addRow(financialBox, QStringLiteral("Initial emission"), d->emission);

    d->taxBox = groupBox(QStringLiteral("CO2 regulation rules"), "portfolioTabTax.html");
    // Id 0 is "Yes" and id 1 is "No"; onTaxStateClicked() relies on this order.
    d->taxState = new velorinCheckBoxGroup({QStringLiteral("Yes"), QStringLiteral("No")}, 0, nullptr);
    // onTaxTypeChanged() compares the chosen text with "Tax", so a change of that wording must be
    // made in both places.
    d->taxType = new velorinComboBox({QStringLiteral("Tax"), QStringLiteral("Quota with market")}, nullptr);
    d->taxType->setCurrentIndex(0);
    d->taxRate = new velorinLineEdit(QString(), nullptr);
    d->allocation = new velorinLineEdit(QString(), nullptr);
    addRow(d->taxBox, QStringLiteral("State"), d->taxState);
    addRow(d->taxBox, QStringLiteral("Type"), d->taxType);
    // The row starts without a caption because its meaning depends on the tax type:
    // onTaxTypeChanged() writes "Tax rate" or "Penality" on it.
    addRow(d->taxBox, QString(), d->taxRate);
    addRow(d->taxBox, QStringLiteral("Initial allocation"), d->allocation);

    velorinGroupBox *contractBox = groupBox(QStringLiteral("Contractual share"), "portfolioTabContractualShare.html");
    d->otcElectricityProduction = new velorinLineEdit(QString(), nullptr);
    d->otcPrice = new velorinLineEdit(QString(), nullptr);
    addRow(contractBox, QStringLiteral("OTC Electricity production"), d->otcElectricityProduction);
    addRow(contractBox, QStringLiteral("OTC price"), d->otcPrice);

    velorinGroupBox *controlPathBox = groupBox(QStringLiteral("Control path simulation"), "portfolioTabControlPath.html");
    // "Optimal HJB" is compared as text in onControlPathTypeChanged() and checkData(). If the
    // wording changed here alone, the file button would stay disabled and the file would go
    // unchecked.
    d->controlPathType = new velorinComboBox(
        {QStringLiteral("Conditional marginal cost"), QStringLiteral("Marginal cost"), QStringLiteral("Optimal HJB")},
        nullptr);
    d->controlPathType->setCurrentIndex(0);
    d->valueFunctionButton = new velorinPushButton(QStringLiteral("Browse..."), nullptr);
    d->resetGraphs = new velorinCheckBoxGroup({QStringLiteral("Yes"), QStringLiteral("No")}, 0, nullptr);
    auto *run = new velorinPushButton(QStringLiteral("Run"), nullptr);
    run->setObjectName(QStringLiteral("run"));
    addRow(controlPathBox, QStringLiteral("Type"), d->controlPathType);
    addRow(controlPathBox, QStringLiteral("Value function file"), d->valueFunctionButton);
    addRow(controlPathBox, QStringLiteral("Reset graphs before"), d->resetGraphs);
    addRow(controlPathBox, QStringLiteral("Simulate"), run);

    velorinGroupBox *graphsBox = groupBox(QStringLiteral("Graphs"), QString());
    auto *addData = new velorinPushButton(QStringLiteral("Open"), nullptr);
    auto *exportData = new velorinPushButton(QStringLiteral("Save"), nullptr);
    auto *exportImage = new velorinPushButton(QStringLiteral("Save"), nullptr);
    addRow(graphsBox, QStringLiteral("Add data"), addData);
    addRow(graphsBox, QStringLiteral("Export data"), exportData);
    addRow(graphsBox, QStringLiteral("Export as image"), exportImage);

    velorinGroupBox *plantsBox = groupBox(QStringLiteral("Power plants"), plantsHelpPage);
    auto *addPlant = new velorinPushButton(QStringLiteral("Add"), nullptr);
    d->addPlant = addPlant;
    addRow(plantsBox, QStringLiteral("New"), addPlant);

    // plantsBox holds only the Add button. It is last in the list, and the plant boxes are added
    // to the same layout later on.
    d->boxes = {referencePeriodBox, financialBox, d->taxBox, contractBox, controlPathBox, graphsBox, plantsBox};
    d->plantMapper = new QSignalMapper(nullptr);
    velorinGroupBox::resizeGroupBoxes(d->boxes, 0, 100);

    d->form = new QFrame(nullptr);
    d->formLayout = new velorinColumnLayout(d->form);
    velorinGroupBox::joinGroupBoxes(d->boxes, d->formLayout);
    d->scrollArea = new velorinScrollArea(nullptr);
    d->scrollArea->setWidget(d->form);
    d->scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    d->view = new velorinPortfolioView(nullptr);

    auto *splitter = new velorinFormSplitter(d->scrollArea, d->view);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(splitter);

    connect(d->taxState, &velorinCheckBoxGroup::checkBoxClicked, this, &velorinPortfolioTab::onTaxStateClicked);
    connect(d->taxType, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &velorinPortfolioTab::onTaxTypeChanged);
    connect(d->controlPathType, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &velorinPortfolioTab::onControlPathTypeChanged);
    connect(d->valueFunctionButton, &QPushButton::clicked, this, &velorinPortfolioTab::onValueFunctionHJBFile);
    connect(run, &QPushButton::clicked, this, &velorinPortfolioTab::onControlPathRunClicked);
    connect(addPlant, &QPushButton::clicked, this, &velorinPortfolioTab::powerAdded);
    connect(d->plantMapper, &QSignalMapper::mappedWidget, this, &velorinPortfolioTab::powerRemoved);
    connect(addData, &QPushButton::clicked, this, QOverload<>::of(&velorinPortfolioTab::addGraphsData));
    connect(exportData, &QPushButton::clicked, this, QOverload<>::of(&velorinPortfolioTab::exportGraphsData));
    connect(exportImage, &QPushButton::clicked, d->view, &velorinPortfolioView::exportGraphs);
    connect(d->view, &velorinPortfolioView::showAreaData, this, &velorinPortfolioTab::onShowAreaData);

    // Called directly because the choices made above, before the connections, have signalled
    // nothing. With state 0 and type "Tax" this captions the rate field "Tax rate", sets the
    // allocation to "0" and disables it.
    onTaxStateClicked(0);
    setControlPathType(0);
    setResetGraphsBeforeSimulation(0);
    // The order matters: clean() removes all plants, so calling it after powerAdded() would leave
    // the new form without its first plant.
    clean();
    powerAdded();
}

velorinPortfolioTab::~velorinPortfolioTab()
{
    // The mapper has no parent to delete it, and its pointer is read from d, so it must go before
    // d does.
    delete d->plantMapper;
    delete d;
}

void velorinPortfolioTab::setSpotTab(velorinSpotTab *spotTab)
{
    // Cuts only the connections from the former tab to the five mirrored widgets and leaves its
    // other connections alone. Setting the same tab twice therefore does not double them. The
    // former tab must still exist at this point.
    if (d->spotTab) {
        for (QObject *mirrored : {static_cast<QObject *>(d->startDate), static_cast<QObject *>(d->startHour),
                                  static_cast<QObject *>(d->endDate), static_cast<QObject *>(d->endHour),
                                  static_cast<QObject *>(d->unitOfTime)})
            disconnect(d->spotTab, nullptr, mirrored, nullptr);
    }
    d->spotTab = spotTab;
    if (!spotTab)
        return;
    // Nothing is copied when connecting: the fields keep their present values until the spot tab
    // next signals a change.
    connect(spotTab, &velorinSpotTab::onStartDateChanged, d->startDate, &QDateEdit::setDate);
    connect(spotTab, &velorinSpotTab::onStartHourChanged, d->startHour, &QTimeEdit::setTime);
    connect(spotTab, &velorinSpotTab::onEndDateChanged, d->endDate, &QDateEdit::setDate);
    connect(spotTab, &velorinSpotTab::onEndHourChanged, d->endHour, &QTimeEdit::setTime);
    connect(spotTab, &velorinSpotTab::onUnitOfTimeChanged, d->unitOfTime, &QLabel::setText);
}

void velorinPortfolioTab::setComposerTab(velorinComposerTab *composerTab)
{
    d->composerTab = composerTab;
}

velorinPortfolioView *velorinPortfolioTab::portfolioView() const
{
    return d->view;
}

double velorinPortfolioTab::wealth() const
{
    return number(d->wealth);
}

void velorinPortfolioTab::setWealth(const double &value)
{
    setNumber(d->wealth, value);
}

double velorinPortfolioTab::utility() const
{
    return number(d->utility);
}

void velorinPortfolioTab::setUtility(const double &value)
{
    setNumber(d->utility, value);
}

double velorinPortfolioTab::emission() const
{
    return number(d->emission);
}

void velorinPortfolioTab::setEmission(const double &value)
{
    setNumber(d->emission, value);
}

int velorinPortfolioTab::taxState() const
{
    return d->taxState->checkedId();
}

// Call this before setTaxRate() and setAllocation(), since state 1 overwrites both fields with
// "0".
void velorinPortfolioTab::setTaxState(const int &state)
{
    d->taxState->setCheckedId(state);
    // Called by hand so that the dependent fields are right whether or not setCheckedId() reports
    // a click.
    onTaxStateClicked(state);
}

int velorinPortfolioTab::taxType() const
{
    return d->taxType->currentIndex();
}

// Call this before setAllocation(): the type "Tax" resets the allocation to "0".
void velorinPortfolioTab::setTaxType(const int &type)
{
    d->taxType->setCurrentIndex(type);
    // The combo box signals only a real change of index, so choosing the current type again would
    // not refresh the dependent fields without this call. After a real change the slot runs twice,
    // with the same result.
    onTaxTypeChanged(type);
}

double velorinPortfolioTab::taxRate() const
{
    return number(d->taxRate);
}

void velorinPortfolioTab::setTaxRate(const double &value)
{
    setNumber(d->taxRate, value);
}

double velorinPortfolioTab::allocation() const
{
    return number(d->allocation);
}

void velorinPortfolioTab::setAllocation(const double &value)
{
    setNumber(d->allocation, value);
}

double velorinPortfolioTab::otcElectricityProduction() const
{
    return number(d->otcElectricityProduction);
}

void velorinPortfolioTab::setOtcElectricityProduction(const double &value)
{
    setNumber(d->otcElectricityProduction, value);
}

double velorinPortfolioTab::otcPrice() const
{
    return number(d->otcPrice);
}

void velorinPortfolioTab::setOtcPrice(const double &value)
{
    setNumber(d->otcPrice, value);
}

int velorinPortfolioTab::controlPathType() const
{
    return d->controlPathType->currentIndex();
}

void velorinPortfolioTab::setControlPathType(const int &type)
{
    d->controlPathType->setCurrentIndex(type);
    // Needed when the index is already the current one, as in the constructor: no signal comes
    // then, and this call alone sets the state of the file button.
    onControlPathTypeChanged(type);
}

QString velorinPortfolioTab::valueFunctionHJBFileName() const
{
    return d->valueFunctionFileName;
}

void velorinPortfolioTab::setValueFunctionHJBFileName(const QString &path)
{
    d->valueFunctionFileName = path;
    // The file as it was chosen or opened: the check reads it, not one put
    // under its name since.
    if (!path.isEmpty())
        jnxWriteTarget::remember(jnxWriteTarget::resolve(path));
    // baseName() stops at the first dot, so "runs/hjb.v2.txt" is shown as "hjb".
    d->valueFunctionButton->setText(QFileInfo(path).baseName());
}

int velorinPortfolioTab::resetGraphsBeforeSimulation() const
{
    return d->resetGraphs->checkedId();
}

void velorinPortfolioTab::setResetGraphsBeforeSimulation(const int &reset)
{
    d->resetGraphs->setCheckedId(reset);
}

// The same path that checkData() writes, so the file there matches the present spot curve only
// after a check that got past the writing step.
QString velorinPortfolioTab::spotFileName() const
{
    return d->spotFileName();
}

unsigned int velorinPortfolioTab::numberOfPowerPlants() const
{
    return unsigned(d->plants.size());
}

QString velorinPortfolioTab::powerPlantName(const unsigned int &i) const
{
    return d->plantField(i, tagName)->text();
}

void velorinPortfolioTab::setPowerPlantName(const unsigned int &i, const QString &name)
{
    // The field's own cut, at maximumNameLength, would split a pair there.
    d->plantField(i, tagName)->setText(name.left(jnxXmlPieceSize(name, 0, maximumNameLength)));
}

double velorinPortfolioTab::powerPlantEmission(const unsigned int &i) const
{
    return number(d->plantField(i, tagEmission), plantBoxName(i));
}

void velorinPortfolioTab::setPowerPlantEmission(const unsigned int &i, const double &value)
{
    setNumber(d->plantField(i, tagEmission), value);
}

double velorinPortfolioTab::powerPlantCost(const unsigned int &i) const
{
    return number(d->plantField(i, tagCost), plantBoxName(i));
}

void velorinPortfolioTab::setPowerPlantCost(const unsigned int &i, const double &value)
{
    setNumber(d->plantField(i, tagCost), value);
}

double velorinPortfolioTab::powerPlantCapacity(const unsigned int &i) const
{
    return number(d->plantField(i, tagCapacity), plantBoxName(i));
}

void velorinPortfolioTab::setPowerPlantCapacity(const unsigned int &i, const double &value)
{
    setNumber(d->plantField(i, tagCapacity), value);
}

void velorinPortfolioTab::clean()
{
    d->view->clear();
    // powerRemoved() takes each box out of d->plants, so the loop walks a copy that keeps its
    // length. Afterwards the tab holds no plant, and checkData() refuses a run until one is added.
    const QList<velorinGroupBox *> plants = d->plants;
    for (velorinGroupBox *plant : plants)
        powerRemoved(plant);
}

// Checks in the order of dependence and stops at the first failure. It is not a pure test: the
// spot price file is written on the way, and stays written even if a later check fails.
bool velorinPortfolioTab::checkData()
{
    // A missing spot tab gives empty samples, which the next test refuses in the same way as an
    // empty curve. Everything below may therefore use d->spotTab without testing it.
    const velorinPlotCurveSamples samples =
        d->spotTab ? d->spotTab->spotView()->spotPlotViewSamples() : velorinPlotCurveSamples();
    if (samples.size() == 0)
        return critical(QStringLiteral("Electric market must be updated"));
    if (!d->spotTab->checkSpotViewPeriod())
        return false;
    // An empty refusal means that there is nothing against writing; otherwise its text is shown as
    // the message.
    if (!velorinWorkFiles::refusal().isEmpty())
        return critical(velorinWorkFiles::refusal());
    // Eighty years hourly take a while to gather and write: the window keeps answering.
    const QString path = d->spotFileName();
    bool cancelled = false;
    // The lambda captures path and samples by reference. That holds because both are locals of
    // this method and the call comes back only with the result of the writing.
    const bool written = velorinRunProgressDialog::runAside(
        QStringLiteral("Writing the spot price file..."),
        [&path, &samples](const std::atomic<bool> &stop) {
            return velorinSpotTab::writePrices(path, velorinSpotView::prices(samples), &stop);
        },
        &cancelled);
    // Tested before the result, as a stopped write may also come back as false: a user who
    // cancelled is then not told that the file could not be written.
    if (cancelled)
        return false;
    if (!written)
        return critical(QStringLiteral("Unable to write the spot price file %1.")
                            .arg(QDir::toNativeSeparators(QFileInfo(d->spotFileName()).absoluteFilePath())));

    if (d->plants.isEmpty())
        return critical(QStringLiteral("One power plant at least must be added"));
    for (unsigned int i = 0; i < numberOfPowerPlants(); ++i) {
        const QString name = powerPlantName(i);
        if (name.isEmpty())
            return critical(QStringLiteral("Power plant %1 must have a name.").arg(i + 1));
        // A tab is kept by the documents; other control characters are not.
        for (const QChar c : name)
            if (c.category() == QChar::Other_Control && c != QLatin1Char('\t'))
                return critical(QStringLiteral("Name of power plant %1 must not hold control characters.").arg(i + 1));
    }
    // checkNumbers() covers this tab's fields, and the spot tab checks its own parameters. Both
    // are needed for every control path type, so they come before the early return below.
    if (!checkNumbers() || !d->spotTab->checkSpotParameters())
        return false;

    // The other control path types do not use the value function file, so a name left over from an
    // earlier choice is not looked at.
    if (d->controlPathType->currentText() != QLatin1String("Optimal HJB"))
        return true;
    if (d->valueFunctionFileName.isEmpty())
        return critical(QStringLiteral("Value function file name must be specified."));

    // Read back from the file written above, not taken from the samples, so the comparison below
    // is made with what the file really holds.
    const quint32 spots = spotCount(d->spotFileName());
    // Only the counts, of the file held under the name, through the
    // descriptor checked to be it: a pipe put there never holds the window
    // up, and a file that is not the one chosen is told why.
    velorinValueFunctionFile valueFunction;
    if (!valueFunction.readHeader(d->valueFunctionFileName, velorinValueFunctionFile::CountsOnly)) {
        // The system's refusal is told as it gave it, but for a file that is not there.
        const int error = errno;
        // errno was copied just before because later calls may overwrite it. Three cases follow:
        // the reader's own reason is shown if it has one, otherwise the system's error text, and
        // for a file that does not exist just the plain message.
        QString why = valueFunction.error();
        if (why.isEmpty() && error != ENOENT)
            why = QStringLiteral("could not be opened: ") + qt_error_string(error);
        return critical(why.isEmpty() ? QStringLiteral("Wrong value function file name")
                                      : QStringLiteral("Wrong value function file name: %1 %2")
                                            .arg(QDir::toNativeSeparators(d->valueFunctionFileName), why));
    }
    const qint32 slices = valueFunction.numberOfSlices();
    // Both counts are compared as unsigned numbers, so a negative slice count turns into a huge
    // one: -1 becomes 4294967295.
    if (quint32(slices) == spots)
        return true;
    // The message speaks of steps, one fewer than the points: 101 slices against 201 prices are
    // reported as 100 and 200. The subtraction is done unsigned because the smallest qint32 minus
    // one would overflow.
    return critical(QStringLiteral("Number of time steps of HJB file (%1) is not the same than the spot (%2)")
                        .arg(qint32(quint32(slices) - 1u))
                        .arg(spots - 1u));
}

// Kept apart from checkData() because the distribution tab calls it too, before its own runs. It
// needs no spot curve and writes no file.
bool velorinPortfolioTab::checkNumbers() const
{
    // Disabled tax fields are tested along with the others. onTaxStateClicked() leaves "0" in them
    // when it disables them, so they still hold a number.
    if (!acceptNumbers({d->wealth, d->utility, d->emission, d->taxRate, d->allocation, d->otcElectricityProduction,
                        d->otcPrice}))
        return false;
    for (unsigned int i = 0; i < numberOfPowerPlants(); ++i) {
        // The box name goes along because all plants have the same field captions; it lets a
        // message tell which plant is meant.
        if (!acceptNumbers({d->plantField(i, tagEmission), d->plantField(i, tagCost), d->plantField(i, tagCapacity)},
                           plantBoxName(i)))
            return false;
    }
    return true;
}

// checkData() does not call this, so a caller that needs an elasticity above zero must ask for it
// separately.
bool velorinPortfolioTab::checkElasticity() const
{
    return acceptPositive(d->utility);
}

bool velorinPortfolioTab::exportGraphsData(const QString &path)
{
    return velorinTabGraphsData::save(d->composerTab, path, velorinComposerTab::ControlPathGraphsDataComposition);
}

void velorinPortfolioTab::powerAdded()
{
    // The Add button is disabled at the limit, but the method can also be called directly, as the
    // constructor does, so the limit is tested here as well.
    if (d->plants.size() >= int(maximumPowerPlants))
        return;
    auto *plant = new velorinGroupBox(QStringLiteral("Power plant"), 2, nullptr);
    plant->setObjectName(QStringLiteral("powerPlant"));
    plant->setProperty(velorinScrollArea::partProperty, QStringLiteral("Power plants"));
    plant->setWhatsThis(helpText(plantsHelpPage));
    auto *name = new velorinLineEdit(QString(), plant);
    // A line edit cuts longer text at this length whether it is typed or set, which is why
    // setPowerPlantName() shortens the name first.
    name->setMaxLength(maximumNameLength);
    plant->addRow(QStringLiteral("Name"), name, QLatin1String(tagName));
    plant->addRow(QStringLiteral("Emission rate (t/MWh)"), new velorinLineEdit(QString(), plant),
                  QLatin1String(tagEmission));
    // 0x20AC is the euro sign. Given by its code point, it does not depend on the encoding in
    // which the source is read.
    plant->addRow(QStringLiteral("Marginal production cost (") + QChar(0x20AC) + QStringLiteral("/MWh)"),
                  new velorinLineEdit(QString(), plant), QLatin1String(tagCost));
    plant->addRow(QStringLiteral("Capacity (MW)"), new velorinLineEdit(QString(), plant), QLatin1String(tagCapacity));
    auto *remove = new velorinPushButton(QStringLiteral("Apply"), plant);
    plant->addRow(QStringLiteral("Delete"), remove);

    d->formLayout->addWidget(plant);
    // The new box goes to the end, so its index is the old size of the list and the indexes of the
    // other plants stay as they were.
    d->plants << plant;
    // The boxes there hold these widths already: sizing them all again made
    // adding plants one by one quadratic.
    velorinGroupBox::resizeGroupBoxes({plant}, 0, 100);
    // The plant that fills the last place disables the button; powerRemoved() enables it again.
    d->addPlant->setEnabled(d->plants.size() < int(maximumPowerPlants));

    // map() looks up the button that sent the click, and the mapper then emits mappedWidget() with
    // the plant set on the next line. That signal leads to powerRemoved().
    connect(remove, &QPushButton::clicked, d->plantMapper, QOverload<>::of(&QSignalMapper::map));
    d->plantMapper->setMapping(remove, plant);
}

// Only state 1, "No", turns the tax fields off. Their values are replaced by "0" and not kept, so
// going back to "Yes" does not restore them.
void velorinPortfolioTab::onTaxStateClicked(int state)
{
    const bool enabled = state != 1;
    if (!enabled) {
        d->taxRate->setText(QStringLiteral("0"));
        d->allocation->setText(QStringLiteral("0"));
    }
    d->taxType->setEnabled(enabled);
    d->taxRate->setEnabled(enabled);
    d->allocation->setEnabled(enabled);
    // Must follow the enabling above, because the type has the last word on the allocation: with
    // "Tax" the field is enabled for a moment and then disabled again here.
    if (state == 0)
        onTaxTypeChanged();
}

// The index is ignored and the text is read from the combo box, so callers may pass any value or
// none, but must set the combo box first.
void velorinPortfolioTab::onTaxTypeChanged(int)
{
    QPushButton *label = d->taxBox->labelFromWidget(d->taxRate);
    if (d->taxType->currentText() == QLatin1String("Tax")) {
        label->setText(QStringLiteral("Tax rate"));
        // The allocation has no part in the type "Tax", so it is zeroed as well as locked.
        // Changing to the quota unlocks the field but leaves the "0" to be replaced.
        d->allocation->setText(QStringLiteral("0"));
        d->allocation->setEnabled(false);
    } else {
        label->setText(QStringLiteral("Penality"));
        d->allocation->setEnabled(true);
    }
}

void velorinPortfolioTab::onControlPathTypeChanged(int)
{
    // Only the button follows the type. The chosen file name is kept, so coming back to "Optimal
    // HJB" finds it again.
    d->valueFunctionButton->setEnabled(d->controlPathType->currentText() == QLatin1String("Optimal HJB"));
}

void velorinPortfolioTab::onValueFunctionHJBFile()
{
    // The dialog opens in the folder of the file chosen last.
    QFileDialog dialog(this, tr("Choose Value function file (HJB results)"), QFileInfo(d->valueFunctionFileName).path(),
                       QStringLiteral("TXT file (*.txt)"));
    dialog.setStyleSheet(QStringLiteral("background-color: none ; color: none; background: none;"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // The file mode allows a single file, so the first entry is the whole choice. A dismissed
    // dialog leaves the former file in place.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        setValueFunctionHJBFileName(dialog.selectedFiles().first());
}

void velorinPortfolioTab::powerRemoved(QWidget *plant)
{
    auto *box = qobject_cast<velorinGroupBox *>(plant);
    // A widget that is no plant box, or a box already taken out, is ignored. A second signal for
    // the same box before its delayed deletion thus does nothing.
    if (!box || !d->plants.removeOne(box))
        return;
    // The list has just lost an entry, so it is below maximumPowerPlants whatever its size was.
    d->addPlant->setEnabled(true);
    // The box may be removed from inside its own button's click: it leaves the
    // form at once and is deleted once that click has returned.
    d->formLayout->removeWidget(box);
    // A widget without a parent counts as a window of its own, so the box is hidden before it is
    // detached.
    box->hide();
    box->setParent(nullptr);
    box->deleteLater();
}

void velorinPortfolioTab::onControlPathRunClicked()
{
    // Admission is asked for only after the checks have passed, and the view is not touched until
    // both agree, so a refused run keeps the graphs shown.
    if (!checkData()
        || (d->composerTab && !d->composerTab->admitTabRun(velorinComposerTab::ControlPathComposition)))
        return;
    // Id 0 is "Yes". The view is emptied before the signal so that curves added by its receivers
    // are not wiped.
    if (resetGraphsBeforeSimulation() == 0)
        d->view->clear();
    emit controlPathClicked();
}

void velorinPortfolioTab::onShowAreaData(bool hide)
{
    // The flag asks for hiding, hence the inversion: true hides the form.
    d->scrollArea->setVisible(!hide);
}

void velorinPortfolioTab::exportGraphsData()
{
    const QString path =
        velorinTabGraphsData::saveFileName(this, d->view, velorinComposerTab::ControlPathGraphsDataComposition);
    // An empty path ends the export without writing; otherwise the overload with a path does the
    // saving, and its result is not used here.
    if (!path.isEmpty())
        exportGraphsData(path);
}

void velorinPortfolioTab::addGraphsData()
{
    // The slot is passed as a string, which the compiler does not check, so its name and its
    // QString parameter must stay in step with the declaration.
    velorinTabGraphsData::openFileName(this, velorinComposerTab::ControlPathGraphsDataComposition,
                                       SLOT(addGraphsData(QString)));
}

void velorinPortfolioTab::addGraphsData(const QString &path)
{
    velorinTabGraphsData::add(d->composerTab, path, velorinComposerTab::ControlPathGraphsDataComposition);
}
