#pragma once

#include "velorinPlotCurve.h"

#include <jnxAbstractView.h>

#include <qwt_interval.h>
#include <qwt_plot_item.h>

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>

class velorinPlotHistogram;
class velorinPlotViewPrivate;
class QwtColorMap;

// The 2-D plot view: curves and histograms on a Qwt plot with titles, axis
// scales, an optional checkable legend, an optional grid and rubber-band zoom.
// The view owns neither its curves nor its histograms; widget() is the plot.
class velorinPlotView : public jnxAbstractView
{
    Q_OBJECT

public:
    enum LegendPosition { LegendRight = 0, LegendBottom = 1, LegendLeft = 2, LegendTop = 3 };
    enum Scale { LinearScale = 0, LogScale = 1 };

    explicit velorinPlotView(QWidget *parent = nullptr);
    ~velorinPlotView() override;

    static bool registered();

    QString identifier() const override;
    // The curves as text: per curve its sample count, then one "x y" line per sample.
    QString content() const override;
    // The same text in pieces of about 64 KiB, each formatted as it is handed on.
    bool writeContent(const std::function<bool(const QByteArray &piece)> &write) const override;
    qint64 contentSizeHint() const override;
    // The curves attached while the draw count went past mark, their samples
    // as they are now.
    Drawing drawnSince(quint64 mark) const override;
    // Takes every item (curves, histograms, grid) off the plot; nothing is deleted.
    void clear() override;
    // clear(), then the axes of the plot before any item was attached: the
    // axis titles and ranges last set while the plot held none.
    void clearToEmpty();
    QWidget *widget() override;

    // Attaches the curve, unless the view holds maximumCurves, and gives it
    // the first panel colour no other curve
    // uses (with curves of a title alike: the colour of the first curve of
    // its title, and no legend entry of its own). A curve destroyed by its
    // owner leaves the list; null is ignored.
    velorinPlotView &operator<<(velorinPlotCurve *curve);
    // The most curves a view shows: each one's legend entry costs a time
    // that grows with the entries before it.
    static constexpr int maximumCurves = 2000;
    // What addCurves() does with a curve coloured by none of the panel's
    // colours: gives it a panel colour as operator<<() does, or lets it keep
    // its own (one chosen for it, such as a colour a document stores).
    enum OtherColors { PanelColorInstead, KeepOtherColors };
    // Each curve as operator<<() attaches it, in time linear in their count,
    // until the view holds maximumCurves: returns how many of them it took
    // (the first ones, null curves counted as taken).
    int addCurves(const QList<velorinPlotCurve *> &curves, OtherColors others = PanelColorInstead);
    // Attaches the histogram, whose bars rise from 0 (the y axis then takes
    // in 0); null is ignored.
    velorinPlotView &operator<<(velorinPlotHistogram *histogram);

    QList<velorinPlotCurve *> plotCurveList() const;
    // The first curve when title is empty, else the first curve of that title, else null.
    velorinPlotCurve *plotCurve(const QString &title) const;

    // Curves of one title (the pieces of one line) share a colour and the
    // legend entry of the first of them, which shows or hides them all.
    void setCurvesOfATitleAlike(bool on);

    void setCurveStyle(velorinPlotCurve::Style style);
    void setAlphaCurveAreaColor(int alpha);
    double alphaCurveAreaColor() const;
    void fillCurveArea();

    // Axis range min..max; when min >= max, max - 0.5..max + 0.5.
    void setAxisScaleX(const double &min, const double &max);
    void setAxisScaleY(const double &min, const double &max);
    void setAxisScaleX(const QwtInterval &interval);
    void setAxisScaleY(const QwtInterval &interval);
    void setAxisScaleX(Scale scale);
    void setAxisScaleY(Scale scale);
    // x values become seconds since 1970, with ticks on local calendar units
    // labelled by the unit they start (velorinTimeScaleEngine, velorinTimeScaleDraw).
    void setAxisScaleDrawDateX();
    // The y axis always takes in 0 (bars and densities rise from it).
    void setAxisFromZeroY(bool on);
    bool isAxisFromZeroY() const;
    // Axis ranges from the intervals of the visible curves.
    void updateAxes();
    // The current axes become the zoom base.
    void updateZoom();

    void setAxisMaxMajor(const int &n, const int &axis);
    void setAxisMaxMajorX(const int &n);
    void setAxisMaxMajorY(const int &n);
    void setAxisMaxMinor(const int &n, const int &axis);
    void setAxisMaxMinorX(const int &n);
    void setAxisMaxMinorY(const int &n);
    void enableAxisYright(bool on);
    void setAxisColorBarEnabled(const bool &on, const int &axis);
    // The axis shows map over interval (the axis takes the map) and gets exactly that range.
    void setAxisColorMap(const QwtInterval &interval, QwtColorMap *map, const int &axis);

    void setTitle(const QString &title);
    QString title() const;
    void setTitleSize(const int &size);
    int titleSize() const;
    void setAxisTitleX(const QString &title);
    void setAxisTitleY(const QString &title);
    void setAxisTitle(const QString &title, const int &axis);
    QString axisTitleX() const;
    QString axisTitleY() const;
    void setAxisTitleSizeX(const int &size);
    void setAxisTitleSizeY(const int &size);
    void setAxisTitleSize(const int &size, const int &axis);
    int axisTitleSize(const int &axis) const;

    // Removes any legend; true then inserts one at the right.
    void setLegendVisible(bool visible);
    bool isLegendVisible() const;
    void insertLegend(LegendPosition position);
    // A legend beside the canvas takes at most half the plot's width, one
    // over or under it at most half its height.
    void setLegendPosition(LegendPosition position);
    LegendPosition legendPosition() const;
    void setLegendSize(const int &size);
    int legendSize() const;

    void setGridVisible(bool visible);
    bool isGridVisible() const;

    void setBackgroundColor(const QColor &color);
    const QColor &backgroundColor() const;
    void setForegroundColor(const QColor &color);
    const QColor &foregroundColor() const;
    void updateColors();
    void setStyleSheet(const QString &styleSheet);

    // Writes the plot to path (format by suffix) on a 300 x 200 mm page;
    // false, with why in reason when given, when nothing was written.
    bool onRenderer(const QString &path, QString *reason = nullptr);

signals:
    void detach();

public slots:
    void update() override;
    // Asks for a file and writes the plot to it; a file that cannot be
    // written is told, with why.
    void onExport();

protected slots:
    // Legend check box: shows or hides the item and rescales the axes.
    void showItem(QwtPlotItem *item, bool on);

private slots:
    // A curve destroyed by its owner leaves the list and the drawing.
    void forgetCurve(QObject *curve);

private:
    Q_DISABLE_COPY(velorinPlotView)

    // The range rule shared by both axes.
    void setAxisRange(int axis, double min, double max);
    void setAxisTitleFontSize(int axis, int size);

    // True while the plot widget exists; otherwise logs a level-17 message.
    // A parent widget may destroy the plot before the view: every operation
    // then does nothing.
    bool plotExists() const;

    QPointer<velorinPlotViewPrivate> d;
};

jnxAbstractView *createPlotView();
