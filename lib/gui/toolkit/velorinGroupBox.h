#pragma once

#include <QGroupBox>
#include <QList>

class QLayout;
class QPushButton;
class velorinGroupBoxPrivate;

// A titled form box of rows, each a label and one field, laid out in a cell
// grid (two columns in every form). Fields are found again by their tag,
// which is the label text unless a tag is given. A link clicked in the box's
// What's-This help opens the document of that name in the folder doc beside
// the application folder.
class velorinGroupBox : public QGroupBox
{
    Q_OBJECT

public:
    velorinGroupBox(const QString &title, int columns, QWidget *parent = nullptr);
    ~velorinGroupBox() override;

    // Appends a label button and the field; a width of 0 leaves that width free.
    // The field is registered under tag, or under label when tag is empty;
    // a later row with the same key replaces the earlier one.
    void addRow(const QString &label, QWidget *field, const QString &tag = QString(),
                const unsigned int &labelWidth = 0, const unsigned int &fieldWidth = 0);
    // Appends one bare cell; nothing is registered.
    void addRow(QWidget *widget);
    // Destroys the cells of that row (as far as they exist) and forgets them.
    void removeRow(int row);
    int numberOfRows() const;

    // Null when the tag is unknown.
    QWidget *fieldFromTag(const QString &tag) const;
    // Null when the widget is not a field of this box.
    QPushButton *labelFromWidget(QWidget *field) const;
    // Shows or hides the field and its label.
    void setVisibleRow(QWidget *field, bool visible);
    // Off, rows added, shown or hidden are not laid out (each would lay out
    // every row of a shown box): a row added meanwhile takes the place below
    // the row before it, as the layout would give it. On again, all rows are
    // laid out once, on the next turn of the event loop.
    void setRowsLaidOut(bool on);

    // Fixed width of the cells at even positions: the labels of a two-column box.
    void setLabelsWidth(const unsigned int &width);
    // Fixed width of every registered field; combo boxes and date and time
    // edits take it as their least width and widen to their texts.
    void setFieldsWidth(const unsigned int &width);

    // A title wider than the rows widens the box unless elided: then it is
    // cut short with "..." where the box ends, and its tool tip shows it whole.
    void setTitleElided(bool elided);
    QSize minimumSizeHint() const override;

    // Stacks the boxes at the top of the layout, centred, without spacing.
    static void joinGroupBoxes(const QList<velorinGroupBox *> &boxes, QLayout *layout);
    // Gives all boxes common label and field widths; a width of 0 is left alone.
    static void resizeGroupBoxes(const QList<velorinGroupBox *> &boxes, const unsigned int &labelsWidth,
                                 const unsigned int &fieldsWidth);

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // The title as painted.
    QString shownTitle() const;

    velorinGroupBoxPrivate *d;
};
