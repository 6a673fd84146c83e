/*
 * Loads the settings of one 3-D view into form fields and writes them back when a field changes.
 * setView() stores the view and calls update(), which fills the fields with applying off and then
 * turns it on; from then on the fields' signals lead to updateView(). That method does not ask
 * which field changed but sends the whole form, so the fields must hold the view's values before a
 * write. Both directions share the QPointer to the view and do nothing when it is null.
 */
#include "velorinPlot3DViewInspectorSettings.h"

#include "velorinCheckBoxGroup.h"
#include "velorinComboBox.h"
#include "velorinGroupBox.h"
#include "velorinLineEdit.h"
#include "velorinPlot3DView.h"
#include "velorinSpinBox.h"

#include "jnxColorButton.h"

#include <QPointer>

class velorinPlot3DViewInspectorSettingsPrivate
{
public:
    velorinLineEdit *mainTitle = nullptr;
    velorinLineEdit *axisTitleX = nullptr;
    velorinLineEdit *axisTitleY = nullptr;
    velorinLineEdit *axisTitleZ = nullptr;
    velorinLineEdit *legendTitle = nullptr;
    velorinSpinBox *titleSize = nullptr;
    // One size for the titles of all three axes, as the view also takes a single value for them.
    velorinSpinBox *axesTitleSize = nullptr;
    velorinSpinBox *legendSize = nullptr;
    velorinCheckBoxGroup *legendState = nullptr;
    // Serves as storage only: its index is the numeric value of the view's orientation.
    velorinComboBox *legendOrientation = nullptr;
    velorinCheckBoxGroup *boxState = nullptr;
    jnxColorButton *backgroundColor = nullptr;
    jnxColorButton *foregroundColor = nullptr;
    QList<velorinGroupBox *> groupBoxes;
    // The view may go before its form.
    QPointer<velorinPlot3DView> view;
    // Set at the end of update() and cleared while it fills the fields, so that updateView()
    // ignores the signals this causes.
    bool applying = false;
};

velorinPlot3DViewInspectorSettings::velorinPlot3DViewInspectorSettings(QWidget *parent)
    : velorinAbstractViewInspectorSettings(parent), d(new velorinPlot3DViewInspectorSettingsPrivate)
{
    d->mainTitle = createTextField(QString());
    d->axisTitleX = createTextField(QString());
    d->axisTitleY = createTextField(QString());
    d->axisTitleZ = createTextField(QString());
    d->legendTitle = createTextField(QString());
    d->titleSize = new velorinSpinBox(8, 25, 20, " px", 1);
    d->axesTitleSize = new velorinSpinBox(8, 25, 15, " px", 1);
    d->legendSize = new velorinSpinBox(8, 25, 20, " px", 1);

    auto *titles = new velorinGroupBox("Titles", 2);
    titles->addRow("Main", d->mainTitle, QString(), 0, 0);
    titles->addRow("X-axis", d->axisTitleX, QString(), 0, 0);
    titles->addRow("Y-axis", d->axisTitleY, QString(), 0, 0);
    titles->addRow("Z-axis", d->axisTitleZ, QString(), 0, 0);
    titles->addRow("Legend", d->legendTitle, QString(), 0, 0);
    d->groupBoxes << titles;
    auto *sizes = new velorinGroupBox("Sizes", 2);
    sizes->addRow("Title", d->titleSize, QString(), 0, 0);
    sizes->addRow("Axes title", d->axesTitleSize, QString(), 0, 0);
    sizes->addRow("Legend", d->legendSize, QString(), 0, 0);
    d->groupBoxes << sizes;

    // The order carries meaning: id 0 must stay Hide and id 1 Show, since updateView() tests for 0
    // and the setters check 0 or 1.
    const QStringList states = {"Hide", "Show"};
    d->boxState = new velorinCheckBoxGroup(states, 0);
    auto *box = new velorinGroupBox("Box", 2);
    box->addRow("State", d->boxState, QString(), 0, 0);
    d->groupBoxes << box;

    d->legendState = new velorinCheckBoxGroup(states, 1);
    // Index 0 is the vertical colour legend, 1 the horizontal one. The
    // selector stays out of the page: the orientation is only carried over.
    d->legendOrientation = new velorinComboBox({"BottomRight", "LeftRight"}, this);
    // The box goes into no group box, so it has the form as its parent, which keeps it off the
    // page's rows and deletes it with the form.
    d->legendOrientation->setVisible(false);
    auto *legend = new velorinGroupBox("Legend", 2);
    legend->addRow("State", d->legendState, QString(), 0, 0);
    d->groupBoxes << legend;

    d->backgroundColor = new jnxColorButton;
    d->foregroundColor = new jnxColorButton;
    auto *colors = new velorinGroupBox("Colors", 2);
    colors->addRow("Background", d->backgroundColor, QString(), 0, 0);
    colors->addRow("Foreground", d->foregroundColor, QString(), 0, 0);
    d->groupBoxes << colors;

    buildPage(d->groupBoxes);

    // Titles apply on Return and not on each keystroke. Text typed without Return is still taken
    // along when another field triggers updateView(), which reads all the texts.
    for (velorinLineEdit *title : {d->mainTitle, d->axisTitleX, d->axisTitleY, d->axisTitleZ, d->legendTitle})
        connect(title, &QLineEdit::returnPressed, this, &velorinPlot3DViewInspectorSettings::updateView);
    for (velorinSpinBox *size : {d->titleSize, d->axesTitleSize, d->legendSize})
        connect(size, qOverload<int>(&QSpinBox::valueChanged), this, &velorinPlot3DViewInspectorSettings::updateView);
    for (velorinCheckBoxGroup *state : {d->legendState, d->boxState})
        connect(state, &velorinCheckBoxGroup::checkBoxClicked, this, &velorinPlot3DViewInspectorSettings::updateView);
    // With the box hidden, this signal comes from setLegendOrientation(); the applying flag mutes
    // it during update(), while a later call that changes the index is passed on to the view.
    connect(d->legendOrientation, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &velorinPlot3DViewInspectorSettings::updateView);
    for (jnxColorButton *color : {d->backgroundColor, d->foregroundColor})
        connect(color, &jnxColorButton::colorChanged, this, &velorinPlot3DViewInspectorSettings::updateView);
}

