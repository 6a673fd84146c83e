#pragma once

#include "velorinAbstractViewInspectorSettings.h"

class QColor;
class velorinPlot3DViewInspectorSettingsPrivate;

// The settings form of a 3-D surface view: the title, the three axis titles
// and the colour legend's title, three font sizes, whether the coordinate
// system is a full box and whether the colour legend is shown, and the
// background and foreground colours. The legend orientation is carried over
// from the view and written back unchanged: the form does not show it.
class velorinPlot3DViewInspectorSettings : public velorinAbstractViewInspectorSettings
{
    Q_OBJECT

public:
    explicit velorinPlot3DViewInspectorSettings(QWidget *parent = nullptr);
    ~velorinPlot3DViewInspectorSettings() override;

    // Keeps the view when it is a velorinPlot3DView (else none), then update().
    void setView(jnxAbstractView *view) override;

    void setMainTitle(const QString &title);
    void setAxisTitleX(const QString &title);
    void setAxisTitleY(const QString &title);
    void setAxisTitleZ(const QString &title);
    void setLegendTitle(const QString &title);
    void setTitleSize(const int &size);
    void setAxesTitleSize(const int &size);
    void setLegendSize(const int &size);
    void setLegendVisible(bool visible);
    void setLegendOrientation(int orientation);
    void setBoxVisible(bool visible);
    void setBackgroundColor(const QColor &color);
    void setForegroundColor(const QColor &color);

public slots:
    // Writes all thirteen settings into the view and redraws it.
    void updateView() override;
    // Reads the view into the fields and redraws the view; writes nothing back.
    void update() override;

private:
    velorinPlot3DViewInspectorSettingsPrivate *d;
};
