/*
 * A thin layer over velorinPlotGrid: clearGrid and updateGrid forward to its clear and update.
 */
#include "velorinGrid.h"

velorinGrid::velorinGrid(const int &columns, bool scrollable, QWidget *parent)
    : velorinPlotGrid(columns, scrollable, parent)
{
}

velorinGrid::~velorinGrid() = default;

void velorinGrid::clearGrid()
{
    clear();
}

void velorinGrid::updateGrid()
{
    update();
}