velorinPlot3DViewInspectorSettings::~velorinPlot3DViewInspectorSettings()
{
    // Frees the private object only, not the widgets it points to.
    delete d;
}

void velorinPlot3DViewInspectorSettings::setView(jnxAbstractView *view)
{
    // A view of another class becomes null here; update() then returns at once, the fields keep
    // what they last showed and edits go nowhere.
    d->view = qobject_cast<velorinPlot3DView *>(view);
    update();
}

void velorinPlot3DViewInspectorSettings::updateView()
{
    if (!d->view || !d->applying)
        return;
    velorinPlot3DView *view = d->view;
    view->setTitle(d->mainTitle->text());
    view->setAxisTitleX(d->axisTitleX->text());
    view->setAxisTitleY(d->axisTitleY->text());
    view->setAxisTitleZ(d->axisTitleZ->text());
    view->setLegendTitle(d->legendTitle->text());
    view->setTitleSize(d->titleSize->value());
    view->setAxisTitleSize(d->axesTitleSize->value());
    view->setLegendSize(d->legendSize->value());
    // An id other than 0 counts as shown, here and for the box below.
    view->setLegendVisible(d->legendState->checkedId() != 0);
    // The index is cast straight to the enum, so the items of the combo box must keep the order of
    // the enum's values.
    view->setLegendOrientation(velorinPlot3DView::LegendOrientation(d->legendOrientation->currentIndex()));
    view->setBoxVisible(d->boxState->checkedId() != 0);
    view->setBackgroundColor(d->backgroundColor->color());
    view->setForegroundColor(d->foregroundColor->color());
    view->update();
}

void velorinPlot3DViewInspectorSettings::update()
{
    if (!d->view)
        return;
    velorinPlot3DView *view = d->view;
    // Needed because the view is read field by field. If the title size went from 20 to 12 with
    // the flag still on, valueChanged would run updateView() and put the former legend size into
    // the view before setLegendSize() had read the right one.
    d->applying = false;
    setMainTitle(view->title());
    setAxisTitleX(view->axisTitleX());
    setAxisTitleY(view->axisTitleY());
    setAxisTitleZ(view->axisTitleZ());
    setLegendTitle(view->legendTitle());
    setTitleSize(view->titleSize());
    setAxesTitleSize(view->axisTitleSize());
    setLegendSize(view->legendSize());
    setLegendVisible(view->isLegendVisible());
    setLegendOrientation(view->legendOrientation());
    setBoxVisible(view->isBoxVisible());
    setBackgroundColor(view->backgroundColor());
    setForegroundColor(view->foregroundColor());
    view->update();
    // Turned on last, once the fields all match the view, so the first edit writes back the other
    // settings unchanged.
    d->applying = true;
}

void velorinPlot3DViewInspectorSettings::setMainTitle(const QString &title)
{
    // Setting text from code does not emit returnPressed, so a title set here reaches the view
    // only with the next updateView().
    setFieldText(d->mainTitle, title);
}

void velorinPlot3DViewInspectorSettings::setAxisTitleX(const QString &title)
{
    setFieldText(d->axisTitleX, title);
}

void velorinPlot3DViewInspectorSettings::setAxisTitleY(const QString &title)
{
    setFieldText(d->axisTitleY, title);
}

void velorinPlot3DViewInspectorSettings::setAxisTitleZ(const QString &title)
{
    setFieldText(d->axisTitleZ, title);
}

void velorinPlot3DViewInspectorSettings::setLegendTitle(const QString &title)
{
    setFieldText(d->legendTitle, title);
}

void velorinPlot3DViewInspectorSettings::setTitleSize(const int &size)
{
    // Outside update(), a value that differs from the current one emits valueChanged and so sends
    // the whole form to the view.
    d->titleSize->setValue(size);
}

void velorinPlot3DViewInspectorSettings::setAxesTitleSize(const int &size)
{
    d->axesTitleSize->setValue(size);
}

void velorinPlot3DViewInspectorSettings::setLegendSize(const int &size)
{
    d->legendSize->setValue(size);
}

void velorinPlot3DViewInspectorSettings::setLegendVisible(bool visible)
{
    // The reverse of the test in updateView(): true checks id 1, Show, and false checks id 0,
    // Hide.
    d->legendState->setCheckedId(visible ? 1 : 0);
}

void velorinPlot3DViewInspectorSettings::setLegendOrientation(int orientation)
{
    // The value must be 0 or 1, as the box has two items and updateView() casts the index back.
    d->legendOrientation->setCurrentIndex(orientation);
}

void velorinPlot3DViewInspectorSettings::setBoxVisible(bool visible)
{
    d->boxState->setCheckedId(visible ? 1 : 0);
}

void velorinPlot3DViewInspectorSettings::setBackgroundColor(const QColor &color)
{
    // The button holds the colour for the form; updateView() reads it from there.
    d->backgroundColor->setColor(color);
}

void velorinPlot3DViewInspectorSettings::setForegroundColor(const QColor &color)
{
    d->foregroundColor->setColor(color);
}
