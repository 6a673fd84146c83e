#pragma once

#include <QFrame>

class velorinCheckBoxGroupPrivate;

// A row of exclusive check boxes, one per item; a box's id is its position
// in the item list (for the "Yes"/"No" groups 0 is Yes).
class velorinCheckBoxGroup : public QFrame
{
    Q_OBJECT

public:
    // Checks the box of checkedId; an id beyond the items leaves all unchecked.
    velorinCheckBoxGroup(const QStringList &items, const unsigned int &checkedId, QWidget *parent = nullptr);
    ~velorinCheckBoxGroup() override;

    // The id of the checked box, -1 when none is checked.
    int checkedId() const;
    // Checks that box without emitting checkBoxClicked; an id out of range is ignored.
    void setCheckedId(const int &id);
    // The text of the checked box, empty when none is checked.
    QString currentText() const;

signals:
    // The user clicked the box of that id (also when it was checked already).
    void checkBoxClicked(int id);

private:
    velorinCheckBoxGroupPrivate *d;
};
