#pragma once

#include "velorinTabView.h"

class velorinPDFViewPrivate;

// The result area of the probability-density tab: six plots of the
// distributions a Monte-Carlo run of the portfolio yields
// ("PDFElectricitySpotPrice", "PDFCumulatedCO2Emissions",
// "PDFCumulatedElectricityProduction", "PDFWealth", "PDFUtility",
// "PDFPenalityPaid"), each filling the area under its curves at opacity 20.
class velorinPDFView : public velorinTabView
{
    Q_OBJECT

public:
    explicit velorinPDFView(QWidget *parent = nullptr);
    ~velorinPDFView() override;

    // Empties the six plots; titles and area opacity stay.
    void clear();

private:
    velorinPDFViewPrivate *d;
};
