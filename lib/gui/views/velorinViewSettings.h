#pragma once

#include <QFrame>

class QMetaObject;
class jnxAbstractView;
class velorinAbstractViewInspectorSettings;
class velorinViewSettingsPrivate;

// The settings pane of a view layout: a stack holding the settings form of
// the view, which slides open and shut over one second, left of the side
// pane with the Setting, Export and Full-screen actions.
//
// The form is picked by the view's class, tested in this order:
// velorinPlotView, velorinPlot3DView, velorinChartView, velorinMultipleViews.
// Each class gets the form whose create function is registered for it (the
// plot, 3-D plot and chart forms unless replaced), a multiple view the chart
// form; a view of any other class, or of a class whose form was unregistered,
// gets no form and the stack stays empty.
class velorinViewSettings : public QFrame
{
    Q_OBJECT

public:
    // Makes a new settings form with the given parent.
    typedef velorinAbstractViewInspectorSettings *(*InspectorCreator)(QWidget *parent);

    explicit velorinViewSettings(QWidget *parent = nullptr);
    ~velorinViewSettings() override;

    // Registers the create function of the forms for views of viewClass:
    // velorinPlotView, velorinPlot3DView or velorinChartView (false, registering
    // nothing, for any other class). A later registration replaces an earlier
    // one; null removes it.
    static bool registerInspector(const QMetaObject &viewClass, InspectorCreator creator);

    // Destroys the current form, then builds, fills and shows the one of the view's class.
    void updateView(jnxAbstractView *view);
    velorinAbstractViewInspectorSettings *currentViewInspector() const;
    bool fullScreenState() const;
    // The side pane's size.
    QSize sizeHint() const override;
    // As high as the side pane needs: the settings form, folded away or
    // not, never makes the view's panel taller.
    QSize minimumSizeHint() const override;

signals:
    void switchFullScreen(bool full);
    void exportView();

protected slots:
    // Slides the stack open to the form's width plus 10, or shut to 0.
    void onShowSettings(bool show);

private:
    velorinViewSettingsPrivate *d;
};
