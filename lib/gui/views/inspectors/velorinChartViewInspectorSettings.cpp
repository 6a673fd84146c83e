/*
 * Moves settings both ways between the form's fields and either one chart or a multiple view with
 * its charts. setView() fixes the mode and the target, then update() fills the fields; a later
 * change of a field runs updateView(), which writes the fields back together and not just the
 * changed one. The applying flag keeps filling the form from setting off such a write. Chart names
 * go their own way, in one row per chart matched by position and sent by updateChartName(). The
 * targets are held by QPointer, and the paths that use them check first that they still exist.
 */
#include "velorinChartViewInspectorSettings.h"

#include "velorinChartView.h"
#include "velorinGroupBox.h"
#include "velorinLineEdit.h"
#include "velorinMultipleViews.h"
#include "velorinSpinBox.h"

#include "jnxColorButton.h"

#include <QPointer>
#include <QSignalMapper>

namespace {
// A name row is found by a tag made from this prefix and the chart's index, so making, counting
// and looking up the rows must use the same prefix.
const QString chartPrefix = QStringLiteral("Chart");
} // namespace

class velorinChartViewInspectorSettingsPrivate
{
public:
    // The charts that still exist, in order.
    QList<velorinChartView *> liveCharts() const
    {
        // Destroyed charts are skipped and not kept as null, so an index counts the living ones:
        // of three charts with the middle one gone, the last is at index 1.
        QList<velorinChartView *> live;
        for (const QPointer<velorinChartView> &chart : charts)
            if (chart)
                live << chart;
        return live;
    }

    velorinLineEdit *mainTitle = nullptr;
    // Size of a single chart's title or of the multiple view's own title; charts inside a multiple
    // view take theirs from chartNameSize.
    velorinSpinBox *titleSize = nullptr;
    velorinSpinBox *chartNameSize = nullptr;
    velorinSpinBox *legendSize = nullptr;
    jnxColorButton *backgroundColor = nullptr;
    jnxColorButton *foregroundColor = nullptr;
    jnxColorButton *borderColor = nullptr;
    velorinSpinBox *columns = nullptr;
    QList<velorinGroupBox *> groupBoxes;
    velorinGroupBox *sizes = nullptr;
    velorinGroupBox *chartsName = nullptr;
    velorinGroupBox *views = nullptr;
    // The views may go before their form.
    QList<QPointer<velorinChartView> > charts;
    QPointer<velorinMultipleViews> multipleView;
    // Multiple-view mode, kept when the multiple view goes.
    bool multiple = false;
    // False until update() has filled the form once, and again during each fill; updateView() does
    // nothing while it is false.
    bool applying = false;
    // Turns the signal of a name row into the row's index for updateChartName().
    QSignalMapper *chartNameMapper = nullptr;
};

velorinChartViewInspectorSettings::velorinChartViewInspectorSettings(QWidget *parent)
    : velorinAbstractViewInspectorSettings(parent), d(new velorinChartViewInspectorSettingsPrivate)
{
    d->mainTitle = createTextField(QString());
    auto *title = new velorinGroupBox("Title", 2);
    title->addRow("Main", d->mainTitle, QString(), 0, 0);
    d->groupBoxes << title;

    d->titleSize = new velorinSpinBox(15, 35, 20, " px", 1);
    d->chartNameSize = new velorinSpinBox(10, 35, 17, " px", 1);
    d->legendSize = new velorinSpinBox(10, 20, 15, " px", 1);
    d->sizes = new velorinGroupBox("Sizes", 2);
    d->sizes->addRow("Title", d->titleSize, QString(), 0, 0);
    d->sizes->addRow("Chart name", d->chartNameSize, QString(), 0, 0);
    d->sizes->addRow("Legend", d->legendSize, QString(), 0, 0);
    d->groupBoxes << d->sizes;

    d->chartsName = new velorinGroupBox("Charts name", 2);
    d->groupBoxes << d->chartsName;
    d->chartNameMapper = new QSignalMapper(this);

    d->backgroundColor = new jnxColorButton;
    d->foregroundColor = new jnxColorButton;
    d->borderColor = new jnxColorButton;
    auto *colors = new velorinGroupBox("Colors", 2);
    colors->addRow("Background", d->backgroundColor, QString(), 0, 0);
    colors->addRow("Foreground", d->foregroundColor, QString(), 0, 0);
    colors->addRow("Border", d->borderColor, QString(), 0, 0);
    d->groupBoxes << colors;

    d->columns = new velorinSpinBox(1, 5, 1, QString(), 1);
    d->views = new velorinGroupBox("Views", 2);
    d->views->addRow("Columns", d->columns, QString(), 0, 0);
    d->groupBoxes << d->views;

    buildPage(d->groupBoxes);

    // Every keystroke in the title applies.
    connect(d->mainTitle, &QLineEdit::textChanged, this, &velorinChartViewInspectorSettings::updateView);
    for (velorinSpinBox *size : {d->titleSize, d->chartNameSize, d->legendSize})
        connect(size, qOverload<int>(&QSpinBox::valueChanged), this, &velorinChartViewInspectorSettings::updateView);
    connect(d->chartNameMapper, &QSignalMapper::mappedInt, this, &velorinChartViewInspectorSettings::updateChartName);
    for (jnxColorButton *color : {d->backgroundColor, d->foregroundColor, d->borderColor})
        connect(color, &jnxColorButton::colorChanged, this, &velorinChartViewInspectorSettings::updateView);
    // The column count has its own slot and stays out of updateView(), so a new title or colour
    // does not set it again.
    connect(d->columns, qOverload<int>(&QSpinBox::valueChanged), this,
            &velorinChartViewInspectorSettings::updateNumberOfColumnsOfViews);
}

