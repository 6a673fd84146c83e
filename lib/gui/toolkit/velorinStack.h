#pragma once

#include <QFrame>

class velorinStackPrivate;

// A stack of pages, one shown at a time, inside a frameless scroll area.
// Its width is the animatable property "width": setting it fixes the frame's
// width, so the stack can slide open and shut; while it is narrower than its
// page the scroll area shows scroll bars.
// Added pages become children of the stack; removed pages go back to the caller.
class velorinStack : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(int width READ width WRITE setWidth)

public:
    explicit velorinStack(QWidget *parent = nullptr);
    ~velorinStack() override;

    int addWidget(QWidget *widget);
    // Takes the page out of the stack without destroying it.
    void removeWidget(QWidget *widget);
    // Takes every page out of the stack without destroying any.
    void removeWidgets();

    QWidget *widget(int index) const;
    int count() const;
    QWidget *currentWidget() const;
    int currentIndex() const;
    void setCurrentIndex(int index);
    void setCurrentWidget(QWidget *widget);

public slots:
    // Fixes the frame's width.
    void setWidth(int width);

private:
    velorinStackPrivate *d;
};
