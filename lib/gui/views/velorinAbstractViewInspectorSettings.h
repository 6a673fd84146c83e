#pragma once

#include <QFrame>

class jnxAbstractView;

// The settings form (inspector) of one view shown in a view layout. A form is
// given its view once through setView(); update() reads the view into the
// form, updateView() writes the form into the view. Both are slots so that
// invoking them by name runs the most derived form's operation; update()
// hides the widget's repaint request of the same name.
class velorinAbstractViewInspectorSettings : public QFrame
{
    Q_OBJECT

public:
    explicit velorinAbstractViewInspectorSettings(QWidget *parent = nullptr);
    ~velorinAbstractViewInspectorSettings() override;

    // Keeps the view (null for a view of another class than the form's) and reads it.
    virtual void setView(jnxAbstractView *view) = 0;

public slots:
    // Nothing in the base.
    virtual void updateView();
    // Nothing in the base.
    virtual void update();
};
