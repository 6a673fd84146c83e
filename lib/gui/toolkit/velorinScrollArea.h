#pragma once

#include <QScrollArea>

class velorinScrollAreaPrivate;

// A frameless, margin-free scroll area that resizes its widget: the holder of
// a form's columns of group boxes. It asks for the width its widget prefers,
// for columns (velorinColumnLayout) the width they take at the area's
// height, and needs the width its widget needs, each with room for the
// vertical scroll bar. While group boxes end below the visible part, a line
// at its bottom (object name "moreBelow") names them once each, a box within
// a named one being part of it: "More below: <titles>". A box that is part of
// a section of the form (one of its entries) is named by the section's title,
// given as its partProperty. The line takes its room from the viewport, so
// that it covers no row.
class velorinScrollArea : public QScrollArea
{
    Q_OBJECT

public:
    // The property of a group box that names the section it is part of.
    static const char *const partProperty;

    explicit velorinScrollArea(QWidget *parent = nullptr);
    ~velorinScrollArea() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    // A change of the widget's size hint reaches the holder of the area.
    bool viewportEvent(QEvent *event) override;
    // Another height may ask for other columns.
    void resizeEvent(QResizeEvent *event) override;

private:
    // The area's width for a widget that wide.
    int widthFor(int widgetWidth) const;
    // The titles of the group boxes that end below that ordinate of the viewport.
    QStringList titlesBelow(int bottom) const;
    // Names them in the line below the viewport.
    void updateMoreBelow();

    velorinScrollAreaPrivate *d;
};
