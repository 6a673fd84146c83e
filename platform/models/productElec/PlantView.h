#pragma once

#include "Power.h"
#include "PowerPlant.h"

// The plants of a Power as the producer's models read them during one call:
// straight from the set's contiguous array of plants when it keeps one, else
// through its getters. A null set holds no plant.
class PlantView
{
public:
    explicit PlantView(const Power* plants)
        : m_plants(plants)
    {
        if (!plants)
            return;
        m_array = plants->plant_array(m_count);
        if (!m_array)
            m_count = plants->number_of_plants();
    }

    int count() const { return m_count; }
    double capacity(int i) const { return m_array ? m_array[i].capacity() : m_plants->plant_capacity(i); }
    double cost(int i) const { return m_array ? m_array[i].cost() : m_plants->plant_cost(i); }
    double emission(int i) const { return m_array ? m_array[i].emission() : m_plants->plant_emission(i); }

private:
    const Power* m_plants;
    const PowerPlant* m_array = nullptr;
    int m_count = 0;
};
