/*
 * Copies the plants and scalar parameters of three models into plain tables, so the inline
 * formulas can run later without going back to those models.
 */
#include "ProducerRates.h"

#include "Control.h"
#include "Emission.h"
#include "PlantView.h"
#include "Tax.h"
#include "Utility.h"
#include "Wealth.h"

ProducerRates::Plants::Plants(const Power* plants)
{
    const PlantView view(plants);
    m_count = view.count();
    m_plants.reserve(static_cast<std::size_t>(m_count));
    for (int i = 0; i < m_count; ++i)
        m_plants.push_back({view.capacity(i), view.cost(i), view.emission(i)});
}

// A null utility gives elasticity 0, and a null tax gives rate 0 with m_taxed false. Changes made
// to the models afterwards do not reach this object.
ProducerRates::ProducerRates(const Control& control, const Emission& emission, const Wealth& wealth)
    : m_controlPlants(control.plants()),
      m_emissionPlants(emission.plants()),
      m_wealthPlants(wealth.plants()),
      m_elasticity(control.utility() ? control.utility()->getElasticity() : 0.0),
      m_taxed(control.tax() != nullptr),
      m_allocation(control.tax() ? control.tax()->getInitialAllocation() : 0.0),
      m_taxRate(control.tax() ? control.tax()->getTaxRate() : 0.0),
      m_otcProduction(wealth.getOtcProduction()),
      m_otcPrice(wealth.getOtcPrice())
{
}
