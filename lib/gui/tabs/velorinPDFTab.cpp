/*
 * Builds a form of simulation counts beside a result view and guards the start of a distribution
 * run. The text fields are the only store of the counts: setters write the text and getters parse
 * it on each call. A click on Run passes through checkData(), then the composer tab's admission,
 * then a clearing of the view if "Yes" is checked, and only after that is pdfClicked() emitted.
 * The spot, portfolio and composer tabs are handed in after construction, so their pointers are
 * null at first.
 */
#include "velorinPDFTab.h"

#include "velorinCheckBoxGroup.h"
#include "velorinColumnLayout.h"
#include "velorinComposerTab.h"
#include "velorinDateEdit.h"
#include "velorinFormSplitter.h"
#include "velorinGroupBox.h"
#include "velorinLineEdit.h"
#include "velorinPDFView.h"
#include "velorinPortfolioTab.h"
#include "velorinPushButton.h"
#include "velorinScrollArea.h"
#include "velorinSpotTab.h"
#include "velorinTabGraphsData.h"

#include <jnxFile.h>

#include <QDate>
#include <QLabel>
#include <QMessageBox>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "velorinTabForm.h"

using namespace velorinTabForm;

// Holds plain pointers and owns nothing: deleting it frees none of the widgets or tabs it points
// to.
class velorinPDFTabPrivate
{
public:
    velorinSpotTab *spotTab = nullptr;
    velorinPortfolioTab *portfolioTab = nullptr;
    velorinComposerTab *composerTab = nullptr;
    velorinPDFView *view = nullptr;
    velorinScrollArea *scrollArea = nullptr;
    velorinDateEdit *startDate = nullptr;
    QTimeEdit *startHour = nullptr;
    velorinDateEdit *endDate = nullptr;
    QTimeEdit *endHour = nullptr;
    QLabel *unitOfTime = nullptr;
    velorinLineEdit *bins = nullptr;
    velorinLineEdit *simulations = nullptr;
    velorinLineEdit *simulationsPreStep = nullptr;
    velorinCheckBoxGroup *resetGraphs = nullptr;
};

