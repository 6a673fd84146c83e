#pragma once

#include "velorinAbstractViewInspectorSettings.h"

class QColor;
class velorinPlotCurve;
class velorinPlotViewInspectorSettingsPrivate;

// The settings form of a 2-D plot view: titles, font sizes, grid, legend,
// a name and a colour row per curve, the opacity of the areas under the
// curves and the plot colours. Curve rows grow with the curves and are
// hidden, never removed, when the curves become fewer.
class velorinPlotViewInspectorSettings : public velorinAbstractViewInspectorSettings
{
    Q_OBJECT

public:
    explicit velorinPlotViewInspectorSettings(QWidget *parent = nullptr);
    ~velorinPlotViewInspectorSettings() override;

    // Keeps the view when it is a velorinPlotView (else none), then update().
    void setView(jnxAbstractView *view) override;

    // Brings the curve rows in line with the view's curves. Of many rows to
    // make, set or hide, a slice is done at once and the others on the next
    // turns of the event loop. With the number of curves kept, the rows made
    // so far are revisited: each shows its curve's title and colour, but for
    // a name typed or a colour picked in the form, which its curve takes.
    void updateCurves();

    void setMainTitle(const QString &title);
    void setAxisTitleX(const QString &title);
    void setAxisTitleY(const QString &title);
    void setTitleSize(const int &size);
    void setAxesTitleSize(const int &size);
    void setLegendSize(const int &size);
    void setAlphaCurveAreaColor(const int &alpha);
    void setLegendVisible(bool visible);
    void setGridVisible(bool visible);
    void setLegendPosition(int position);
    void setBackgroundColor(const QColor &color);
    void setForegroundColor(const QColor &color);

public slots:
    // Writes every field into the view, then updates the curve rows.
    void updateView() override;
    // Reads the view into the fields, then writes them all back once, so that
    // a size the form clamped reaches the view at once.
    void update() override;

protected slots:
    // Curve i takes the text of its name row; i beyond the curves does nothing.
    void updateCurveName(int i);
    // Curve i takes the colour of its colour row and the view redraws; i
    // beyond the curves does nothing.
    void updateCurveColor(int i);
    // Every curve takes the colour of its row; the view redraws once.
    void updateCurvesColor(const QColor &color);

private:
    // Curve i of curves takes the colour of its colour row, the view not
    // redrawn; false when there is no such curve or row, or the curve has
    // that colour already.
    bool applyCurveColor(const QList<velorinPlotCurve *> &curves, int i);
    // Row i, made already, shows the title and colour curve i of curves has
    // now, but for a name the user typed or a colour the user picked there,
    // which curve i takes instead; true when the curve took a colour (the
    // view is not redrawn).
    bool refreshRow(const QList<velorinPlotCurve *> &curves, int i);
    // Row i shows and holds the title and colour of curve i of curves,
    // made when missing.
    void bringRow(const QList<velorinPlotCurve *> &curves, int i);
    // Row i is hidden, its name emptied.
    void hideRow(int i);
    // A slice of the rows still to make, set or hide, the next one asked for
    // a later turn of the event loop; rows done before are left as they are.
    // Curves that came or went since the rows were started bring them in line
    // anew (updateCurves()).
    void bringNextRows();

    velorinPlotViewInspectorSettingsPrivate *d;
};
