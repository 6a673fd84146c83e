#pragma once

#include "velorinHJB2DStencil.h"

#include <ProducerRates.h>

#include <memory>
#include <vector>

class Spot;
class velorinData;

// Evaluates the models of a data set at the points of a grid and gives each
// point's row of the HJB operator. The control law, emission and wealth are
// read through tables of their plants taken once, and the spot model through
// a duplicate, evaluated once per grid row (its drift and diffusion depend
// on the spot price alone); the data set's objects are only read.
//
// A row depends on the point only through the grid row and the plants that
// run: with few plants and no more grid rows times patterns of running
// plants than points, the row of each grid row and pattern is computed once
// and reused.
class velorinHJB2DPointCoefficients
{
public:
    // The data set's spot, control, emission, wealth, utility and tax must be
    // set; y holds the spot prices of the ny grid rows, dx and dy are the
    // grid steps, points the number of points to be asked for.
    velorinHJB2DPointCoefficients(const velorinData &data, const double *y, int ny, double dx, double dy,
                                  long long points);
    ~velorinHJB2DPointCoefficients();

    velorinHJB2DPointCoefficients(const velorinHJB2DPointCoefficients &) = delete;
    velorinHJB2DPointCoefficients &operator=(const velorinHJB2DPointCoefficients &) = delete;

    // The row of a point of grid row j (spot price y[j]) under the control
    // that is optimal for the value V and its emission derivative dVde.
    const velorinHJB2DStencil &at(int j, double dVde, double V)
    {
        const double s = m_y[j];
        if (m_patterns == 0) {
            m_rates.optimalHJB(s, dVde, V, m_control.data());
            m_row = withControl(j);
            return m_row;
        }
        const std::size_t k = static_cast<std::size_t>(j) * m_patterns + m_rates.optimalHJBPattern(s, dVde, V);
        if (!m_known[k])
            computeRow(j, k);
        return m_rows[k];
    }

private:
    // The row of grid row j under the control in m_control.
    velorinHJB2DStencil withControl(int j);
    // The spot coefficients of grid row j, computed when first asked for.
    const velorinHJB2DStencil &spotTerms(int j);
    // Row k of the table: grid row j, the pattern of running plants k mod
    // the number of patterns.
    void computeRow(int j, std::size_t k);

    std::unique_ptr<Spot> m_spot;
    const ProducerRates m_rates;
    const double m_elasticity;
    const double *m_y;
    const double m_dx;
    const double m_dy;
    // Patterns of running plants per grid row in the table; 0 without a
    // table.
    const std::size_t m_patterns;
    std::vector<velorinHJB2DStencil> m_rows;
    std::vector<char> m_known;
    std::vector<velorinHJB2DStencil> m_spotRows;
    std::vector<char> m_spotKnown;
    velorinHJB2DStencil m_row;
    std::vector<double> m_control;
    std::vector<double> m_spotState;
    std::vector<double> m_drift;
    std::vector<std::vector<double> > m_diffusion;
};
