/*
 * Computes the stencil rows of the 2-D schemes from the economic models, doing repeated work once.
 * The spot terms depend only on the grid row j and are cached on first use; the emission and
 * wealth terms depend on the control too and are added on top. With few plants, whole rows are
 * also tabled per control pattern.
 */
#include "velorinHJB2DPointCoefficients.h"

#include <Control.h>
#include <Emission.h>
#include <Spot.h>
#include <Utility.h>
#include <Wealth.h>
#include <velorinData.h>

namespace {

// The most plants for which the rows are tabled: 2^6 patterns per grid row.
const int tabledPlants = 6;

// The patterns per grid row of the table, 0 when there is none: there are
// too many plants, or more entries than points.
std::size_t tablePatterns(int plants, int ny, long long points)
{
    // Tested before the shift, which keeps the shift count small.
    if (plants > tabledPlants)
        return 0;
    const std::size_t patterns = std::size_t(1) << plants;
    // The table must not hold more entries than there are points to serve: 3 plants on 100 grid
    // rows make 800 entries, so fewer than 800 points give no table.
    return static_cast<long long>(patterns) * ny <= points ? patterns : 0;
}

} // namespace

// The table sizes are computed from members initialised earlier, so the class has to declare
// m_rates, m_patterns, m_rows and m_known in that order. y is kept as a pointer and must outlive
// this object.
velorinHJB2DPointCoefficients::velorinHJB2DPointCoefficients(const velorinData &data, const double *y, int ny,
                                                             double dx, double dy, long long points)
    : m_spot(data.spot()->duplicate()),
      m_rates(*data.control(), *data.emission(), *data.wealth()),
      m_elasticity(data.utility()->getElasticity()),
      m_y(y),
      m_dx(dx),
      m_dy(dy),
      m_patterns(tablePatterns(m_rates.controlCount(), ny, points)),
      m_rows(static_cast<std::size_t>(ny) * m_patterns),
      m_known(m_rows.size(), 0),
      m_spotRows(static_cast<std::size_t>(ny)),
      m_spotKnown(static_cast<std::size_t>(ny), 0),
      m_control(static_cast<std::size_t>(m_rates.controlCount())),
      m_spotState(1)
{
}

velorinHJB2DPointCoefficients::~velorinHJB2DPointCoefficients() = default;

const velorinHJB2DStencil &velorinHJB2DPointCoefficients::spotTerms(int j)
{
    const std::size_t row = static_cast<std::size_t>(j);
    if (!m_spotKnown[row]) {
        m_spotState[0] = m_y[j];
        m_spot->set_state(m_spotState);
        m_spot->drift_at_state(m_drift);
        m_spot->diffusion(m_diffusion);
        m_spotRows[row] = velorinHJB2DStencil::spotTerms(m_drift[0], m_diffusion[0][0], m_dy);
        m_spotKnown[row] = 1;
    }
    return m_spotRows[row];
}

// Reads the control from m_control, which must be filled beforehand. The cached spot row is only
// read; the result is a separate stencil.
velorinHJB2DStencil velorinHJB2DPointCoefficients::withControl(int j)
{
    const double *u = m_control.data();
    const double emissionRate = m_rates.totalEmission(u);
    const double rate = m_elasticity * m_rates.wealthDrift(m_y[j], u);
    return spotTerms(j).withEmission(emissionRate, rate, m_dx);
}

void velorinHJB2DPointCoefficients::computeRow(int j, std::size_t k)
{
    // The remainder is the control pattern: with 8 patterns, entry 21 has pattern 5. There must be
    // a table, since m_patterns = 0 would divide by zero, and j must be the grid row of entry k.
    m_rates.controlOfPattern(static_cast<unsigned>(k % m_patterns), m_control.data());
    m_rows[k] = withControl(j);
    m_known[k] = 1;
}
