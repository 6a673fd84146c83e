#include "velorinPlotViewInspectorSettings.h"

#include "velorinCheckBoxGroup.h"
#include "velorinComboBox.h"
#include "velorinGroupBox.h"
#include "velorinLineEdit.h"
#include "velorinPlotView.h"
#include "velorinSpinBox.h"

#include "jnxColorButton.h"

#include <qwt_plot.h>

#include <QElapsedTimer>
#include <QPointer>
#include <QSet>
#include <QSignalMapper>
#include <QTimer>

#include <algorithm>

namespace {
const QString curvePrefix = QStringLiteral("Curve");
} // namespace

class velorinPlotViewInspectorSettingsPrivate
{
public:
    velorinLineEdit *mainTitle = nullptr;
    velorinLineEdit *axisTitleX = nullptr;
    velorinLineEdit *axisTitleY = nullptr;
    velorinSpinBox *titleSize = nullptr;
    velorinSpinBox *axesTitleSize = nullptr;
    velorinSpinBox *legendSize = nullptr;
    velorinCheckBoxGroup *legendState = nullptr;
    velorinComboBox *legendPosition = nullptr;
    velorinCheckBoxGroup *gridState = nullptr;
    jnxColorButton *backgroundColor = nullptr;
    jnxColorButton *foregroundColor = nullptr;
    QList<velorinGroupBox *> groupBoxes;
    velorinSpinBox *alphaCurveAreaColor = nullptr;
    velorinGroupBox *curvesName = nullptr;
    velorinGroupBox *curvesColor = nullptr;
    // The view may go before its form.
    QPointer<velorinPlotView> view;
    bool applying = false;
    QSignalMapper *curveNameMapper = nullptr;
    // The rows whose name the user typed and those whose colour the user
    // picked: the others follow the titles and colours the curves are given
    // (a run's legend, the colours a project stores).
    QSet<int> renamedCurves;
    QSet<int> recoloredCurves;
    // Curve rows are brought in line a slice at a time, each on a turn of
    // the event loop of its own and touching its own rows only: the window
    // answers while a view of many curves gets its rows (a row costs about a
    // millisecond, more on a loaded machine). A slice takes a few rows at
    // least, then more while its time lasts. The next slice waits for a
    // timer of no interval, which fires once the window has nothing else to
    // do (a call queued instead would run with the events queued by the
    // slice, before any timer or input); each call of updateCurves() stops
    // the slice left from an earlier one.
    static constexpr int leastRowsPerTurn = 4;
    static constexpr int turnMs = 10;
    QTimer *nextRows = nullptr;
    // The number of curves the rows are brought in line with, the rows
    // done (rows from rowsFor on are done once hidden) and the leading rows
    // shown. The rows are in line once rowsDone and rowsShown are rowsFor.
    int rowsFor = 0;
    int rowsDone = 0;
    int rowsShown = 0;
    // Laying the rows out costs time that grows with their number: a slice
    // lays them out only once it made as many rows as there were at the
    // last pass (and the last slice always), so all passes together cost
    // about two passes over all the rows. Meanwhile each row made waits
    // where the layout will put it (velorinGroupBox::setRowsLaidOut()).
    // The colour rows are laid out a turn after the name rows, by
    // colorRowsLaidOut: each pass is a slice of work of its own.
    int rowsLaidOut = 0;
    bool layoutHeld = false;
    QTimer *colorRowsLaidOut = nullptr;

    void holdLayout(bool held)
    {
        if (layoutHeld == held)
            return;
        layoutHeld = held;
        curvesName->setRowsLaidOut(!held);
        if (held) {
            colorRowsLaidOut->stop();
            curvesColor->setRowsLaidOut(false);
        } else {
            colorRowsLaidOut->start();
        }
    }
};

