#pragma once

#include <QFrame>

class QColor;
class velorinPlotGridPrivate;

// A frame that lays out widgets row after row in a fixed number of columns;
// the last widget spans to the end of its row.
//
// The GUI toolkit's cell grid (velorinGrid) is this class: it derives from it,
// calls the protected constructor with its scrolling switch, and forwards
// updateGrid() and clearGrid() to update() and clear(). Its colours stay unused.
class velorinPlotGrid : public QFrame
{
    Q_OBJECT

public:
    // A scrollable grid of the given number of columns, white on black text.
    explicit velorinPlotGrid(const int &columns, QWidget *parent = nullptr);
    ~velorinPlotGrid() override;

    // Appends the widget (which becomes a child of the viewport) and places all widgets.
    void addWidget(QWidget *widget);
    // Takes the widget out of the grid, deletes it and places the others again.
    // A widget that the grid does not hold is left alone.
    void removeWidget(QWidget *widget);
    // Removes and deletes every widget.
    void removeAllWidgets();

    // Takes every widget out of the layout; they stay in the list, unplaced.
    void clear();
    void placeWidgets();

    int numberOfWidgets() const;
    // The widget of layout item i, in placement order (0 <= i < numberOfWidgets()).
    QWidget *widget(int i) const;
    // The widget that carries the cells.
    QWidget *viewport() const;

    // Row stretch 1 when more than one widget is visible, else 0 (not a repaint).
    void update();

    void setBackgroundColor(const QColor &color);
    void setForegroundColor(const QColor &color);
    void updateStyleSheet();

public slots:
    // Places the widgets again in that many columns.
    void setNumberOfColumns(const int &columns);

protected:
    // The viewport sits in a scroll area only when scrollable is true.
    velorinPlotGrid(const int &columns, bool scrollable, QWidget *parent);

private:
    velorinPlotGridPrivate *d;
};
