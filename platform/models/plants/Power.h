#pragma once

#include <string>

class PowerPlant;

// A set of power plants, read plant by plant. Plants are numbered from 0 to
// number_of_plants() - 1; an index outside that range throws std::out_of_range.
// Capacity is the highest production rate, cost the marginal cost of one
// unit produced, emission the CO2 emitted per unit produced.
class Power
{
public:
    Power();
    Power(const Power& other);
    Power& operator=(const Power& other);
    virtual ~Power();

    virtual int number_of_plants() const = 0;
    virtual double plant_capacity(int i) const = 0;
    virtual double plant_cost(int i) const = 0;
    virtual double plant_emission(int i) const = 0;
    virtual std::string plant_name(int i) const = 0;

    // The plants as one contiguous array of `count` plants, in plant order,
    // for callers that read every plant at each step; null (count
    // untouched) for a set that keeps no such array, which is then read
    // through the getters above. Valid until the set changes.
    virtual const PowerPlant* plant_array(int& count) const;
};
