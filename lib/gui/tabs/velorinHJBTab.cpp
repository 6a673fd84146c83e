/*
 * Builds the form that sets up an HJB run beside the view that shows its graphs, and starts three
 * computations from it: the run, the indifference prices and the isolines. The widgets themselves
 * hold the settings: setters write text or indexes, getters parse them again at each call. The
 * period is mirrored from the spot tab, which has to be attached, like the portfolio tab, before
 * the number of time steps can be found. Each Run button goes through checks, then questions to
 * the user, then the composer tab's admission, and only then emits the signal that stands for the
 * computation.
 */
#include "velorinHJBTab.h"

#include "velorinCheckBoxGroup.h"
#include "velorinColumnLayout.h"
#include "velorinComboBox.h"
#include "velorinComposerTab.h"
#include "velorinComposerTabHJBTimeSteps.h"
#include "velorinDateEdit.h"
#include "velorinFormSplitter.h"
#include "velorinGroupBox.h"
#include "velorinHJBView.h"
#include "velorinLineEdit.h"
#include "velorinPortfolioTab.h"
#include "velorinPathButton.h"
#include "velorinPushButton.h"
#include "velorinRunFiles.h"
#include "velorinRunTarget.h"
#include "velorinScrollArea.h"
#include "velorinShownPath.h"
#include "velorinSpotTab.h"
#include "velorinTabGraphsData.h"

#include <jnxFile.h>
#include <velorinHJBTimeSteps.h>
#include <velorinPlot3DView.h>
#include <velorinValueFunctionFile.h>
#include <velorinWallClock.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

#include <sys/stat.h>
#include <unistd.h>

#include "velorinTabForm.h"

using namespace velorinTabForm;

namespace {

// One axis of the grid: minimum below maximum, two values at least.
bool checkInterval(const QString &interval, double minimum, double maximum, int values)
{
    // Written as a negated comparison so that a NaN bound is refused too; equal bounds are refused
    // as well, since they span no interval.
    if (!(minimum < maximum))
        return critical(QStringLiteral("%1: minimum value must be less than maximum value").arg(interval));
    if (values < 2)
        return critical(QStringLiteral("%1: number of values must be at least 2").arg(interval));
    return true;
}

// A CFL number within (0, 1], or any with the implicit scheme (theta 0),
// which takes none: otherwise a message naming the field and false.
bool acceptCFL(QLineEdit *field, double theta)
{
    // This comes before the field is read, so with theta 0 the CFL number's range is not looked
    // at: 5 passes with theta 0 and is refused with theta 0.5.
    if (theta == 0.0)
        return true;
    const double value = number(field);
    if (value > 0.0 && value <= 1.0)
        return true;
    return critical(QStringLiteral("%1 must be greater than 0 and at most 1.").arg(fieldName(field)));
}

// The number of time steps as the form shows it; empty when there is none.
QString stepsText(double steps)
{
    // Infinity stands for a count beyond what a run can take. The call on mostSteps is finite, so
    // it goes no deeper than one level.
    if (std::isinf(steps))
        return QStringLiteral("more than %1").arg(stepsText(double(velorinHJBTimeSteps::mostSteps)));
    // Infinity has been dealt with above, so this catches NaN, the value of runTimeSteps() when
    // there is no count.
    if (!std::isfinite(steps))
        return QString();
    // The 'f' format with no decimals rounds to a whole number and avoids an exponent: 1234567.0
    // reads 1234567, not 1.23457e+06.
    return QString::number(steps, 'f', 0);
}

// Hours from the epoch to a wall-clock date and time, taken through unsigned 32-bit seconds. A
// moment before 1970 wraps round to a huge value, -1 second becoming 4294967295; checkData()
// refuses a period that starts before the epoch or ends past that range.
double hoursSinceEpoch(const QDate &date, const QTime &time)
{
    return double(quint32(velorinWallClock::dateTime(date, time).toSecsSinceEpoch())) / 3600.0;
}

// Whether anything, a link too, lies at path now: the run's write follows
// no link there.
bool liesThere(const QString &path)
{
    // lstat() looks at the link itself, so a link whose target is missing still counts as
    // something that lies there. A failed call, for a missing folder too, counts as nothing.
    struct stat status;
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

// What lies where the file chosen lay when another program put it there
// since: a link of the user's, another file; None otherwise.
enum class PutInPlace { None, OwnLink, File };
PutInPlace putInPlace(const velorinRunTarget &file)
{
    // Three cases need no special question: the file did not exist when it was resolved, nothing
    // lies there now, or what lies there is unchanged. The caller's ordinary checks then decide.
    struct stat status;
    if (!file.exists() || ::lstat(QFile::encodeName(file.landing()).constData(), &status) != 0
        || file.changedSince().isEmpty())
        return PutInPlace::None;
    // Because lstat() does not follow links, a link is never reported as a regular file. One owned
    // by another user therefore fails this test and the next, and gives None, as a folder or a
    // device does.
    if (S_ISLNK(status.st_mode) && status.st_uid == ::geteuid())
        return PutInPlace::OwnLink;
    return S_ISREG(status.st_mode) ? PutInPlace::File : PutInPlace::None;
}

// Whether the run may write what the name leads to now, a link of the
// user's or another file put in the place of the file chosen (taken into
// *file): the question names what was put there and what the run would
// write.
bool writableAsTheNameLeadsNow(velorinRunTarget *file, PutInPlace put)
{
    // Resolved afresh from the name, since the target held in *file describes what lay there
    // earlier. A name that now resolves to a refusal goes to acceptLinks() in place of the
    // question below.
    const velorinRunTarget now = velorinRunTarget::resolve(QString(), file->name());
    if (!now.refusal().isEmpty())
        return acceptLinks(QStringLiteral("value function file"), now);
    const QString name = velorinShownPath::quoted(file->name());
    // Three cases for the end of the sentence: nothing at the landing place is announced as a
    // creation, an earlier run's value function file needs no remark, and other content is named
    // as such before the user agrees to lose it.
    const QString what = !liesThere(now.landing())
                             ? QStringLiteral(", which does not exist: the run would create it")
                         : velorinValueFunctionFile::isValueFunctionFile(now.landing())
                             ? QString()
                             : QStringLiteral(", which is not a value function file written by a run");
    const QString question =
        put == PutInPlace::OwnLink
            ? QStringLiteral("The value function file %1 was replaced by a link since it was chosen: %2. The run "
                             "would write %3 through the link%4. Write through the link?")
                  .arg(name, now.shownLinks(), velorinShownPath::quoted(now.landing()), what)
            : QStringLiteral("The value function file %1 was replaced by another program since it was chosen: the "
                             "run would overwrite the file now under its name%2. Overwrite it?")
                  .arg(name, what);
    // On a no, *file keeps the old target. It is replaced after a yes only, so the run goes by the
    // same resolution the question described.
    if (!ask(question))
        return false;
    *file = now.withLinksAccepted();
    return true;
}

// Whether a run may replace the file with its value function: its links
// agreed to (taken into *file), then a missing one, one of a run, or
// another one (an empty one too: a file of the user's) the user agrees to
// replace. What lies there is looked at now, not when the file was chosen
// or opened: one that went since is created only when the user agrees,
// as is what another program put in its place.
bool replaceableValueFunctionFile(velorinRunTarget *file)
{
    // Looked at first, because a replacement found here makes the held target stale: the questions
    // further down would then be about a file that is no longer the one under the name.
    const PutInPlace put = putInPlace(*file);
    if (put != PutInPlace::None)
        return writableAsTheNameLeadsNow(file, put);
    if (!acceptLinks(QStringLiteral("value function file"), *file))
        return false;
    *file = file->withLinksAccepted();
    const QString name = velorinShownPath::quoted(file->landing());
    // A file that did not exist when it was chosen and still does not is created without a
    // question. One that existed then and has gone since is asked about, as the user may expect to
    // find it there.
    if (!liesThere(file->landing()))
        return !file->exists()
               || ask(QStringLiteral("The HJB page names the value function file %1, which does not exist: the run "
                                     "would create it. Create it?")
                          .arg(name));
    // The result of an earlier run is overwritten without a question; other content, even an empty
    // file, needs the user's yes.
    if (velorinValueFunctionFile::isValueFunctionFile(file->landing()))
        return true;
    return ask(QStringLiteral("The value function file %1 is not a value function file written by a run: the run "
                              "would overwrite it. Overwrite it?")
                   .arg(name));
}

} // namespace

// Holds the page's widgets and the few values they cannot hold themselves. The widgets are created
// without a parent and join the page through the group boxes and layouts, so the destructor does
// not delete them one by one, the grid box excepted.
class velorinHJBTabPrivate
{
public:
    // The maximum follows the default for any id but 0 ("Yes").
    void applyTimeStepRule(int id);
    // The exponential utility of every HJB run needs an elasticity above 0.
    bool checkElasticity() const { return !portfolioTab || portfolioTab->checkElasticity(); }
    // The number of time steps the run takes over the reference period, as
    // the run finds it; NaN when the form and the other tabs give no such number.
    double runTimeSteps(const velorinHJBTab &tab) const;