velorinChartViewInspectorSettings::~velorinChartViewInspectorSettings()
{
    // The private object holds plain pointers to the widgets, so deleting it frees none of them.
    delete d;
}

void velorinChartViewInspectorSettings::setView(jnxAbstractView *view)
{
    // The cast gives null for a view of another class, which then goes to the single-chart branch
    // and is stored only if it is a chart.
    d->multipleView = qobject_cast<velorinMultipleViews *>(view);
    d->multiple = !d->multipleView.isNull();
    d->charts.clear();
    if (!d->multiple) {
        if (auto *chart = qobject_cast<velorinChartView *>(view))
            d->charts << chart;
    }
    update();
}

void velorinChartViewInspectorSettings::updateView()
{
    // Setting a spin box in update() emits valueChanged and lands here while later fields still
    // hold the former target's values; without this return those would be written into the new
    // target.
    if (!d->applying)
        return;
    const QList<velorinChartView *> charts = d->liveCharts();
    // The flag decides and not the pointer, because multipleView is also null once the multiple
    // view was destroyed, and its form must not take the single-chart path.
    if (!d->multiple) {
        if (charts.isEmpty())
            return;
        velorinChartView *chart = charts.first();
        chart->setTitle(d->mainTitle->text());
        chart->setTitleSize(d->titleSize->value());
        chart->setLegendSize(d->legendSize->value());
        chart->setBackgroundColor(d->backgroundColor->color());
        chart->setForegroundColor(d->foregroundColor->color());
        return;
    }
    if (!d->multipleView)
        return;

    velorinMultipleViews *multipleView = d->multipleView;
    multipleView->setTitle(d->mainTitle->text());
    multipleView->setTitleSize(d->titleSize->value());
    for (velorinChartView *chart : charts) {
        // The two size fields aim at different titles: with 20 in titleSize and 17 in
        // chartNameSize, the multiple view's title gets 20 and each chart's title 17.
        chart->setTitleSize(d->chartNameSize->value());
        chart->setLegendSize(d->legendSize->value());
        chart->setBackgroundColor(d->backgroundColor->color());
        chart->setForegroundColor(d->foregroundColor->color());
    }
    multipleView->setBackgroundColor(d->backgroundColor->color());
    multipleView->setForegroundColor(d->foregroundColor->color());
    multipleView->setBorderColor(d->borderColor->color());
    updateChartsName();
}