velorinPlotViewInspectorSettings::velorinPlotViewInspectorSettings(QWidget *parent)
    : velorinAbstractViewInspectorSettings(parent), d(new velorinPlotViewInspectorSettingsPrivate)
{
    d->mainTitle = createTextField(QString());
    d->axisTitleX = createTextField(QString());
    d->axisTitleY = createTextField(QString());
    auto *titles = new velorinGroupBox("Titles", 2);
    titles->addRow("Main", d->mainTitle, QString(), 0, 0);
    titles->addRow("X-axis", d->axisTitleX, QString(), 0, 0);
    titles->addRow("Y-axis", d->axisTitleY, QString(), 0, 0);
    d->groupBoxes << titles;

    d->titleSize = new velorinSpinBox(8, 25, 20, " px", 1);
    d->axesTitleSize = new velorinSpinBox(8, 25, 15, " px", 1);
    d->legendSize = new velorinSpinBox(8, 25, 20, " px", 1);
    auto *sizes = new velorinGroupBox("Sizes", 2);
    sizes->addRow("Title", d->titleSize, QString(), 0, 0);
    sizes->addRow("Axes title", d->axesTitleSize, QString(), 0, 0);
    sizes->addRow("Legend", d->legendSize, QString(), 0, 0);
    d->groupBoxes << sizes;

    const QStringList states = {"Hide", "Show"};
    d->gridState = new velorinCheckBoxGroup(states, 0);
    auto *grid = new velorinGroupBox("Grid", 2);
    grid->addRow("State", d->gridState, QString(), 0, 0);
    d->groupBoxes << grid;

    d->legendState = new velorinCheckBoxGroup(states, 1);
    d->legendPosition = new velorinComboBox({"Right", "Bottom", "Left", "Top"});
    auto *legend = new velorinGroupBox("Legend", 2);
    legend->addRow("State", d->legendState, QString(), 0, 0);
    legend->addRow("Position", d->legendPosition, QString(), 0, 0);
    d->groupBoxes << legend;

    d->curvesName = new velorinGroupBox("Curves name", 2);
    d->groupBoxes << d->curvesName;
    d->curveNameMapper = new QSignalMapper(this);
    d->nextRows = new QTimer(this);
    d->nextRows->setSingleShot(true);
    d->nextRows->setInterval(0);
    connect(d->nextRows, &QTimer::timeout, this, &velorinPlotViewInspectorSettings::bringNextRows);

    d->alphaCurveAreaColor = new velorinSpinBox(0, 255, 0, QString(), 1);
    d->curvesColor = new velorinGroupBox("Curves color", 2);
    d->curvesColor->addRow("Alpha color area", d->alphaCurveAreaColor, QString(), 0, 0);
    d->colorRowsLaidOut = new QTimer(this);
    d->colorRowsLaidOut->setSingleShot(true);
    d->colorRowsLaidOut->setInterval(0);
    connect(d->colorRowsLaidOut, &QTimer::timeout, d->curvesColor, [this] { d->curvesColor->setRowsLaidOut(true); });
    d->groupBoxes << d->curvesColor;

    d->backgroundColor = new jnxColorButton;
    d->foregroundColor = new jnxColorButton;
    auto *colors = new velorinGroupBox("Colors", 2);
    colors->addRow("Background", d->backgroundColor, QString(), 0, 0);
    colors->addRow("Foreground", d->foregroundColor, QString(), 0, 0);
    d->groupBoxes << colors;

    buildPage(d->groupBoxes);

    for (velorinLineEdit *title : {d->mainTitle, d->axisTitleX, d->axisTitleY})
        connect(title, &QLineEdit::returnPressed, this, &velorinPlotViewInspectorSettings::updateView);
    for (velorinSpinBox *size : {d->titleSize, d->axesTitleSize, d->legendSize})
        connect(size, qOverload<int>(&QSpinBox::valueChanged), this, &velorinPlotViewInspectorSettings::updateView);
    connect(d->legendState, &velorinCheckBoxGroup::checkBoxClicked, this,
            &velorinPlotViewInspectorSettings::updateView);
    connect(d->legendPosition, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &velorinPlotViewInspectorSettings::updateView);
    connect(d->gridState, &velorinCheckBoxGroup::checkBoxClicked, this, &velorinPlotViewInspectorSettings::updateView);
    connect(d->alphaCurveAreaColor, qOverload<int>(&QSpinBox::valueChanged), this,
            &velorinPlotViewInspectorSettings::updateView);
    connect(d->curveNameMapper, &QSignalMapper::mappedInt, this, [this](int i) {
        const QList<velorinPlotCurve *> curves = d->view ? d->view->plotCurveList() : QList<velorinPlotCurve *>();
        auto *field = qobject_cast<QLineEdit *>(d->curvesName->fieldFromTag(rowTag(curvePrefix, i)));
        if (field && i < curves.size() && field->text() != curves.at(i)->title())
            d->renamedCurves.insert(i);
        updateCurveName(i);
    });
    for (jnxColorButton *color : {d->backgroundColor, d->foregroundColor})
        connect(color, &jnxColorButton::colorChanged, this, &velorinPlotViewInspectorSettings::updateView);
}

