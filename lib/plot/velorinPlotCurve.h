#pragma once

#include "velorinPlotCurveSamples.h"

#include <qwt_interval.h>

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QVector>

class velorinPlotCurvePrivate;
class QwtPlotItem;

// A curve of a 2-D plot view: a Qwt curve plus the x and y intervals that
// views use to scale their axes. The curve's owner deletes it.
class velorinPlotCurve : public QObject
{
    Q_OBJECT

public:
    enum Style { CurveLines = 0, CurveDots = 1, CurveCrosses = 2 };

    explicit velorinPlotCurve(const QString &title);
    ~velorinPlotCurve() override;

    void setData(const QVector<QPointF> &samples);
    // Samples made on any thread, with what drawing them needs.
    void setData(const velorinPlotCurveSamples &samples);
    int dataSize() const;
    // The samples drawn, shared with the curve: readable on any thread.
    velorinPlotCurveSamples samples() const;
    double sampleX(const int &i) const;
    double sampleY(const int &i) const;

    // Stored as given, without test or reordering.
    void setInterval(const double &xmin, const double &xmax, const double &ymin, const double &ymax);
    const QwtInterval &intervalAxisX() const;
    const QwtInterval &intervalAxisY() const;

    QColor color() const;
    // A plain one-pixel pen of that colour.
    void setColor(const QColor &color);
    // Fills the area between the curve and its baseline.
    void setColorArea(const QColor &color);

    QString title() const;
    void setTitle(const QString &title);

    void setStyle(Style style);
    void setAntialiased(bool on);
    void showLegend(bool on);

    // The Qwt item drawn by the plot.
    QwtPlotItem *plotItem() const;

public slots:
    // Takes the curve off its plot.
    void detach();

private:
    Q_DISABLE_COPY(velorinPlotCurve)
    velorinPlotCurvePrivate *d;
};