void velorinChartViewInspectorSettings::update()
{
    if (d->multiple) {
        if (!d->multipleView)
            return;
        // Rebuilt at each update, since the multiple view may hold other charts by now; views that
        // are not charts are passed over and take no row index.
        d->charts.clear();
        for (jnxAbstractView *view : d->multipleView->views())
            if (auto *chart = qobject_cast<velorinChartView *>(view))
                d->charts << chart;
    }
    const QList<velorinChartView *> charts = d->liveCharts();
    if (!d->multiple && charts.isEmpty())
        return;

    // Cleared only after the early returns, so a call without a target leaves the flag as it was.
    d->applying = false;
    if (!d->multiple) {
        velorinChartView *chart = charts.first();
        setMainTitle(chart->title());
        setTitleSize(chart->titleSize());
        setLegendSize(chart->legendSize());
        setBackgroundColor(chart->backgroundColor());
        setForegroundColor(chart->foregroundColor());
    } else {
        velorinMultipleViews *multipleView = d->multipleView;
        setMainTitle(multipleView->title());
        setTitleSize(multipleView->titleSize());
        // One field stands for all the charts, so the last one read decides: title sizes of 12 and
        // then 17 leave 17 in the field, and the next updateView() gives 17 to both.
        for (velorinChartView *chart : charts) {
            setChartNameSize(chart->titleSize());
            setLegendSize(chart->legendSize());
        }
        setBackgroundColor(multipleView->backgroundColor());
        setForegroundColor(multipleView->foregroundColor());
        setBorderColor(multipleView->borderColor());
        updateChartsName();
    }
    d->applying = true;
}

void velorinChartViewInspectorSettings::updateChartsName()
{
    const QList<velorinChartView *> charts = d->liveCharts();
    const int count = charts.size();
    // Names, their size and the column count are offered from two charts on; with one chart or
    // none all three are hidden.
    const bool several = count > 1;
    d->chartsName->setVisible(several);
    d->sizes->setVisibleRow(d->chartNameSize, several);
    d->views->setVisible(several);
    if (!several)
        return;

    // Names chosen in the form survive a refresh that keeps the number of charts.
    if (numberOfShownRows(d->chartsName, chartPrefix) == count) {
        // Here the row texts win over the charts' titles: with 3 rows shown for 3 charts, the
        // texts become the titles of charts 0, 1 and 2.
        for (int i = 0; i < count; ++i)
            updateChartName(i);
        return;
    }

    // The number of rows differs from the number of charts, so the names are taken anew from the
    // charts' titles.
    QStringList names;
    for (velorinChartView *chart : charts)
        names << chart->title();
    // This object lives until the function returns and so spans the row changes below.
    const LaidOutOnceWhileRowsChange laidOut({d->chartsName});
    updateNameRows(d->chartsName, chartPrefix, names, d->chartNameMapper);
}

void velorinChartViewInspectorSettings::updateChartName(int i)
{
    // A row hidden after the charts became fewer still reports the end of its
    // editing when it loses the focus.
    const QList<velorinChartView *> charts = d->liveCharts();
    if (i < 0 || i >= charts.size())
        return;
    if (auto *field = qobject_cast<QLineEdit *>(d->chartsName->fieldFromTag(rowTag(chartPrefix, i)))) {
        charts.at(i)->setTitle(field->text());
        charts.at(i)->update();
    }
}

void velorinChartViewInspectorSettings::updateNumberOfColumnsOfViews(const int &n)
{
    // The applying flag is not needed here, as update() leaves the columns field alone and cannot
    // trigger this slot.
    if (d->multipleView && !d->liveCharts().isEmpty())
        d->multipleView->setNumberOfColumnsOfViews(n);
}

void velorinChartViewInspectorSettings::setMainTitle(const QString &title)
{
    setFieldText(d->mainTitle, title);
}

void velorinChartViewInspectorSettings::setTitleSize(const int &size)
{
    // QSpinBox keeps the value within its range and emits valueChanged only when it changes.
    d->titleSize->setValue(size);
}

void velorinChartViewInspectorSettings::setChartNameSize(const int &size)
{
    d->chartNameSize->setValue(size);
}

void velorinChartViewInspectorSettings::setLegendSize(const int &size)
{
    d->legendSize->setValue(size);
}

void velorinChartViewInspectorSettings::setBackgroundColor(const QColor &color)
{
    d->backgroundColor->setColor(color);
}

void velorinChartViewInspectorSettings::setForegroundColor(const QColor &color)
{
    d->foregroundColor->setColor(color);
}

void velorinChartViewInspectorSettings::setBorderColor(const QColor &color)
{
    d->borderColor->setColor(color);
}
