#pragma once

#include "velorinPlotGrid.h"

// The cell grid of the forms and of the grid view: widgets row after row in a
// fixed number of columns, the last one spanning to the end of its row. It is
// the plotting library's grid without colours, scrolling only when asked to.
class velorinGrid : public velorinPlotGrid
{
    Q_OBJECT

public:
    // With scrollable set the cells sit in a frameless scroll area.
    velorinGrid(const int &columns, bool scrollable, QWidget *parent = nullptr);
    ~velorinGrid() override;

    // Takes every widget out of the cell layout; they stay listed and alive.
    void clearGrid();
    // Row stretch 1 when more than one listed widget is visible, else 0.
    void updateGrid();
};
