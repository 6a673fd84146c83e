#include "velorinProjectChangeWatcher.h"

#include "velorinGroupBox.h"

#include <jnxAbstractView.h>
#include "velorinTabView.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

namespace {
// True when the widget lies in a result view of its page.
bool inResultView(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (qobject_cast<const velorinTabView *>(w))
            return true;
    return false;
}

// The label of the form row that holds the button; empty outside a form.
QString rowLabel(QAbstractButton *button)
{
    for (QWidget *w = button->parentWidget(); w; w = w->parentWidget())
        if (auto *box = qobject_cast<velorinGroupBox *>(w)) {
            const QPushButton *label = box->labelFromWidget(button);
            return label ? label->text() : QString();
        }
    return QString();
}

// True for the buttons of a form's export rows: they write files, the
// project stays as it was.
bool exportsOnly(QAbstractButton *button)
{
    return rowLabel(button).startsWith(QLatin1String("Export"));
}

// True for the run buttons of the forms (rows "Simulate", and "Update" for
// the indifference price): a run changes the project only once it starts,
// which the composer page tells; a run its form refuses changes nothing.
bool runsOnly(QAbstractButton *button)
{
    const QString label = rowLabel(button);
    return label == QLatin1String("Simulate") || label == QLatin1String("Update");
}
}

velorinProjectChangeWatcher::velorinProjectChangeWatcher(QObject *parent) : QObject(parent) {}

void velorinProjectChangeWatcher::addPage(QWidget *page)
{
    pages.append(page);
    watchFields();
    drawn = drawCounts();
}

bool velorinProjectChangeWatcher::isChanged() const
{
    return edited || drawCounts() != drawn;
}

void velorinProjectChangeWatcher::reset()
{
    watchFields();
    edited = false;
    drawn = drawCounts();
}

QHash<jnxAbstractView *, quint64> velorinProjectChangeWatcher::drawCounts() const
{
    QHash<jnxAbstractView *, quint64> counts;
    for (const QPointer<QWidget> &page : pages)
        if (page)
            for (const velorinTabView *result : page->findChildren<velorinTabView *>())
                for (jnxAbstractView *view : result->views())
                    counts.insert(view, view->drawCount());
    return counts;
}

void velorinProjectChangeWatcher::markChanged()
{
    edited = true;
    emit changed();
}

void velorinProjectChangeWatcher::onButtonClicked()
{
    markChanged();
    // A click may have added fields (a new power plant): watch them once built.
    QTimer::singleShot(0, this, &velorinProjectChangeWatcher::watchFields);
}

void velorinProjectChangeWatcher::watchFields()
{
    // Only signals of the user's own edits, or of values set programmatically
    // in answer to them; each field is connected once.
    const Qt::ConnectionType once = Qt::UniqueConnection;
    for (const QPointer<QWidget> &page : qAsConst(pages)) {
        if (!page)
            continue;
        for (QWidget *field : page->findChildren<QWidget *>()) {
            if (inResultView(field))
                continue;
            if (auto *edit = qobject_cast<QLineEdit *>(field))
                connect(edit, &QLineEdit::textEdited, this, &velorinProjectChangeWatcher::markChanged, once);
            else if (auto *combo = qobject_cast<QComboBox *>(field))
                connect(combo, qOverload<int>(&QComboBox::activated), this,
                        &velorinProjectChangeWatcher::markChanged, once);
            else if (auto *spin = qobject_cast<QSpinBox *>(field))
                connect(spin, qOverload<int>(&QSpinBox::valueChanged), this,
                        &velorinProjectChangeWatcher::markChanged, once);
            else if (auto *real = qobject_cast<QDoubleSpinBox *>(field))
                connect(real, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
                        &velorinProjectChangeWatcher::markChanged, once);
            else if (auto *date = qobject_cast<QDateTimeEdit *>(field))
                connect(date, &QDateTimeEdit::dateTimeChanged, this, &velorinProjectChangeWatcher::markChanged,
                        once);
            else if (auto *button = qobject_cast<QAbstractButton *>(field);
                     button && !exportsOnly(button) && !runsOnly(button))
                connect(button, &QAbstractButton::clicked, this, &velorinProjectChangeWatcher::onButtonClicked,
                        once);
        }
    }
}
