#pragma once

#include "jnxAbstractView.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVector>

#include <qwt3d_types.h>

template <typename T>
class jnxContainerVector;
class velorinPlot3DSurface;
class velorinPlot3DViewPrivate;
class QWidget;

// A shaded, rotatable surface z = f(x, y) given on a rectangular grid, with a
// title, three axis titles and a colour legend. The view keeps pointers to the
// three data vectors: their owner keeps them alive and unchanged while the
// view may read them (dataX(), content(), isolines(), ...).
class velorinPlot3DView : public jnxAbstractView
{
    Q_OBJECT

public:
    enum LegendOrientation { LegendVertical = 0, LegendHorizontal = 1 };
    enum Scale { LinearScale = 0, LogScale = 1 };

    explicit velorinPlot3DView(QWidget *parent = nullptr);
    ~velorinPlot3DView() override;

    // Registers the view type "velorinPlot3DView" with the framework's view factory.
    static bool registered();

    QString identifier() const override;
    // The surface text data: "1", then the count and values of x, y and z,
    // one a line, each value in the shortest form that reads back to it.
    QString content() const override;
    bool writeContent(const std::function<bool(const QByteArray &piece)> &write) const override;
    qint64 contentSizeHint() const override;
    // Repaints; data and settings stay.
    void clear() override;
    // The widget to lay out, a plain one: the OpenGL plot moves into it when
    // it is first shown.
    QWidget *widget() override;

    // Node k = nx * j + i is (x[i], y[j], z[k]). Null vectors are refused (the
    // call is ignored); a z shorter than nx * ny is kept but draws nothing.
    void setData(const jnxContainerVector<double> *x, const jnxContainerVector<double> *y,
                 const jnxContainerVector<double> *z);
    // The same with the surface's own vectors and its mesh as made: the
    // view keeps a pointer to the surface, which its owner keeps alive and
    // unchanged while the view may read it.
    void setSurface(const velorinPlot3DSurface *surface);
    // The table of the surface's colours when they are the plot's standard
    // ones, for a surface prepared with its colours; else empty.
    Qwt3D::ColorVector colourTable() const;
    const jnxContainerVector<double> *dataX() const;
    const jnxContainerVector<double> *dataY() const;
    const jnxContainerVector<double> *dataZ() const;
    // The colour legend's range: the least and greatest z of the surface drawn.
    void legendLimits(double &start, double &stop) const;
    long long numberOfPointsX() const;
    long long numberOfPointsY() const;
    long long numberOfPointsZ() const;

    // Level lines of the surface where the coordinate other than first and
    // second (0 = x, 1 = y, 2 = z) equals level; line n is firstValues[n],
    // secondValues[n]. Reads only the data vectors: safe off the GUI thread.
    void isolines(int first, int second, double level, QList<QVector<double> > &firstValues,
                  QList<QVector<double> > &secondValues) const;

    void setTitle(const QString &title);
    QString title() const;
    void setTitleSize(const int &size);
    int titleSize() const;
    void setAxisTitleX(const QString &title);
    void setAxisTitleY(const QString &title);
    void setAxisTitleZ(const QString &title);
    QString axisTitleX() const;
    QString axisTitleY() const;
    QString axisTitleZ() const;
    void setAxisTitleSize(const int &size);
    int axisTitleSize() const;
    void setLegendTitle(const QString &title);
    QString legendTitle() const;
    void setLegendSize(const int &size);
    int legendSize() const;

    void setLegendVisible(bool visible);
    bool isLegendVisible() const;
    void setLegendOrientation(LegendOrientation orientation);
    int legendOrientation() const;
    void setBoxVisible(bool visible);
    bool isBoxVisible() const;
    void setForegroundColor(const QColor &color);
    QColor foregroundColor() const;
    void setBackgroundColor(const QColor &color);
    QColor backgroundColor() const;

    // Limits of the first axis of a direction; min >= max gives (max - 0.5, max + 0.5).
    void setAxisScaleX(const double &min, const double &max);
    void setAxisScaleY(const double &min, const double &max);
    void setAxisScaleZ(const double &min, const double &max);
    // LogScale is base 10; any other value is linear.
    void setAxisScaleX(Scale scale);
    void setAxisScaleY(Scale scale);
    void setAxisScaleZ(Scale scale);

    void setStyleSheet(const QString &styleSheet);

public slots:
    // Rebuilds the drawing data and repaints (only with a valid OpenGL context).
    void update() override;
    // Asks for a file and writes a picture of the view (PDF, SVG, PostScript or
    // image). The dialog is gone before the writing starts; a busy cursor and
    // a note of the file stand while it lasts.
    void onExport();

private:
    velorinPlot3DView(const velorinPlot3DView &) = delete;
    velorinPlot3DView &operator=(const velorinPlot3DView &) = delete;

    // Null once the widget went with a parent widget.
    QPointer<velorinPlot3DViewPrivate> d;
};

// The create function of the view factory: a new view without parent.
jnxAbstractView *createPlot3DView();
