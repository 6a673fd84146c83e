#pragma once

#include <qwt_interval.h>
#include <qwt_samples.h>

#include <QColor>
#include <QObject>
#include <QString>
#include <QVector>

class velorinPlotHistogramPrivate;
class QwtPlotItem;

// A histogram of a 2-D plot view: Qwt interval columns plus the x and y
// intervals that views use to scale their axes. The owner deletes it.
class velorinPlotHistogram : public QObject
{
    Q_OBJECT

public:
    explicit velorinPlotHistogram(const QString &title = QString());
    // A copy owns a histogram of its own with the same title, columns, colours and intervals.
    velorinPlotHistogram(const velorinPlotHistogram &other);
    ~velorinPlotHistogram() override;

    void setData(const QVector<QwtIntervalSample> &samples);
    int dataSize() const;

    void setInterval(const double &xmin, const double &xmax, const double &ymin, const double &ymax);
    const QwtInterval &intervalAxisX() const;
    const QwtInterval &intervalAxisY() const;

    void setPen(const QColor &color);
    // Raised boxes of that colour with alpha 180, outlined in black.
    void setColor(const QColor &color);

    // The Qwt item drawn by the plot.
    QwtPlotItem *plotItem() const;

public slots:
    // Takes the histogram off its plot.
    void detach();

private:
    velorinPlotHistogram &operator=(const velorinPlotHistogram &) = delete;

    velorinPlotHistogramPrivate *d;
};
