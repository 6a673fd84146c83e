#pragma once

#include "velorinAbstractViewInspectorSettings.h"

class QColor;
class velorinChartViewInspectorSettingsPrivate;

// The settings form of a chart view, or of a multiple view of charts. For a
// single chart it edits the chart's title, sizes and colours. For a multiple
// view it edits the title bar's title and size, the colours of the multiple
// view and of every chart, the charts' title and legend sizes, the name of
// each chart (one row per chart, hidden and never removed when the charts
// become fewer) and the number of columns of the charts.
class velorinChartViewInspectorSettings : public velorinAbstractViewInspectorSettings
{
    Q_OBJECT

public:
    explicit velorinChartViewInspectorSettings(QWidget *parent = nullptr);
    ~velorinChartViewInspectorSettings() override;

    // A velorinMultipleViews selects the multiple-view mode, a velorinChartView
    // the single-chart mode; a view of another class leaves the form without
    // a target. Then update().
    void setView(jnxAbstractView *view) override;

    // Brings the chart rows, and whether the chart-name controls are shown,
    // in line with the charts.
    void updateChartsName();

    void setMainTitle(const QString &title);
    void setTitleSize(const int &size);
    void setChartNameSize(const int &size);
    void setLegendSize(const int &size);
    void setBackgroundColor(const QColor &color);
    void setForegroundColor(const QColor &color);
    void setBorderColor(const QColor &color);

public slots:
    // Writes every field into the chart, or into the multiple view and its charts.
    void updateView() override;
    // Reads the chart, or the multiple view and its charts anew, into the
    // fields; writes nothing back.
    void update() override;

protected slots:
    // Chart i takes the text of its row and repaints; i beyond the charts does nothing.
    void updateChartName(int i);
    // The multiple view lays its charts out in n columns; nothing for a single chart.
    void updateNumberOfColumnsOfViews(const int &n);

private:
    velorinChartViewInspectorSettingsPrivate *d;
};
