#pragma once

#include <qwt_legend.h>

class QwtLegendLabel;

// The checkable legend of a 2-D plot view. Over or under the canvas, where
// the plot sets its width, an entry wider than the plot is broken into lines
// at its blanks, so that it reads whole however narrow the plot is.
class velorinPlotLegend : public QwtLegend
{
    Q_OBJECT

public:
    explicit velorinPlotLegend(QWidget *parent = nullptr);
    ~velorinPlotLegend() override;

    // True over or under the canvas: entries are broken to the plot's width.
    void setEntriesBroken(bool on);

    // Fits the entries again when the plot that holds the legend is resized.
    bool eventFilter(QObject *watched, QEvent *event) override;

protected:
    void updateWidget(QWidget *widget, const QwtLegendData &data) override;
    // Watches the resizes of the plot it is placed in.
    bool event(QEvent *event) override;

private:
    // Shows the entry's title, broken into lines that fit when entries are broken.
    void fit(QwtLegendLabel *label) const;
    void fitAll() const;

    bool broken = false;
};
