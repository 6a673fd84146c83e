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
// The entries are found by their plot item in an index of their own: a change
// of one entry costs the same however many entries the legend holds.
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

public slots:
    // An entry of as many widgets as before is updated in place; one that
    // gains or loses widgets is made again by the base legend.
    void updateLegend(const QVariant &itemInfo, const QList<QwtLegendData> &data) override;

protected:
    void updateWidget(QWidget *widget, const QwtLegendData &data) override;
    // Watches the resizes of the plot it is placed in.
    bool event(QEvent *event) override;

private:
    // Shows the entry's title, broken into lines that fit when entries are broken.
    void fit(QwtLegendLabel *label) const;
    void fitAll() const;

    bool broken = false;
    QHash<const QwtPlotItem *, QList<QWidget *>> entries;
};