velorinPDFTab::velorinPDFTab(QWidget *parent) : QFrame(parent), d(new velorinPDFTabPrivate)
{
    // The page opens on the whole of last year, 1 January 00:00 to 31 December 23:00, and keeps
    // that until the spot tab signals other values.
    const int previousYear = QDate::currentDate().year() - 1;
    d->startDate = new velorinDateEdit(QDate(previousYear, 1, 1), nullptr);
    d->startHour = new QTimeEdit(QTime(0, 0));
    d->endDate = new velorinDateEdit(QDate(previousYear, 12, 31), nullptr);
    d->endHour = new QTimeEdit(QTime(23, 0));
    d->unitOfTime = new QLabel(QStringLiteral("Year"));
    // The four editors only mirror the spot tab, so they are disabled and take no input of their
    // own. The casts give the braced list a single element type, without which the loop could not
    // deduce one.
    for (QWidget *mirrored : {static_cast<QWidget *>(d->startDate), static_cast<QWidget *>(d->startHour),
                              static_cast<QWidget *>(d->endDate), static_cast<QWidget *>(d->endHour)})
        mirrored->setEnabled(false);
    velorinGroupBox *referencePeriodBox = groupBox(QStringLiteral("Reference period for the simulation"), QString());
    addRow(referencePeriodBox, QStringLiteral("Start date"), d->startDate);
    addRow(referencePeriodBox, QStringLiteral("Start hour"), d->startHour);
    addRow(referencePeriodBox, QStringLiteral("End date"), d->endDate);
    addRow(referencePeriodBox, QStringLiteral("End hour"), d->endHour);
    addRow(referencePeriodBox, QStringLiteral("Unit of time"), d->unitOfTime);

    d->bins = new velorinLineEdit(QString(), nullptr);
    velorinGroupBox *parametersBox = groupBox(QStringLiteral("Parameters"), "PDFTabParameters.html");
    addRow(parametersBox, QStringLiteral("Number of bins"), d->bins);

    d->simulations = new velorinLineEdit(QString(), nullptr);
    d->simulationsPreStep = new velorinLineEdit(QString(), nullptr);
    velorinGroupBox *monteCarloBox = groupBox(QStringLiteral("Monte-Carlo parameters"), "PDFTabMonteCarloParameters.html");
    addRow(monteCarloBox, QStringLiteral("Number of simulations"), d->simulations);
    addRow(monteCarloBox, QStringLiteral("Number of simulations pre-step"), d->simulationsPreStep);
    // The least count handed over here is the limit that checkData() tests again. That second test
    // is needed because the setters write their number unchecked, so setNumberOfBins(0) puts "0"
    // in the field.
    for (QLineEdit *count : {d->bins, d->simulations, d->simulationsPreStep})
        setLeastCount(count, 1);

    d->resetGraphs = new velorinCheckBoxGroup({QStringLiteral("Yes"), QStringLiteral("No")}, 0, nullptr);
    auto *run = new velorinPushButton(QStringLiteral("Run"), nullptr);
    run->setObjectName(QStringLiteral("run"));
    velorinGroupBox *simulationBox = groupBox(QStringLiteral("Simulation"), "PDFTabSimulation.html");
    addRow(simulationBox, QStringLiteral("Reset graphs before"), d->resetGraphs);
    addRow(simulationBox, QStringLiteral("Simulate"), run);

    auto *addData = new velorinPushButton(QStringLiteral("Open"), nullptr);
    auto *exportData = new velorinPushButton(QStringLiteral("Save"), nullptr);
    auto *exportImage = new velorinPushButton(QStringLiteral("Save"), nullptr);
    velorinGroupBox *graphsBox = groupBox(QStringLiteral("Graphs"), QString());
    addRow(graphsBox, QStringLiteral("Add data"), addData);
    addRow(graphsBox, QStringLiteral("Export data"), exportData);
    addRow(graphsBox, QStringLiteral("Export as image"), exportImage);

    // Sizing and joining both work from this list, so a new box must be entered here to become
    // part of the form.
    const QList<velorinGroupBox *> boxes = {referencePeriodBox, parametersBox, monteCarloBox, simulationBox,
                                            graphsBox};
    velorinGroupBox::resizeGroupBoxes(boxes, 0, 100);
    auto *form = new QFrame(nullptr);
    auto *formLayout = new velorinColumnLayout(form);
    velorinGroupBox::joinGroupBoxes(boxes, formLayout);
    d->scrollArea = new velorinScrollArea(nullptr);
    d->scrollArea->setWidget(form);
    d->scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    d->view = new velorinPDFView(nullptr);
    auto *splitter = new velorinFormSplitter(d->scrollArea, d->view);

    // Adding the parentless splitter to this layout makes the page its parent, so Qt deletes it
    // together with the page.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(splitter);

    connect(run, &QPushButton::clicked, this, &velorinPDFTab::onPDFRunClicked);
    // QOverload<> picks the slot without arguments. Both addGraphsData and exportGraphsData also
    // have a QString form, and the bare address would be ambiguous.
    connect(addData, &QPushButton::clicked, this, QOverload<>::of(&velorinPDFTab::addGraphsData));
    connect(exportData, &QPushButton::clicked, this, QOverload<>::of(&velorinPDFTab::exportGraphsData));
    connect(exportImage, &QPushButton::clicked, d->view, &velorinPDFView::exportGraphs);
    connect(d->view, &velorinPDFView::showAreaData, this, &velorinPDFTab::onShowAreaData);

    setResetGraphsBeforeSimulation(0);
}

velorinPDFTab::~velorinPDFTab()
{
    // The child widgets are still alive here and go later, in the base class destructor, so
    // nothing that runs during their deletion may read d.
    delete d;
}

void velorinPDFTab::setSpotTab(velorinSpotTab *spotTab)
{
    // Null is accepted and leaves the period as it stands. The connections copy nothing when they
    // are made: the fields change with the first signal that follows.
    d->spotTab = spotTab;
    if (!spotTab)
        return;
    connect(spotTab, &velorinSpotTab::onStartDateChanged, d->startDate, &QDateEdit::setDate);
    connect(spotTab, &velorinSpotTab::onStartHourChanged, d->startHour, &QTimeEdit::setTime);
    connect(spotTab, &velorinSpotTab::onEndDateChanged, d->endDate, &QDateEdit::setDate);
    connect(spotTab, &velorinSpotTab::onEndHourChanged, d->endHour, &QTimeEdit::setTime);
    connect(spotTab, &velorinSpotTab::onUnitOfTimeChanged, d->unitOfTime, &QLabel::setText);
}

void velorinPDFTab::setPortfolioTab(velorinPortfolioTab *portfolioTab)
{
    d->portfolioTab = portfolioTab;
}

void velorinPDFTab::setComposerTab(velorinComposerTab *composerTab)
{
    // With no composer tab set, onPDFRunClicked() asks nobody for admission and a run depends on
    // checkData() alone.
    d->composerTab = composerTab;
}

velorinPDFView *velorinPDFTab::pdfView() const
{
    return d->view;
}

int velorinPDFTab::numberOfBins() const
{
    return integer<int>(d->bins);
}

void velorinPDFTab::setNumberOfBins(const int &count)
{
    d->bins->setText(QString::number(count));
}

