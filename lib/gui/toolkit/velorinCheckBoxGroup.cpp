/*
 * Makes check boxes act like radio buttons: a QButtonGroup holds them by list position and allows
 * one checked box at a time. The selection lives in that group alone, which the accessors ask and
 * whose clicks are passed on as checkBoxClicked.
 */
#include "velorinCheckBoxGroup.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>

class velorinCheckBoxGroupPrivate
{
public:
    QButtonGroup *group = nullptr;
};

velorinCheckBoxGroup::velorinCheckBoxGroup(const QStringList &items, const unsigned int &checkedId, QWidget *parent)
    : QFrame(parent), d(new velorinCheckBoxGroupPrivate)
{
    // Exclusive as created; owned by the frame so that it lives as long as its boxes.
    d->group = new QButtonGroup(this);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    for (int id = 0; id < items.size(); ++id) {
        auto *box = new QCheckBox(items.at(id));
        box->setFocusPolicy(Qt::NoFocus);
        // The explicit id matters: without it the group would number the boxes from -2 downwards.
        d->group->addButton(box, id);
        layout->addWidget(box);
        // A caller's -1 arrives as a huge unsigned value and matches no box.
        if (static_cast<unsigned int>(id) == checkedId)
            box->setCheckState(Qt::Checked);
    }

    connect(d->group, &QButtonGroup::idClicked, this, &velorinCheckBoxGroup::checkBoxClicked);

    setFocusPolicy(Qt::NoFocus);
    setObjectName("none");
}

velorinCheckBoxGroup::~velorinCheckBoxGroup()
{
    delete d;
    d = nullptr;
}

int velorinCheckBoxGroup::checkedId() const
{
    return d->group->checkedId();
}

void velorinCheckBoxGroup::setCheckedId(const int &id)
{
    // The group unchecks the former box itself. No box has the id -1, so this cannot clear the
    // selection.
    if (QAbstractButton *box = d->group->button(id))
        box->setChecked(true);
}

QString velorinCheckBoxGroup::currentText() const
{
    const QAbstractButton *box = d->group->checkedButton();
    return box ? box->text() : QString();
}
