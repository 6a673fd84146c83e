#pragma once

#include <QFrame>
#include <QList>
#include <QStringList>

class QLineEdit;
class QSignalMapper;
class jnxAbstractView;
class velorinGroupBox;
class velorinLineEdit;

// The settings form (inspector) of one view shown in a view layout. A form is
// given its view once through setView(); update() reads the view into the
// form, updateView() writes the form into the view. Both are slots so that
// invoking them by name runs the most derived form's operation; update()
// hides the widget's repaint request of the same name.
//
// A concrete form keeps an applying flag: false while update() fills the
// fields, so that the change signals of the fields, all connected to
// updateView(), write nothing back during the fill.
class velorinAbstractViewInspectorSettings : public QFrame
{
    Q_OBJECT

public:
    explicit velorinAbstractViewInspectorSettings(QWidget *parent = nullptr);
    ~velorinAbstractViewInspectorSettings() override;

    // Keeps the view (null for a view of another class than the form's) and reads it.
    virtual void setView(jnxAbstractView *view) = 0;

public slots:
    // Nothing in the base.
    virtual void updateView();
    // Nothing in the base.
    virtual void update();

protected:
    // A text field: a line edit holding text, left-aligned, showing its start.
    static velorinLineEdit *createTextField(const QString &text);
    // Sets the text and shows its beginning.
    static void setFieldText(QLineEdit *field, const QString &text);

    // The label and tag of row i (from 0) of a list of names: "<prefix> <i + 1>".
    static QString rowTag(const QString &prefix, int i);
    // The rows "<prefix> 1", "<prefix> 2", ... of the box that are visible,
    // counted up to the first one that is not.
    static int numberOfShownRows(velorinGroupBox *box, const QString &prefix);
    // Brings the text rows "<prefix> 1", "<prefix> 2", ... of the box in line
    // with the names: rows beyond the names are hidden and emptied, the others
    // shown holding their name; missing rows are added, and the mapper maps
    // their editingFinished() to their index. Rows are never removed.
    static void updateNameRows(velorinGroupBox *box, const QString &prefix, const QStringList &names,
                               QSignalMapper *mapper);

    // Leaves the rows of the boxes unlaid out until it goes, then lays them
    // out once: each row shown in a shown box would lay the box out at once,
    // at a cost that grows with its rows.
    class LaidOutOnceWhileRowsChange
    {
    public:
        explicit LaidOutOnceWhileRowsChange(const QList<velorinGroupBox *> &boxes);
        ~LaidOutOnceWhileRowsChange();

    private:
        Q_DISABLE_COPY(LaidOutOnceWhileRowsChange)
        const QList<velorinGroupBox *> boxes;
    };

    // The page of the form: the boxes stacked top to bottom, every field 125
    // pixels wide, in a scroll area as wide as they are, without horizontal
    // scroll bar. The form takes a fixed width and all the height it is given.
    void buildPage(const QList<velorinGroupBox *> &boxes);
};
