#pragma once

#include "jnxAbstractView.h"

#include <QColor>
#include <QStringList>
#include <QVector>

class QFont;
class velorinChartViewPrivate;

// A short series of named values shown as a pie, a pie with depth or bars,
// with a title and a legend. Setters of data and appearance do not repaint:
// callers call update().
class velorinChartView : public jnxAbstractView
{
    Q_OBJECT

public:
    enum Type { BarChart = 0, PieChart = 1, DepthPieChart = 2 };
    enum LegendType { LegendList = 0, LegendLabels = 1 };

    velorinChartView();
    ~velorinChartView() override;

    // Registers the class with the framework's view factory.
    static bool registered();

    QString identifier() const override;
    QWidget *widget() override;
    // Keeps everything: values, names, colours, title and pieces stay.
    void clear() override;

    void setData(const QVector<double> &values);
    // Each string is read as a number; one that is not a number gives 0.
    void setData(const QStringList &values);
    QVector<double> data() const;
    // The values in the shortest form that reads back to each, as setData(QStringList) reads them.
    QStringList dataStringList() const;

    // Names and colour names as set; update() fills in what is missing.
    void setNames(const QStringList &names);
    QStringList names() const;
    void setColors(const QStringList &colors);
    QStringList colors() const;

    void setTitle(const QString &title);
    const QString &title() const;

    void addPiece(QString name, QColor color, double percentage, double value);

    // Pixel sizes of the title and of the legend and label texts.
    void setTitleSize(const int &size);
    int titleSize() const;
    void setLegendSize(const int &size);
    int legendSize() const;

    void setForegroundColor(const QColor &color);
    void setBackgroundColor(const QColor &color);
    const QColor &foregroundColor() const;
    const QColor &backgroundColor() const;
    // Restyles the widget, then update().
    void updateColors();

    void setType(Type type);
    void setLegendType(LegendType type);
    void setShadows(bool shadows);
    void setFont(const QFont &font);

public slots:
    // Rebuilds the pieces from the values, names and colours and repaints.
    void update() override;
    void onExport();

private:
    velorinChartViewPrivate *d;
};

jnxAbstractView *createChartView();