    // The three tabs belong to others and are attached after construction. Each pointer is null
    // until then, so code that uses one tests it first.
    velorinSpotTab *spotTab = nullptr;
    velorinPortfolioTab *portfolioTab = nullptr;
    velorinComposerTab *composerTab = nullptr;
    velorinHJBView *view = nullptr;
    velorinScrollArea *scrollArea = nullptr;
    velorinDateEdit *startDate = nullptr;
    QTimeEdit *startHour = nullptr;
    velorinDateEdit *endDate = nullptr;
    QTimeEdit *endHour = nullptr;
    QLabel *unitOfTime = nullptr;
    velorinComboBox *scheme = nullptr;
    velorinLineEdit *theta = nullptr;
    velorinLineEdit *cfl = nullptr;
    // Id 0 is "Yes" and id 1 is "No", here and in saveValueFunction; the checks below compare with
    // these numbers.
    velorinCheckBoxGroup *timeStepsImposed = nullptr;
    // The quotient of period and time step before truncation, kept up to date even while the user
    // imposes a number, so that going back to "No" finds the current value.
    double defaultNumberOfTimeSteps = 0.0;
    velorinLineEdit *maximumNumberOfTimeSteps = nullptr;
    QLabel *runTimeStepsLabel = nullptr;
    velorinLineEdit *tolerance = nullptr;
    velorinLineEdit *policyIterations = nullptr;
    velorinComboBox *linearSolver = nullptr;
    velorinComboBox *gridDimension = nullptr;
    // Built and filled, but left out of the form's list of boxes.
    velorinGroupBox *gridBox = nullptr;
    velorinGroupBox *emissionBox = nullptr;
    velorinLineEdit *emissionMin = nullptr;
    velorinLineEdit *emissionMax = nullptr;
    velorinLineEdit *emissionValues = nullptr;
    velorinGroupBox *spotBox = nullptr;
    velorinLineEdit *spotMin = nullptr;
    velorinLineEdit *spotMax = nullptr;
    velorinLineEdit *spotValues = nullptr;
    velorinLineEdit *viewRefreshTimeStep = nullptr;
    velorinCheckBoxGroup *saveValueFunction = nullptr;
    velorinPathButton *valueFunctionButton = nullptr;
    // Empty, or a clean absolute path under the name the user chose; the button may show another
    // path, the one its links lead to.
    QString valueFunctionPath;
    // The file as the Run question resolved it, while hjbClicked() is emitted.
    velorinRunTarget askedValueFunctionFile;
    velorinLineEdit *allowedSize = nullptr;
    velorinGroupBox *isolinesBox = nullptr;
    velorinComboBox *isolinesSurface = nullptr;
    velorinComboBox *isolinesXaxis = nullptr;
    velorinComboBox *isolinesYaxis = nullptr;
    velorinLineEdit *isolinesValues = nullptr;
};

// Switches the maximum between the user's number and the computed one. "Yes" unlocks the field and
// leaves its text; "No" overwrites that text, so a number typed before is lost, and locks the
// field.
void velorinHJBTabPrivate::applyTimeStepRule(int id)
{
    if (id == 0) {
        maximumNumberOfTimeSteps->setEnabled(true);
        return;
    }
    // The cast cuts the fraction off: 23 hours at a step of 0.7 give 32.86, shown as 32.
    maximumNumberOfTimeSteps->setText(QString::number(static_cast<long long>(defaultNumberOfTimeSteps)));
    maximumNumberOfTimeSteps->setEnabled(false);
}

double velorinHJBTabPrivate::runTimeSteps(const velorinHJBTab &tab) const
{
    // Until both tabs are attached there is nothing to count from. NaN then leaves the label empty
    // and passes the comparisons in checkData().
    if (!spotTab || !portfolioTab)
        return std::numeric_limits<double>::quiet_NaN();
    return velorinComposerTabHJBTimeSteps::count(*spotTab, *portfolioTab, tab);
}

// Works in a fixed order: widgets, their boxes, the layout, the connections, and last the default
// values. The defaults come after the connections because some setters rely on the slots to bring
// dependent fields into line.
velorinHJBTab::velorinHJBTab(QWidget *parent) : QFrame(parent), d(new velorinHJBTabPrivate)
{
    // The mirrored period starts as the whole of last year, from 1 January 0:00 to 31 December
    // 23:00. setSpotTab() connects the spot tab's changes but copies no date, so these values
    // stand until such a change arrives.
    const int previousYear = QDate::currentDate().year() - 1;
    d->startDate = new velorinDateEdit(QDate(previousYear, 1, 1), nullptr);
    d->startHour = new QTimeEdit(QTime(0, 0));
    d->endDate = new velorinDateEdit(QDate(previousYear, 12, 31), nullptr);
    d->endHour = new QTimeEdit(QTime(23, 0));
    d->unitOfTime = new QLabel(QStringLiteral("Year"));
    // The period is edited on the spot tab; here it is shown only, hence disabled. The casts give
    // the list a single element type, as the widgets are of two classes.
    for (QWidget *mirrored : {static_cast<QWidget *>(d->startDate), static_cast<QWidget *>(d->startHour),
                              static_cast<QWidget *>(d->endDate), static_cast<QWidget *>(d->endHour)})
        mirrored->setEnabled(false);
    velorinGroupBox *referencePeriodBox = groupBox(QStringLiteral("Reference period for the simulation"), QString());
    addRow(referencePeriodBox, QStringLiteral("Start date"), d->startDate);
    addRow(referencePeriodBox, QStringLiteral("Start hour"), d->startHour);
    addRow(referencePeriodBox, QStringLiteral("End date"), d->endDate);
    addRow(referencePeriodBox, QStringLiteral("End hour"), d->endHour);
    addRow(referencePeriodBox, QStringLiteral("Unit of time"), d->unitOfTime);

    d->scheme = new velorinComboBox({QStringLiteral("Implicit"), QStringLiteral("Explicit")}, nullptr);
    d->theta = new velorinLineEdit(QString(), nullptr);
    d->cfl = new velorinLineEdit(QString(), nullptr);
    d->timeStepsImposed = new velorinCheckBoxGroup({QStringLiteral("Yes"), QStringLiteral("No")}, 0, nullptr);
    d->maximumNumberOfTimeSteps = new velorinLineEdit(QString(), nullptr);
    d->tolerance = new velorinLineEdit(QString(), nullptr);
    d->policyIterations = new velorinLineEdit(QString(), nullptr);
    // The position in this list is the solver's number, used by linearSolver() and by the test for
    // CG (index 2) before a run, so a new entry in the middle would shift the later ones.
    d->linearSolver = new velorinComboBox({QStringLiteral("BGSTAB"), QStringLiteral("GMRES"), QStringLiteral("CG"),
                                           QStringLiteral("Jacobi"), QStringLiteral("Gauss-Seidel")},
                                          nullptr);
    velorinGroupBox *parametersBox = groupBox(QStringLiteral("Parameters"), "HJBTabParameters.html");
    addRow(parametersBox, QStringLiteral("Scheme"), d->scheme);
    addRow(parametersBox, QStringLiteral("Theta"), d->theta);
    addRow(parametersBox, QStringLiteral("CFL number"), d->cfl);
    addRow(parametersBox, QStringLiteral("Number of time steps imposed"), d->timeStepsImposed);
    addRow(parametersBox, QStringLiteral("Maximum number of time steps"), d->maximumNumberOfTimeSteps);
    d->runTimeStepsLabel = new QLabel;
    addRow(parametersBox, QStringLiteral("Time steps of the run"), d->runTimeStepsLabel);
    addRow(parametersBox, QStringLiteral("Tolerance"), d->tolerance);
    addRow(parametersBox, QStringLiteral("Number of policy iterations"), d->policyIterations);
    addRow(parametersBox, QStringLiteral("Linear solver"), d->linearSolver);

    d->gridDimension = new velorinComboBox({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}, nullptr);
    d->gridBox = groupBox(QStringLiteral("Grid"), "HJBTabGrid.html");
    addRow(d->gridBox, QStringLiteral("Dimension"), d->gridDimension);

    d->emissionMin = new velorinLineEdit(QString(), nullptr);
    d->emissionMax = new velorinLineEdit(QString(), nullptr);
    d->emissionValues = new velorinLineEdit(QString(), nullptr);
    d->emissionBox = groupBox(QStringLiteral("Emission interval"), "HJBTabEmissionInterval.html");
    addRow(d->emissionBox, QStringLiteral("Minimum value"), d->emissionMin);
    addRow(d->emissionBox, QStringLiteral("Maximum value"), d->emissionMax);
    addRow(d->emissionBox, QStringLiteral("Number of values"), d->emissionValues);
    d->spotMin = new velorinLineEdit(QString(), nullptr);
    d->spotMax = new velorinLineEdit(QString(), nullptr);
    d->spotValues = new velorinLineEdit(QString(), nullptr);
    d->spotBox = groupBox(QStringLiteral("Spot price interval"), "HJBTabSpotPriceInterval.html");
    addRow(d->spotBox, QStringLiteral("Minimum value"), d->spotMin);
    addRow(d->spotBox, QStringLiteral("Maximum value"), d->spotMax);
    addRow(d->spotBox, QStringLiteral("Number of values"), d->spotValues);
    // The least counts repeat the limits checkData() enforces: 1 for the time steps and the policy
    // iterations, 2 for each axis of the grid.
    setLeastCount(d->maximumNumberOfTimeSteps, 1);
    setLeastCount(d->policyIterations, 1);
    // An axis of the grid has two values at least.
    setLeastCount(d->emissionValues, 2);
    setLeastCount(d->spotValues, 2);

    d->viewRefreshTimeStep = new velorinLineEdit(QString(), nullptr);
    d->saveValueFunction = new velorinCheckBoxGroup({QStringLiteral("Yes"), QStringLiteral("No")}, 0, nullptr);
    d->valueFunctionButton = new velorinPathButton(QStringLiteral("File name"), nullptr);
    // Locked until "Yes" is chosen for saving; onWriteValueFunctionHJBFileClicked() keeps the two
    // in step.
    d->valueFunctionButton->setEnabled(false);
    auto *hjbRun = new velorinPushButton(QStringLiteral("Run"), nullptr);
    hjbRun->setObjectName(QStringLiteral("run"));
    velorinGroupBox *solverBox = groupBox(QStringLiteral("Solver"), "HJBTabSolver.html");
    addRow(solverBox, QStringLiteral("View refresh time step"), d->viewRefreshTimeStep);
    addRow(solverBox, QStringLiteral("Save value function"), d->saveValueFunction);
    addRow(solverBox, QStringLiteral("Value function file name"), d->valueFunctionButton);
    addRow(solverBox, QStringLiteral("Simulate"), hjbRun);

    d->allowedSize = new velorinLineEdit(QString(), nullptr);
    auto *apply = new velorinPushButton(QStringLiteral("Apply"), nullptr);
    apply->setObjectName(QStringLiteral("run"));
    velorinGroupBox *indifferenceBox = groupBox(QStringLiteral("Indifference price"), "HJBTabIndifferencePrice.html");
    addRow(indifferenceBox, QStringLiteral("Allowed size"), d->allowedSize);
    addRow(indifferenceBox, QStringLiteral("Update"), apply);

    // Both axis boxes offer the same three entries in the same order, so index 0, 1 or 2 names the
    // X, Y or Z axis of the surface whichever box it comes from.
    const QStringList axes = {QStringLiteral("X-axis of surface plot"), QStringLiteral("Y-axis of surface plot"),
                              QStringLiteral("Z-axis of surface plot")};
    d->isolinesSurface =
        new velorinComboBox({QStringLiteral("Value function"), QStringLiteral("Indifference price")}, nullptr);
    d->isolinesXaxis = new velorinComboBox(axes, nullptr);
    d->isolinesYaxis = new velorinComboBox(axes, nullptr);
    d->isolinesValues = new velorinLineEdit(QString(), nullptr);
    auto *isolinesRun = new velorinPushButton(QStringLiteral("Run"), nullptr);
    isolinesRun->setObjectName(QStringLiteral("run"));
    d->isolinesBox = groupBox(QStringLiteral("Isolines"), "HJBTabIsolines.html");
    addRow(d->isolinesBox, QStringLiteral("Surface plot"), d->isolinesSurface);
    addRow(d->isolinesBox, QStringLiteral("X-axis"), d->isolinesXaxis);
    addRow(d->isolinesBox, QStringLiteral("Y-axis"), d->isolinesYaxis);
    addRow(d->isolinesBox, QStringLiteral("Values"), d->isolinesValues);
    addRow(d->isolinesBox, QStringLiteral("Simulate"), isolinesRun);

    auto *addData = new velorinPushButton(QStringLiteral("Open"), nullptr);
    auto *exportData = new velorinPushButton(QStringLiteral("Save"), nullptr);
    auto *exportImage = new velorinPushButton(QStringLiteral("Save"), nullptr);
    velorinGroupBox *graphsBox = groupBox(QStringLiteral("Graphs"), QString());
    addRow(graphsBox, QStringLiteral("Add data"), addData);
    addRow(graphsBox, QStringLiteral("Export data"), exportData);
    addRow(graphsBox, QStringLiteral("Export as image"), exportImage);

    // The boxes in the order they take down the form. The grid box is not among them: no layout
    // adopts it, so its dimension stays out of sight and the destructor has to delete it.
    const QList<velorinGroupBox *> boxes = {referencePeriodBox, parametersBox,   d->emissionBox, d->spotBox,
                                            solverBox,          indifferenceBox, d->isolinesBox, graphsBox};
    velorinGroupBox::resizeGroupBoxes(boxes, 0, 100);
    auto *form = new QFrame(nullptr);
    auto *formLayout = new velorinColumnLayout(form);
    velorinGroupBox::joinGroupBoxes(boxes, formLayout);
    d->scrollArea = new velorinScrollArea(nullptr);
    d->scrollArea->setWidget(form);
    d->scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    d->view = new velorinHJBView(nullptr);
    auto *splitter = new velorinFormSplitter(d->scrollArea, d->view);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(splitter);

    // Connected before the defaults are set below, so that changes of index made by the setters
    // pass through the same slots as the user's choices.
    connect(d->scheme, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &velorinHJBTab::onSchemeChanged);
    connect(d->timeStepsImposed, &velorinCheckBoxGroup::checkBoxClicked, this,
            &velorinHJBTab::onNumberOfTimeStepsImposedClicked);
    connect(d->gridDimension, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &velorinHJBTab::onGridDimensionChanged);
    connect(d->saveValueFunction, &velorinCheckBoxGroup::checkBoxClicked, this,
            &velorinHJBTab::onWriteValueFunctionHJBFileClicked);
    connect(d->valueFunctionButton, &QPushButton::clicked, this, &velorinHJBTab::onValueFunctionHJBFile);
    connect(hjbRun, &QPushButton::clicked, this, &velorinHJBTab::onHJBRunClicked);
    connect(apply, &QPushButton::clicked, this, &velorinHJBTab::onHJBIndifferencePriceRunClicked);
    connect(isolinesRun, &QPushButton::clicked, this, &velorinHJBTab::onHJBIsolinesRunClicked);
    connect(addData, &QPushButton::clicked, this, QOverload<>::of(&velorinHJBTab::addGraphsData));
    connect(exportData, &QPushButton::clicked, this, QOverload<>::of(&velorinHJBTab::exportGraphsData));
    connect(exportImage, &QPushButton::clicked, d->view, &velorinHJBView::exportGraphs);
    connect(d->view, &velorinHJBView::showAreaData, this, &velorinHJBTab::onShowAreaData);
    // These fields enter the number of time steps, so the label follows each edit as it is typed.
    // Changes made on the other tabs come in through setSpotTab(), setPortfolioTab() and
    // showEvent().
    for (QLineEdit *field : {static_cast<QLineEdit *>(d->theta), static_cast<QLineEdit *>(d->cfl),
                             static_cast<QLineEdit *>(d->emissionMin), static_cast<QLineEdit *>(d->emissionMax),
                             static_cast<QLineEdit *>(d->emissionValues), static_cast<QLineEdit *>(d->spotMin),
                             static_cast<QLineEdit *>(d->spotMax), static_cast<QLineEdit *>(d->spotValues)})
        connect(field, &QLineEdit::textChanged, this, &velorinHJBTab::updateRunTimeSteps);

    // Called by hand because a combo box already at index 0 reports no change when set to 0. It
    // writes theta 0 and locks the field, as the implicit scheme requires.
    onSchemeChanged(0);
    setCFL(0.7);
    setTolerance(1e-5);
    setNumberOfPolicyIterations(15);
    setLinearSolver(0);
    // Index 1 is the entry "2": the grid has two axes, emission and spot price.
    setGridDimension(1);
    // "No": a new page saves no value function, so the first run needs no file name.
    setWriteValueFunctionHJBFile(1);
    setIsolinesGraph(QStringLiteral("Indifference price"));
    // Index 2 is "Z-axis of surface plot"; the X-axis box is not set here and keeps its own
    // starting entry.
    setIsolinesYaxis(2);
    setViewRefreshTimeStep(10);
    setAllowedSize(1.0);
}

velorinHJBTab::~velorinHJBTab()
{
    // Deleting the box takes its child widgets with it. The boxes laid out in the form are
    // children of the page and go with it, so deleting them here as well would be wrong.
    delete d->gridBox;
    delete d;
}

// Ties the page to the spot tab, the source of the period, the unit of time and the time step. It
// is meant to be called once for a tab, as a second call would connect the same signals again.
void velorinHJBTab::setSpotTab(velorinSpotTab *spotTab)
{
    d->spotTab = spotTab;
    if (!spotTab)
        return;
    // Connected before the recomputations below on the same signals. Qt calls directly connected
    // slots in the order of connection, so the mirrored fields already hold the new date or hour
    // when the default is worked out from them; with the order reversed, the maximum would lag one
    // change behind.
    connect(spotTab, &velorinSpotTab::onStartDateChanged, d->startDate, &QDateEdit::setDate);
    connect(spotTab, &velorinSpotTab::onStartHourChanged, d->startHour, &QTimeEdit::setTime);
    connect(spotTab, &velorinSpotTab::onEndDateChanged, d->endDate, &QDateEdit::setDate);
    connect(spotTab, &velorinSpotTab::onEndHourChanged, d->endHour, &QTimeEdit::setTime);
    connect(spotTab, &velorinSpotTab::onUnitOfTimeChanged, d->unitOfTime, &QLabel::setText);
    connect(spotTab, &velorinSpotTab::onStartDateChanged, this, &velorinHJBTab::updateDefaultMaximumNumberOfTimeSteps);
    connect(spotTab, &velorinSpotTab::onStartHourChanged, this, &velorinHJBTab::updateDefaultMaximumNumberOfTimeSteps);
    connect(spotTab, &velorinSpotTab::onEndDateChanged, this, &velorinHJBTab::updateDefaultMaximumNumberOfTimeSteps);
    connect(spotTab, &velorinSpotTab::onEndHourChanged, this, &velorinHJBTab::updateDefaultMaximumNumberOfTimeSteps);
    connect(spotTab, &velorinSpotTab::onSimulationTimeStepChanged, this,
            &velorinHJBTab::updateDefaultMaximumNumberOfTimeSteps);
    // The default has to be computed before "No" is chosen on the next line, because that choice
    // writes it into the maximum field.
    updateDefaultMaximumNumberOfTimeSteps();
    setNumberOfTimeStepsImposed(1);
}

// The count of time steps needs both the spot and the portfolio tab, so whichever is attached
// second brings the label its first number.
void velorinHJBTab::setPortfolioTab(velorinPortfolioTab *portfolioTab)
{
    d->portfolioTab = portfolioTab;
    updateRunTimeSteps();
}

void velorinHJBTab::setComposerTab(velorinComposerTab *composerTab)
{
    d->composerTab = composerTab;
}

velorinHJBView *velorinHJBTab::hjbView() const
{
    return d->view;
}

// Parameters.

double velorinHJBTab::cfl() const
{
    return number(d->cfl);
}

void velorinHJBTab::setCFL(const double &value)
{
    setNumber(d->cfl, value);
}

// The run checks go by this value rather than by the scheme box: 0 means implicit.
double velorinHJBTab::theta() const
{
    return number(d->theta);
}

// Keeps the field and the scheme box in agreement, for a stored value as for a choice of scheme.
// Setting 0.5 moves the box to "Explicit" and leaves the field open for editing; setting 0 moves
// it to "Implicit" and locks the field.
void velorinHJBTab::setTheta(const double &value)
{
    setNumber(d->theta, value);
    const bool implicit = value == 0.0;
    // A change of index calls onSchemeChanged(), which for index 0 calls this method again. That
    // inner call finds the index already at 0, no signal follows, and the recursion ends there.
    d->scheme->setCurrentIndex(implicit ? 0 : 1);
    d->theta->setEnabled(!implicit);
}

int velorinHJBTab::numberOfTimeStepsImposed() const
{
    return d->timeStepsImposed->checkedId();
}

// Applies the rule itself, as a click does through its slot, so the maximum field is right
// whichever way the choice was made.
void velorinHJBTab::setNumberOfTimeStepsImposed(const int &id)
{
    d->timeStepsImposed->setCheckedId(id);
    d->applyTimeStepRule(id);
}

long long velorinHJBTab::maximumNumberOfTimeSteps() const
{
    return integer<long long>(d->maximumNumberOfTimeSteps);
}

// Writes the text even while the field is locked, but with "No" chosen the next change of the
// period or time step replaces it by the computed default. The number lasts while "Yes" is chosen.
void velorinHJBTab::setMaximumNumberOfTimeSteps(const long long &steps)
{
    d->maximumNumberOfTimeSteps->setText(QString::number(steps));
}

double velorinHJBTab::tolerance() const
{
    return number(d->tolerance);
}

void velorinHJBTab::setTolerance(const double &value)
{
    setNumber(d->tolerance, value);
}

int velorinHJBTab::numberOfPolicyIterations() const
{
    return integer<int>(d->policyIterations);
}

void velorinHJBTab::setNumberOfPolicyIterations(const int &count)
{
    d->policyIterations->setText(QString::number(count));
}

int velorinHJBTab::linearSolver() const
{
    return d->linearSolver->currentIndex();
}

void velorinHJBTab::setLinearSolver(const int &index)
{
    d->linearSolver->setCurrentIndex(index);
}

// Gives the index of the entry and not the dimension itself: 1 stands for "2".
int velorinHJBTab::gridDimension() const
{
    return d->gridDimension->currentIndex();
}

// An index other than 1 does not last: the change reaches onGridDimensionChanged(), which puts 1
// back.
void velorinHJBTab::setGridDimension(const int &index)
{
    d->gridDimension->setCurrentIndex(index);
}

double velorinHJBTab::emissionMinValue() const
{
    return number(d->emissionMin);
}

void velorinHJBTab::setEmissionMinValue(const double &value)
{
    setNumber(d->emissionMin, value);
}

double velorinHJBTab::emissionMaxValue() const
{
    return number(d->emissionMax);
}

void velorinHJBTab::setEmissionMaxValue(const double &value)
{
    setNumber(d->emissionMax, value);
}

int velorinHJBTab::emissionNumberOfValues() const
{
    return integer<int>(d->emissionValues);
}

void velorinHJBTab::setEmissionNumberOfValues(const int &count)
{
    d->emissionValues->setText(QString::number(count));
}

double velorinHJBTab::spotMinValue() const
{
    return number(d->spotMin);
}

void velorinHJBTab::setSpotMinValue(const double &value)
{
    setNumber(d->spotMin, value);
}

double velorinHJBTab::spotMaxValue() const
{
    return number(d->spotMax);
}

void velorinHJBTab::setSpotMaxValue(const double &value)
{
    setNumber(d->spotMax, value);
}

int velorinHJBTab::spotNumberOfValues() const
{
    return integer<int>(d->spotValues);
}

void velorinHJBTab::setSpotNumberOfValues(const int &count)
{
    d->spotValues->setText(QString::number(count));
}

int velorinHJBTab::viewRefreshTimeStep() const
{
    return integer<int>(d->viewRefreshTimeStep);
}

void velorinHJBTab::setViewRefreshTimeStep(const int &steps)
{
    d->viewRefreshTimeStep->setText(QString::number(steps));
}

int velorinHJBTab::writeValueFunctionHJBFile() const
{
    return d->saveValueFunction->checkedId();
}

// Calls the click's slot directly so that the file button is unlocked or locked with the new
// choice.
void velorinHJBTab::setWriteValueFunctionHJBFile(const int &id)
{
    d->saveValueFunction->setCheckedId(id);
    onWriteValueFunctionHJBFileClicked(id);
}

QString velorinHJBTab::valueFunctionHJBFileName() const
{
    return d->valueFunctionPath;
}

// During a run started here, gives the target the user has just agreed to, links and replacements
// included. At other times it gives the one held since the file was chosen or opened.
velorinRunTarget velorinHJBTab::valueFunctionHJBTarget() const
{
    return d->askedValueFunctionFile.isNull() ? velorinRunTarget::held(QString(), d->valueFunctionPath)
                                              : d->askedValueFunctionFile;
}

// Takes a path from the dialog or from a caller and makes it absolute and clean: "out/../v.txt"
// with /work as the current folder becomes "/work/v.txt". What lies there at this moment is
// remembered, because the questions before a run compare it with what they find then. An empty
// path clears the name and remembers nothing.
void velorinHJBTab::setValueFunctionHJBFileName(const QString &path)
{
    // The whole path, as the run writes it; shown where the file lands.
    d->valueFunctionPath = path.isEmpty() ? path : QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // The file as it was chosen or opened: the run goes by it.
    if (!path.isEmpty())
        jnxWriteTarget::remember(velorinRunTarget::resolve(QString(), d->valueFunctionPath));
    // The button shows where the file would really land, while valueFunctionPath keeps the name as
    // chosen, so a link in between can still be noticed and asked about.
    d->valueFunctionButton->setPath(path.isEmpty() ? path : velorinRunFiles::landing(QString(), d->valueFunctionPath));
}

double velorinHJBTab::allowedSize() const
{
    return number(d->allowedSize);
}

void velorinHJBTab::setAllowedSize(const double &value)
{
    setNumber(d->allowedSize, value);
}

QString velorinHJBTab::isolinesGraph() const
{
    return d->isolinesSurface->currentText();
}

void velorinHJBTab::setIsolinesGraph(const QString &graph)
{
    // A text that matches no entry in full, case included, leaves the present choice alone, so an
    // unknown name cannot empty the box.
    const int index = d->isolinesSurface->findText(graph, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        d->isolinesSurface->setCurrentIndex(index);
}

int velorinHJBTab::isolinesXaxis() const
{
    return d->isolinesXaxis->currentIndex();
}

void velorinHJBTab::setIsolinesXaxis(const int &index)
{
    d->isolinesXaxis->setCurrentIndex(index);
}

int velorinHJBTab::isolinesYaxis() const
{
    return d->isolinesYaxis->currentIndex();
}

void velorinHJBTab::setIsolinesYaxis(const int &index)
{
    d->isolinesYaxis->setCurrentIndex(index);
}

// The raw text, numbers separated by blanks; it is checked when the isolines are started, not
// here.
QString velorinHJBTab::isolinesZvalues() const
{
    return d->isolinesValues->text();
}

void velorinHJBTab::setIsolinesZvalues(const QString &values)
{
    d->isolinesValues->setText(values);
}

bool velorinHJBTab::exportGraphsData(const QString &path)
{
    return velorinTabGraphsData::save(d->composerTab, path, velorinComposerTab::HJBGraphsDataComposition);
}

// Run checks.

bool velorinHJBTab::checkData()
{
    // The period first: an end before the start also makes the computed maximum negative.
    if (!acceptPeriod(d->startDate, d->startHour, d->endDate, d->endHour))
        return false;
    // The text of the fields is checked before their values: the range checks further down parse
    // the same fields again and rely on each of them holding a number. Real numbers, the 64-bit
    // count and the 32-bit counts go separately, as each kind has its own limits.
    if (!acceptNumbers({d->theta, d->cfl, d->tolerance, d->emissionMin, d->emissionMax, d->spotMin, d->spotMax,
                        d->allowedSize})
        || !acceptCounts<long long>({d->maximumNumberOfTimeSteps})
        || !acceptCounts<int>({d->policyIterations, d->emissionValues, d->spotValues, d->viewRefreshTimeStep}))
        return false;
    // The run takes the portfolio and the spot model of the other tabs.
    if (d->portfolioTab && !d->portfolioTab->checkNumbers())
        return false;
    // A missing tab is passed over rather than refused, here and for the portfolio above.
    if (!d->checkElasticity() || (d->spotTab && !d->spotTab->checkSpotParameters()))
        return false;
    // Times are held as unsigned 32-bit seconds since the epoch.
    const auto shown = [](qint64 seconds) {
        // Formats with the C locale, so that the dates in the two messages below read the same
        // whatever the user's language.
        return QLocale::c().toString(velorinWallClock::dateTime(seconds), QStringLiteral("d MMM yyyy hh:mm:ss"));
    };
    // The zero bound belongs to the start and the upper one to the end. With the order of the two
    // already checked above, both moments then lie within the 32-bit range, and hoursSinceEpoch()
    // does not wrap.
    const QDateTime start = velorinWallClock::dateTime(d->startDate->date(), d->startHour->time());
    if (start.toSecsSinceEpoch() < 0)
        return critical(QStringLiteral("%1 is before %2, the earliest start of a period the program can hold.")
                            .arg(fieldName(d->startDate), shown(0)));
    const QDateTime end = velorinWallClock::dateTime(d->endDate->date(), d->endHour->time());
    // 4294967295 seconds, which in UTC is 7 February 2106, 06:28:15.
    const qint64 latest = std::numeric_limits<quint32>::max();
    if (end.toSecsSinceEpoch() > latest)
        return critical(QStringLiteral("%1 is past %2, the latest end of a period the program can hold.")
                            .arg(fieldName(d->endDate), shown(latest)));
    if (!acceptCFL(d->cfl, theta()))
        return false;
    // The computed default can be refused here too: a period of 23 hours with a time step of 24
    // gives 0.96, which is cut to 0.
    if (maximumNumberOfTimeSteps() <= 0)
        return critical(QStringLiteral("%1 must be greater than 0.").arg(fieldName(d->maximumNumberOfTimeSteps)));
    if (numberOfPolicyIterations() < 1)
        return critical(QStringLiteral("%1 must be at least 1.").arg(fieldName(d->policyIterations)));
    if (!checkInterval(QStringLiteral("Emission interval"), emissionMinValue(), emissionMaxValue(),
                       emissionNumberOfValues())
        || !checkInterval(QStringLiteral("Spot price interval"), spotMinValue(), spotMaxValue(), spotNumberOfValues()))
        return false;
    if (!acceptPositive(d->allowedSize))
        return false;
    // One count serves both tests below. When it is NaN neither comparison holds, and the checks
    // go on without it.
    const double steps = d->runTimeSteps(*this);
    if (std::isinf(steps))
        return critical(QStringLiteral("The run would take more than %1 time steps over the reference period with "
                                       "this time step, theta, CFL number, grid and spot model, more than a run can "
                                       "take: lengthen the time step, shorten the period or change those.")
                            .arg(stepsText(double(velorinHJBTimeSteps::mostSteps))));
    // Compared with a number the user imposed only: with 100 imposed and 120 steps needed, the run
    // is refused and the message gives 120 as the least to impose. With "No" the field holds the
    // default and is not compared.
    if (numberOfTimeStepsImposed() == 0 && steps > double(maximumNumberOfTimeSteps()))
        return critical(QStringLiteral("%1 is %2, but the run takes %3 time steps over the reference period with "
                                       "this theta, CFL number, grid and spot model: impose at least %3, or change "
                                       "those.")
                            .arg(fieldName(d->maximumNumberOfTimeSteps), QString::number(maximumNumberOfTimeSteps()),
                                 stepsText(steps)));

    // Id 0 is "Yes". With another choice no file is written, so the name and the folder do not
    // matter and the checks end here.
    if (writeValueFunctionHJBFile() != 0)
        return true;
    if (d->valueFunctionPath.isEmpty())
        return critical(QStringLiteral("Value function file name must be specified."));
    // The run writes beside the file and puts its own in place at its end:
    // the folder must take a file, the file itself is not touched here.
    const QFileInfo info(d->valueFunctionPath);
    // A hidden name beside the file, such as /work/.v.txt.aB3dE9 for /work/v.txt, with the X's
    // filled in by Qt. The constructor creates nothing, so a path that is a folder is refused
    // before the trial; the file that open() makes is removed when probe goes out of scope.
    QTemporaryFile probe(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    if (info.isDir())
        return critical(QStringLiteral("Wrong value function file name: %1 is a folder")
                            .arg(QDir::toNativeSeparators(info.absoluteFilePath())));
    if (!probe.open())
        return critical(QStringLiteral("Wrong value function file name: the folder %1 takes no file")
                            .arg(QDir::toNativeSeparators(info.absolutePath())));
    return true;
}

bool velorinHJBTab::checkView()
{
    // The lookup gives null for an unknown name and the cast gives null for a view of another
    // class; both count as an empty surface. The value function's surface is tested even when the
    // isolines are wanted for the indifference price.
    auto *surface = qobject_cast<velorinPlot3DView *>(d->view->views().value(QStringLiteral("HJBValueFunctionSurface")));
    if (surface && surface->numberOfPointsX() != 0)
        return true;
    return critical(QStringLiteral("Surface plot is empty!"));
}

void velorinHJBTab::clean()
{
    d->view->clearAll();
}

// Leads from the button to the signal. Each step may stop the run, and the view is cleared only
// after the last of them, so a refusal or a cancel leaves the graphs of the previous run on show.
void velorinHJBTab::onHJBRunClicked()
{
    if (!checkData())
        return;
    // Index 2 is "CG" in the list of solvers. The user may insist on it, so this is a question and
    // not a refusal.
    if (linearSolver() == 2
        && !confirm(QStringLiteral("The linear solver \"CG\" is meant for symmetric systems; the HJB systems are not "
                                   "symmetric, so its solves may fail. Press OK to run with CG all the same, or "
                                   "Cancel to choose another solver.")))
        return;
    // The file as it was chosen or opened, for the question and the run it
    // starts.
    velorinRunTarget file = writeValueFunctionHJBFile() == 0
                                ? velorinRunTarget::held(QString(), d->valueFunctionPath)
                                : velorinRunTarget();
    // A null target means that nothing is to be saved, and skips the questions. Otherwise the call
    // may change file to the target the user agreed to, and that one is handed on below.
    if (!file.isNull() && !replaceableValueFunctionFile(&file))
        return;
    // The run, and the composer page's questions before it, go by it.
    d->askedValueFunctionFile = file;
    // Without a composer tab there is nobody to ask, and the run starts at once.
    if (!d->composerTab || d->composerTab->admitTabRun(velorinComposerTab::HJBComposition)) {
        d->view->clear();
        emit hjbClicked();
    }
    // Reset after the signal and after a refused admission alike. Slots called directly by the
    // emit above have read the agreed target by now; left in place, it would hide a file chosen
    // later from valueFunctionHJBTarget().
    d->askedValueFunctionFile = velorinRunTarget();
}

void velorinHJBTab::onHJBIndifferencePriceRunClicked()
{
    // Works on the surface already shown, so it checks just what it needs and not the whole form:
    // a surface, the allowed size and the CFL number. That the CFL field holds a number is settled
    // before acceptCFL() looks at its range.
    if (!checkView() || !acceptPositive(d->allowedSize) || !acceptNumbers({d->cfl}) || !acceptCFL(d->cfl, theta()))
        return;
    if (!d->checkElasticity()
        || (d->composerTab && !d->composerTab->admitTabRun(velorinComposerTab::HJBIndifferencePriceComposition)))
        return;
    // Unlike the full run, this one does not clear the view: the surface it starts from is there.
    emit hjbIndifferencePriceClicked();
}

void velorinHJBTab::onHJBIsolinesRunClicked()
{
    if (!checkView())
        return;
    // The message stands for a field without text; what the text holds is judged value by value
    // below.
    if (isolinesZvalues().isEmpty()) {
        critical(QStringLiteral("One value at least must be defined!"));
        return;
    }
    // Several blanks in a row count as one separator, so "10  20" gives two values.
    for (const QString &value : isolinesZvalues().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        bool ok = false;
        // The conversion has to stand on the left, because it sets ok for the test on the right.
        // Both are needed: "abc" and "1,5" fail to convert, while "inf" and "nan" convert but are
        // not finite.
        if (!std::isfinite(value.toDouble(&ok)) || !ok) {
            critical(QStringLiteral("%1 must hold numbers separated by blanks.").arg(fieldName(d->isolinesValues)));
            return;
        }
    }
    if (!d->checkElasticity()
        || (d->composerTab && !d->composerTab->admitTabRun(velorinComposerTab::HJBIsolinesComposition)))
        return;
    // Removes the old isolines alone and, like the full run, only once the run is admitted; the
    // surface they are drawn from stays.
    d->view->clearIsolines();
    emit hjbIsolinesClicked();
}

// Form rules.

void velorinHJBTab::onSchemeChanged(const int &index)
{
    // Choosing "Implicit" forces theta to 0 and locks it through setTheta(). The other scheme only
    // unlocks the field and leaves its text for the user to change.
    if (index == 0)
        setTheta(0.0);
    else
        d->theta->setEnabled(true);
}

void velorinHJBTab::onNumberOfTimeStepsImposedClicked(int id)
{
    d->applyTimeStepRule(id);
}

// Recomputes the default maximum from the mirrored period and the spot tab's time step. It runs on
// each change of these and once when the tab is attached.
void velorinHJBTab::updateDefaultMaximumNumberOfTimeSteps()
{
    if (!d->spotTab)
        return;
    const double start = hoursSinceEpoch(d->startDate->date(), d->startHour->time());
    const double end = hoursSinceEpoch(d->endDate->date(), d->endHour->time());
    // The length of the period in hours over the time step: 23 hours at a step of 0.5 give 46.
    d->defaultNumberOfTimeSteps = (end - start) / d->spotTab->simulationTimeStep();
    // Writes the new default into the field only while "No" is chosen; a number the user imposed
    // is left as it is.
    if (numberOfTimeStepsImposed() == 1)
        setNumberOfTimeStepsImposed(1);
    updateRunTimeSteps();
}

void velorinHJBTab::updateRunTimeSteps()
{
    // Without a count the text is empty, and the label goes blank instead of keeping an outdated
    // number.
    d->runTimeStepsLabel->setText(stepsText(d->runTimeSteps(*this)));
}

// Edits of the plants and the spot model are not connected to this page, so the count may be out
// of date while the page is hidden and is taken again each time it is shown.
void velorinHJBTab::showEvent(QShowEvent *event)
{
    // The spot model and the plants are set on the other tabs.
    updateRunTimeSteps();
    QFrame::showEvent(event);
}

// Puts the dimension back to index 1, the entry "2", whatever was chosen. Setting index 1 from
// index 2 calls this slot once more; that second call changes nothing, so no further signal
// follows.
void velorinHJBTab::onGridDimensionChanged(const int &index)
{
    Q_UNUSED(index)
    d->gridDimension->setCurrentIndex(1);
}

void velorinHJBTab::onWriteValueFunctionHJBFileClicked(int id)
{
    d->valueFunctionButton->setEnabled(id == 0);
}

void velorinHJBTab::onValueFunctionHJBFile()
{
    // Opens where the present file lies, or in the current folder when none has been chosen.
    const QString folder =
        d->valueFunctionPath.isEmpty() ? QDir::currentPath() : QFileInfo(d->valueFunctionPath).absolutePath();
    QFileDialog dialog(this, tr("Value function file name"), folder, QStringLiteral("TXT file (*.txt)"));
    dialog.setStyleSheet(QStringLiteral("background-color: none ; color: none; background: none;"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Keeps the dialog's own question before an existing name is accepted; the questions asked at
    // the start of a run come on top of it.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    dialog.setFileMode(QFileDialog::AnyFile);
    // A dismissed dialog leaves the former file and its remembered state untouched.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    QString path = dialog.selectedFiles().first();
    const QString filter = dialog.selectedNameFilter();
    // Only a name without a suffix gets one, so "v.dat" stays as typed.
    if (QFileInfo(path).suffix().isEmpty() && !filter.isEmpty()) {
        // Finds the first suffix of the filter, either in brackets, as in "TXT file (*.txt)", or
        // at the start of a bare "*.txt" with no bracket after it. Here it captures "txt", and
        // "/work/v" becomes "/work/v.txt".
        static const QRegularExpression suffix(QStringLiteral("(?:^\\*\\.(?!.*\\()|\\(\\*\\.)(\\w+)"));
        const QRegularExpressionMatch match = suffix.match(filter);
        if (match.hasMatch())
            path += QLatin1Char('.') + match.captured(1);
    }
    setValueFunctionHJBFileName(path);
}

void velorinHJBTab::onShowAreaData(bool hide)
{
    // The flag tells whether to hide the form, hence the negation: true leaves the whole width to
    // the view.
    d->scrollArea->setVisible(!hide);
}

void velorinHJBTab::addGraphsData()
{
    // The slot is passed as text, so the compiler does not check it: renaming addGraphsData() or
    // changing its QString parameter means changing this string too.
    velorinTabGraphsData::openFileName(this, velorinComposerTab::HJBGraphsDataComposition,
                                       SLOT(addGraphsData(QString)));
}

void velorinHJBTab::exportGraphsData()
{
    // An empty path means that there is nothing to save to; otherwise the overload taking a path
    // does the writing, and its result is not used here.
    const QString path =
        velorinTabGraphsData::saveFileName(this, d->view, velorinComposerTab::HJBGraphsDataComposition);
    if (!path.isEmpty())
        exportGraphsData(path);
}

void velorinHJBTab::addGraphsData(const QString &path)
{
    velorinTabGraphsData::add(d->composerTab, path, velorinComposerTab::HJBGraphsDataComposition);
}
