#pragma once

#include <qwt_legend.h>

#include <QHash>

class QwtLegendLabel;
class QwtPlotItem;

// The checkable legend of a 2-D plot view. Over or under the canvas, where
// the plot sets its width, an entry wider than the plot is broken into lines
// at its blanks, so that it reads whole however narrow the plot is. A
// checked entry is drawn pressed in, its lower and right edges gray.
//
// The legend keeps its entries by their plot item in an index of its own (the
// base legend searches a list, and sets the focus chain of all its entries
// at each new one): an entry made, changed or removed costs the same however
// many entries the legend holds. The base legend's lookups by item
// (legendWidget()) find none: entryWidget() finds them, and renderLegend()
// draws them.
class velorinPlotLegend : public QwtLegend
{
    Q_OBJECT

public:
    explicit velorinPlotLegend(QWidget *parent = nullptr);
    ~velorinPlotLegend() override;

    // True over or under the canvas: entries are broken to the plot's width.
    void setEntriesBroken(bool on);

    // The first widget of the item's entry; null when it has none.
    QWidget *entryWidget(const QwtPlotItem *item) const;
    // Draws every checked entry's edges again (a style sheet set on the plot
    // gives the entries the palette it builds).
    void showEdges() const;

    // Fits the entries again when the plot that holds the legend is resized.
    bool eventFilter(QObject *watched, QEvent *event) override;

    bool isEmpty() const override;
    // Draws every entry, its symbol and title, into rect as the layout places
    // them at that size (a document or picture of the plot).
    void renderLegend(QPainter *painter, const QRectF &rect, bool fillBackground) const override;

public slots:
    // Makes, updates or removes the widgets of the item's entry, one per
    // piece of data; a new widget follows the last entry in the focus chain.
    void updateLegend(const QVariant &itemInfo, const QList<QwtLegendData> &data) override;

protected:
    void updateWidget(QWidget *widget, const QwtLegendData &data) override;
    // Watches the resizes of the plot it is placed in.
    bool event(QEvent *event) override;

private:
    // Shows the entry's title, broken into lines that fit when entries are
    // broken; true when its lines changed.
    bool fit(QwtLegendLabel *label) const;
    // Fits every entry; a legend that now takes other lines has the plot ask
    // its parent for other room.
    void fitAll() const;

    // Tell a click or check of an entry's widget as the base legend does.
    void entryClicked();
    void entryChecked(bool on);

    bool broken = false;
    QHash<const QwtPlotItem *, QList<QWidget *>> entries;
    // The item info of each entry widget.
    QHash<const QWidget *, QVariant> owners;
};
