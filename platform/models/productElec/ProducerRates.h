#pragma once

#include <algorithm>
#include <vector>

class Control;
class Emission;
class Power;
class Wealth;

// The control laws and rates of a Control, an Emission and a Wealth over
// tables of their plants taken once, for loops that evaluate them at every
// step or grid point while the plants and parameters stay as they are. Each
// result is the one the model itself gives for the same states and control:
// the models compute through the same formulas below.
class ProducerRates
{
public:
    // The numbers of a set of plants, copied in plant order.
    class Plants
    {
    public:
        explicit Plants(const Power* plants);

        int count() const { return m_count; }
        double capacity(int i) const { return m_plants[static_cast<std::size_t>(i)].capacity; }
        double cost(int i) const { return m_plants[static_cast<std::size_t>(i)].cost; }
        double emission(int i) const { return m_plants[static_cast<std::size_t>(i)].emission; }

    private:
        struct Plant
        {
            double capacity;
            double cost;
            double emission;
        };
        std::vector<Plant> m_plants;
        int m_count;
    };

    // Takes the plants and parameters of the three models now.
    ProducerRates(const Control& control, const Emission& emission, const Wealth& wealth);

    // Length of a control: the number of the control law's plants.
    int controlCount() const { return m_controlPlants.count(); }
    // Length of emissionDrift(): the number of the emission's plants.
    int emissionCount() const { return m_emissionPlants.count(); }

    // The laws of Control at spot s and cumulated emission e, into u
    // (controlCount() values).
    void optimalHJB(double s, double dVde, double V, double* u) const
    {
        optimalHJB(m_controlPlants, m_elasticity, s, dVde, V, u);
    }
    // The same decision as a bit pattern, bit i set when plant i runs
    // (for at most 32 plants), and the control of a pattern: optimalHJB()
    // gives controlOfPattern(optimalHJBPattern()).
    unsigned optimalHJBPattern(double s, double dVde, double V) const
    {
        unsigned pattern = 0;
        for (int i = 0; i < m_controlPlants.count(); ++i)
            if (optimalHJBRuns(m_controlPlants, i, m_elasticity, s, dVde, V))
                pattern |= 1u << i;
        return pattern;
    }
    void controlOfPattern(unsigned pattern, double* u) const
    {
        for (int i = 0; i < m_controlPlants.count(); ++i)
            u[i] = pattern >> i & 1u ? m_controlPlants.capacity(i) : 0.0;
    }
    void marginalCost(double s, double* u) const { marginalCost(m_controlPlants, s, u); }
    void conditionalMarginalCost(double s, double e, double* u) const
    {
        conditionalMarginalCost(m_controlPlants, conditionalTaxRate(m_taxed, m_allocation, m_taxRate, e), s, u);
    }

    // Emission::totalEmission() and Emission::drift() under the control u
    // of controlCount() values.
    double totalEmission(const double* u) const { return totalEmission(m_emissionPlants, u, controlCount()); }
    void emissionDrift(const double* u, double* rates) const
    {
        emissionDrift(m_emissionPlants, u, controlCount(), rates);
    }
    // Wealth::drift() at spot s under the control u.
    double wealthDrift(double s, const double* u) const
    {
        return wealthDrift(m_wealthPlants, m_otcProduction, m_otcPrice, s, u, controlCount());
    }

    // The formulas, over any plant source with count(), capacity(i), cost(i)
    // and emission(i); a control holds `controlled` values.
    // Whether plant i runs under the optimal HJB control.
    template <typename P>
    static bool optimalHJBRuns(const P& plants, int i, double g, double s, double dVde, double V)
    {
        return g * (s - plants.cost(i)) * V - plants.emission(i) * dVde > 0.0;
    }
    template <typename P>
    static void optimalHJB(const P& plants, double g, double s, double dVde, double V, double* u)
    {
        const int n = plants.count();
        for (int i = 0; i < n; ++i)
            u[i] = optimalHJBRuns(plants, i, g, s, dVde, V) ? plants.capacity(i) : 0.0;
    }
    template <typename P>
    static void marginalCost(const P& plants, double s, double* u)
    {
        const int n = plants.count();
        for (int i = 0; i < n; ++i)
            u[i] = s - plants.cost(i) > 0.0 ? plants.capacity(i) : 0.0;
    }
    // The tax rate that raises the costs at emission e: the rate once e
    // reaches the allocation, else 0.
    static double conditionalTaxRate(bool taxed, double allocation, double taxRate, double e)
    {
        return taxed && e >= allocation ? taxRate : 0.0;
    }
    template <typename P>
    static void conditionalMarginalCost(const P& plants, double rate, double s, double* u)
    {
        const int n = plants.count();
        for (int i = 0; i < n; ++i)
            u[i] = s - (plants.cost(i) + rate * plants.emission(i)) > 0.0 ? plants.capacity(i) : 0.0;
    }
    template <typename P>
    static double totalEmission(const P& plants, const double* u, int controlled)
    {
        // The plants without a control value add their rate 0.
        const int n = plants.count();
        const int m = std::min(n, controlled);
        double total = 0.0;
        for (int i = 0; i < n; ++i)
            total += i < m ? u[i] * plants.emission(i) : 0.0;
        return total;
    }
    // rates holds plants.count() values.
    template <typename P>
    static void emissionDrift(const P& plants, const double* u, int controlled, double* rates)
    {
        const int n = plants.count();
        const int m = std::min(n, controlled);
        for (int i = 0; i < n; ++i)
            rates[i] = i < m ? u[i] * plants.emission(i) : 0.0;
    }
    template <typename P>
    static double wealthDrift(const P& plants, double otcProduction, double otcPrice, double s, const double* u,
                              int controlled)
    {
        double rate = otcProduction * (otcPrice - s);
        const int m = std::min(plants.count(), controlled);
        for (int i = 0; i < m; ++i)
            rate += u[i] * (s - plants.cost(i));
        return rate;
    }

private:
    Plants m_controlPlants;
    Plants m_emissionPlants;
    Plants m_wealthPlants;
    double m_elasticity;
    bool m_taxed;
    double m_allocation;
    double m_taxRate;
    double m_otcProduction;
    double m_otcPrice;
};