velorinPlotViewInspectorSettings::~velorinPlotViewInspectorSettings()
{
    delete d;
}

void velorinPlotViewInspectorSettings::setView(jnxAbstractView *view)
{
    // Names typed and colours picked for the curves of one view are not
    // those of another.
    if (d->view != view) {
        d->renamedCurves.clear();
        d->recoloredCurves.clear();
    }
    d->view = qobject_cast<velorinPlotView *>(view);
    update();
}

void velorinPlotViewInspectorSettings::updateView()
{
    if (!d->view || !d->applying)
        return;
    velorinPlotView *view = d->view;
    view->setTitle(d->mainTitle->text());
    view->setAxisTitleX(d->axisTitleX->text());
    view->setAxisTitleY(d->axisTitleY->text());
    view->setTitleSize(d->titleSize->value());
    view->setAxisTitleSizeX(d->axesTitleSize->value());
    view->setAxisTitleSizeY(d->axesTitleSize->value());
    // Showing the legend inserts a new one at the right; the position then moves it.
    view->setLegendVisible(d->legendState->checkedId() != 0);
    view->setLegendSize(d->legendSize->value());
    view->setLegendPosition(velorinPlotView::LegendPosition(d->legendPosition->currentIndex()));
    view->setGridVisible(d->gridState->checkedId() != 0);
    view->setAlphaCurveAreaColor(d->alphaCurveAreaColor->value());
    view->setBackgroundColor(d->backgroundColor->color());
    view->setForegroundColor(d->foregroundColor->color());
    updateCurves();
}

void velorinPlotViewInspectorSettings::update()
{
    if (!d->view)
        return;
    velorinPlotView *view = d->view;
    d->applying = false;
    setMainTitle(view->title());
    setAxisTitleX(view->axisTitleX());
    setAxisTitleY(view->axisTitleY());
    setTitleSize(view->titleSize());
    setAxesTitleSize(view->axisTitleSize(QwtPlot::xBottom));
    setLegendVisible(view->isLegendVisible());
    setLegendSize(view->legendSize());
    setLegendPosition(view->legendPosition());
    setGridVisible(view->isGridVisible());
    setAlphaCurveAreaColor(int(view->alphaCurveAreaColor()));
    setBackgroundColor(view->backgroundColor());
    setForegroundColor(view->foregroundColor());
    // Writing the fields back brings the curve rows in line.
    d->applying = true;
    updateView();
}