int velorinPDFTab::numberOfMonteCarloSimulations() const
{
    return integer<int>(d->simulations);
}

void velorinPDFTab::setNumberOfMonteCarloSimulations(const int &count)
{
    d->simulations->setText(QString::number(count));
}

int velorinPDFTab::numberOfMonteCarloSimulationsPreStep() const
{
    return integer<int>(d->simulationsPreStep);
}

void velorinPDFTab::setNumberOfMonteCarloSimulationsPreStep(const int &count)
{
    d->simulationsPreStep->setText(QString::number(count));
}

int velorinPDFTab::resetGraphsBeforeSimulation() const
{
    return d->resetGraphs->checkedId();
}

void velorinPDFTab::setResetGraphsBeforeSimulation(const int &id)
{
    d->resetGraphs->setCheckedId(id);
}

bool velorinPDFTab::exportGraphsData(const QString &path)
{
    return velorinTabGraphsData::save(d->composerTab, path, velorinComposerTab::PDFGraphsDataComposition);
}

// Tests this page's own fields first, then those of the other tabs it depends on. It changes no
// field, so it can be called again at will.
bool velorinPDFTab::checkData()
{
    // The text is judged before its number is used: the getter gives 0 for text that is no count,
    // which could not be told from a typed 0.
    if (!acceptCounts<int>({d->simulations}))
        return false;
    if (numberOfMonteCarloSimulations() <= 0)
        return critical(QStringLiteral("Number of Monte-Carlo simulations must be greater than 0"));
    if (!acceptCounts<int>({d->simulationsPreStep}))
        return false;
    if (numberOfMonteCarloSimulationsPreStep() <= 0)
        return critical(QStringLiteral("Number of Monte-Carlo simulations pre-step must be greater than 0"));
    // A run draws the pre-step's paths at least.
    if (numberOfMonteCarloSimulations() < numberOfMonteCarloSimulationsPreStep())
        return critical(QStringLiteral("%1 holds %2, fewer than the %3 paths of %4, which every run draws: choose "
                                       "%3 simulations or more, or a smaller pre-step.")
                            .arg(fieldName(d->simulations))
                            .arg(numberOfMonteCarloSimulations())
                            .arg(numberOfMonteCarloSimulationsPreStep())
                            .arg(fieldName(d->simulationsPreStep)));
    // Equal counts pass the comparison above: 1000 simulations with a pre-step of 1000 are
    // accepted, 500 with 1000 are refused.
    if (!acceptCounts<int>({d->bins}))
        return false;
    if (numberOfBins() <= 0)
        return critical(QStringLiteral("Number of bins must be greater than 0"));
    // The distributions are drawn for the portfolio and the spot model of the other tabs.
    if (d->portfolioTab && !d->portfolioTab->checkNumbers())
        return false;
    // Without a spot tab the result is true; with one, its own check gives the final answer.
    return !d->spotTab || d->spotTab->checkSpotParameters();
}

void velorinPDFTab::clean()
{
    d->view->clear();
}

void velorinPDFTab::onPDFRunClicked()
{
    // Admission is asked for only once the data has passed. Both come before the view is touched,
    // so a refused run leaves the graphs on screen as they were.
    if (!checkData() || (d->composerTab && !d->composerTab->admitTabRun(velorinComposerTab::PDFComposition)))
        return;
    // Clearing must come before the signal, or it could wipe graphs that the receivers of
    // pdfClicked() have just added.
    if (resetGraphsBeforeSimulation() == 0)
        d->view->clear();
    emit pdfClicked();
}

void velorinPDFTab::onShowAreaData(bool hide)
{
    // The flag tells whether to hide, so it is inverted for setVisible(): true takes the form
    // away, false brings it back.
    d->scrollArea->setVisible(!hide);
}

void velorinPDFTab::addGraphsData()
{
    // The slot is named by a string, so renaming addGraphsData(QString) or changing its parameter
    // still compiles and only goes wrong at run time.
    velorinTabGraphsData::openFileName(this, velorinComposerTab::PDFGraphsDataComposition,
                                       SLOT(addGraphsData(QString)));
}

void velorinPDFTab::exportGraphsData()
{
    const QString path =
        velorinTabGraphsData::saveFileName(this, d->view, velorinComposerTab::PDFGraphsDataComposition);
    // An empty path ends the export with nothing written. The result of the overload called below
    // is dropped, so this slot reports no outcome itself.
    if (!path.isEmpty())
        exportGraphsData(path);
}

void velorinPDFTab::addGraphsData(const QString &path)
{
    velorinTabGraphsData::add(d->composerTab, path, velorinComposerTab::PDFGraphsDataComposition);
}
