/*
 * Gives inspector forms their shared parts: text fields, numbered name rows and the scrolling
 * page. A name row is found again by the tag built from its prefix and index, so adding, filling
 * and counting rows all depend on the same tag format. Rows are reused from one fill to the next:
 * surplus ones are hidden and kept for a longer list later.
 */
#include "velorinAbstractViewInspectorSettings.h"

#include "velorinGroupBox.h"
#include "velorinLineEdit.h"
#include "velorinScrollArea.h"

#include <QHBoxLayout>
#include <QSignalMapper>
#include <QVBoxLayout>

velorinAbstractViewInspectorSettings::velorinAbstractViewInspectorSettings(QWidget *parent) : QFrame(parent) {}

velorinAbstractViewInspectorSettings::~velorinAbstractViewInspectorSettings() = default;

void velorinAbstractViewInspectorSettings::updateView() {}

void velorinAbstractViewInspectorSettings::update() {}

velorinLineEdit *velorinAbstractViewInspectorSettings::createTextField(const QString &text)
{
    auto *field = new velorinLineEdit(text);
    // Overrides the right alignment that the velorinLineEdit constructor sets.
    field->setAlignment(Qt::AlignLeft);
    // A text longer than the field shows its start.
    field->setCursorPosition(0);
    return field;
}

void velorinAbstractViewInspectorSettings::setFieldText(QLineEdit *field, const QString &text)
{
    field->setText(text);
    // Setting the text leaves the cursor at its end, which would scroll a long text to its tail.
    field->setCursorPosition(0);
}

QString velorinAbstractViewInspectorSettings::rowTag(const QString &prefix, int i)
{
    // Indexes count from 0 and tags from 1: prefix "Name" with i = 0 gives "Name 1".
    return prefix + QLatin1Char(' ') + QString::number(i + 1);
}

// A missing field ends the count as a hidden one does. Visibility includes the parents, so the
// result is 0 while the box itself is not shown.
int velorinAbstractViewInspectorSettings::numberOfShownRows(velorinGroupBox *box, const QString &prefix)
{
    int shown = 0;
    for (const int rows = box->numberOfRows(); shown < rows; ++shown) {
        QWidget *field = box->fieldFromTag(rowTag(prefix, shown));
        if (!field || !field->isVisible())
            break;
    }
    return shown;
}

// The box's row count serves as the number of name rows, so the box should hold no others. With 2
// rows and 3 names, rows 0 and 1 are refilled and row 2 is added; with 3 rows and 1 name, rows 1
// and 2 are hidden. Setting a text does not emit editingFinished(), so a fill does not set off the
// mapper.
void velorinAbstractViewInspectorSettings::updateNameRows(velorinGroupBox *box, const QString &prefix,
                                                          const QStringList &names, QSignalMapper *mapper)
{
    const int rows = box->numberOfRows();
    for (int i = names.size(); i < rows; ++i) {
        if (auto *field = qobject_cast<QLineEdit *>(box->fieldFromTag(rowTag(prefix, i)))) {
            box->setVisibleRow(field, false);
            field->setText(QString());
        }
    }
    for (int i = 0; i < names.size() && i < rows; ++i) {
        if (auto *field = qobject_cast<QLineEdit *>(box->fieldFromTag(rowTag(prefix, i)))) {
            box->setVisibleRow(field, true);
            field->setText(names.at(i));
        }
    }
    for (int i = rows; i < names.size(); ++i) {
        velorinLineEdit *field = createTextField(names.at(i));
        // With the tag left empty the row is registered under its label, which is what the lookups
        // above search for.
        box->addRow(rowTag(prefix, i), field, QString(), 0, 0);
        // Shown with the box, not only when the event loop comes by.
        box->setVisibleRow(field, true);
        connect(field, &QLineEdit::editingFinished, mapper, qOverload<>(&QSignalMapper::map));
        mapper->setMapping(field, i);
    }
}

// The boxes are kept by pointer and must outlive this object, whose destructor uses them again.
velorinAbstractViewInspectorSettings::LaidOutOnceWhileRowsChange::LaidOutOnceWhileRowsChange(
    const QList<velorinGroupBox *> &boxes)
    : boxes(boxes)
{
    for (velorinGroupBox *box : boxes)
        box->setRowsLaidOut(false);
}

velorinAbstractViewInspectorSettings::LaidOutOnceWhileRowsChange::~LaidOutOnceWhileRowsChange()
{
    for (velorinGroupBox *box : boxes)
        box->setRowsLaidOut(true);
}

// Meant to run once per form, since it installs the form's layout.
void velorinAbstractViewInspectorSettings::buildPage(const QList<velorinGroupBox *> &boxes)
{
    auto *column = new QFrame;
    auto *columnLayout = new QVBoxLayout(column);
    velorinGroupBox::joinGroupBoxes(boxes, columnLayout);
    velorinGroupBox::resizeGroupBoxes(boxes, 0, 125);

    auto *scrollArea = new velorinScrollArea;
    scrollArea->setWidget(column);
    scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Read after the fields have their widths, so that the hint counts them; wider rows added
    // later do not widen the page.
    scrollArea->setFixedWidth(column->sizeHint().width());

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(scrollArea);

    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}