void velorinPlotViewInspectorSettings::updateCurves()
{
    d->nextRows->stop();
    // Rows that a stopped run of slices left unlaid out are laid out, unless
    // a slice comes now, which lays them out in its turn.
    if (!d->view) {
        d->holdLayout(false);
        return;
    }
    const QList<velorinPlotCurve *> curves = d->view->plotCurveList();
    const int count = curves.size();
    if (count == 0) {
        d->curvesName->setVisible(false);
        d->curvesColor->setVisible(false);
        d->rowsFor = 0;
        d->holdLayout(false);
        return;
    }
    d->curvesName->setVisible(true);
    d->curvesColor->setVisible(true);

    // A refresh that keeps the number of curves revisits the rows made so
    // far, the form shown or not, and the slices still to come go on.
    if (d->rowsFor == count) {
        bool coloured = false;
        for (int i = 0, done = std::min(d->rowsDone, count); i < done; ++i)
            coloured = refreshRow(curves, i) || coloured;
        if (coloured)
            d->view->update();
        if (d->rowsDone == count && d->rowsShown == count) {
            d->holdLayout(false);
            return;
        }
    } else {
        d->renamedCurves.clear();
        d->recoloredCurves.clear();
        d->rowsFor = count;
        d->rowsDone = 0;
    }
    bringNextRows();
}

void velorinPlotViewInspectorSettings::bringNextRows()
{
    // Curves that came or went since the last slice start the rows anew.
    const QList<velorinPlotCurve *> curves = d->view ? d->view->plotCurveList() : QList<velorinPlotCurve *>();
    const int count = curves.size();
    if (count == 0 || count != d->rowsFor) {
        updateCurves();
        return;
    }
    // A slice of the rows still to do; the others come on the next turns of
    // the event loop, unless the rows are brought in line again before.
    const int last = std::max(count, d->rowsShown);
    int end = d->rowsDone;
    d->holdLayout(true);
    QElapsedTimer turn;
    turn.start();
    for (; end < last && (end - d->rowsDone < d->leastRowsPerTurn || turn.elapsed() < d->turnMs); ++end) {
        if (end < count)
            bringRow(curves, end);
        else
            hideRow(end);
    }
    d->rowsDone = end;
    d->rowsShown = end == last ? count : std::max(d->rowsShown, std::min(end, count));
    const int rows = d->curvesName->numberOfRows();
    if (end == last || rows >= 2 * d->rowsLaidOut) {
        d->rowsLaidOut = rows;
        d->holdLayout(false);
    }
    if (end < last)
        d->nextRows->start();
}

bool velorinPlotViewInspectorSettings::refreshRow(const QList<velorinPlotCurve *> &curves, int i)
{
    const QString tag = rowTag(curvePrefix, i);
    const velorinPlotCurve *curve = curves.at(i);
    if (d->renamedCurves.contains(i))
        updateCurveName(i);
    else if (auto *field = qobject_cast<QLineEdit *>(d->curvesName->fieldFromTag(tag)))
        if (field->text() != curve->title())
            setFieldText(field, curve->title());
    if (d->recoloredCurves.contains(i))
        return applyCurveColor(curves, i);
    auto *button = qobject_cast<jnxColorButton *>(d->curvesColor->fieldFromTag(tag));
    if (button && button->color() != curve->color())
        button->setColor(curve->color());
    return false;
}

void velorinPlotViewInspectorSettings::bringRow(const QList<velorinPlotCurve *> &curves, int i)
{
    const QString tag = rowTag(curvePrefix, i);
    const velorinPlotCurve *curve = curves.at(i);
    if (auto *field = qobject_cast<QLineEdit *>(d->curvesName->fieldFromTag(tag))) {
        d->curvesName->setVisibleRow(field, true);
        setFieldText(field, curve->title());
    } else {
        velorinLineEdit *made = createTextField(curve->title());
        d->curvesName->addRow(tag, made, QString(), 0, 0);
        d->curvesName->setVisibleRow(made, true);
        connect(made, &QLineEdit::editingFinished, d->curveNameMapper, qOverload<>(&QSignalMapper::map));
        d->curveNameMapper->setMapping(made, i);
    }
    auto *button = qobject_cast<jnxColorButton *>(d->curvesColor->fieldFromTag(tag));
    if (!button) {
        button = new jnxColorButton;
        d->curvesColor->addRow(tag, button, QString(), 0, 0);
        connect(button, &jnxColorButton::colorChanged, this, [this, i](const QColor &) {
            d->recoloredCurves.insert(i);
            updateCurveColor(i);
        });
    }
    d->curvesColor->setVisibleRow(button, true);
    button->setColor(curve->color());
}

void velorinPlotViewInspectorSettings::hideRow(int i)
{
    const QString tag = rowTag(curvePrefix, i);
    if (auto *field = qobject_cast<QLineEdit *>(d->curvesName->fieldFromTag(tag))) {
        d->curvesName->setVisibleRow(field, false);
        field->setText(QString());
    }
    d->curvesColor->setVisibleRow(d->curvesColor->fieldFromTag(tag), false);
}

void velorinPlotViewInspectorSettings::updateCurveName(int i)
{
    if (!d->view)
        return;
    // A row hidden after the curves became fewer still reports the end of its
    // editing when it loses the focus.
    const QList<velorinPlotCurve *> curves = d->view->plotCurveList();
    if (i < 0 || i >= curves.size())
        return;
    if (auto *field = qobject_cast<QLineEdit *>(d->curvesName->fieldFromTag(rowTag(curvePrefix, i))))
        curves.at(i)->setTitle(field->text());
}

void velorinPlotViewInspectorSettings::updateCurveColor(int i)
{
    if (!d->view)
        return;
    if (applyCurveColor(d->view->plotCurveList(), i))
        d->view->update();
}

bool velorinPlotViewInspectorSettings::applyCurveColor(const QList<velorinPlotCurve *> &curves, int i)
{
    if (i < 0 || i >= curves.size())
        return false;
    auto *button = qobject_cast<jnxColorButton *>(d->curvesColor->fieldFromTag(rowTag(curvePrefix, i)));
    if (!button || curves.at(i)->color() == button->color())
        return false;
    curves.at(i)->setColor(button->color());
    return true;
}

void velorinPlotViewInspectorSettings::updateCurvesColor(const QColor &)
{
    if (!d->view)
        return;
    // Every row's colour to its curve, the view drawn once.
    const QList<velorinPlotCurve *> curves = d->view->plotCurveList();
    bool coloured = false;
    for (int i = 0; i < curves.size(); ++i)
        coloured = applyCurveColor(curves, i) || coloured;
    if (coloured)
        d->view->update();
}

void velorinPlotViewInspectorSettings::setMainTitle(const QString &title)
{
    setFieldText(d->mainTitle, title);
}

void velorinPlotViewInspectorSettings::setAxisTitleX(const QString &title)
{
    setFieldText(d->axisTitleX, title);
}

void velorinPlotViewInspectorSettings::setAxisTitleY(const QString &title)
{
    setFieldText(d->axisTitleY, title);
}

void velorinPlotViewInspectorSettings::setTitleSize(const int &size)
{
    d->titleSize->setValue(size);
}

void velorinPlotViewInspectorSettings::setAxesTitleSize(const int &size)
{
    d->axesTitleSize->setValue(size);
}

void velorinPlotViewInspectorSettings::setLegendSize(const int &size)
{
    d->legendSize->setValue(size);
}

void velorinPlotViewInspectorSettings::setAlphaCurveAreaColor(const int &alpha)
{
    d->alphaCurveAreaColor->setValue(alpha);
}

void velorinPlotViewInspectorSettings::setLegendVisible(bool visible)
{
    d->legendState->setCheckedId(visible ? 1 : 0);
}

void velorinPlotViewInspectorSettings::setGridVisible(bool visible)
{
    d->gridState->setCheckedId(visible ? 1 : 0);
}

void velorinPlotViewInspectorSettings::setLegendPosition(int position)
{
    d->legendPosition->setCurrentIndex(position);
}

void velorinPlotViewInspectorSettings::setBackgroundColor(const QColor &color)
{
    d->backgroundColor->setColor(color);
}

void velorinPlotViewInspectorSettings::setForegroundColor(const QColor &color)
{
    d->foregroundColor->setColor(color);
}
