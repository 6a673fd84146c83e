/*
 * Lets a single plant stand wherever a set of plants is expected. The values sit behind a pointer
 * to a private class, so its fields can change without altering this layout.
 */
#pragma once

#include "Power.h"

#include <memory>
#include <string>

class PowerPlantPrivate;

// One power plant: a Power of exactly one plant (index 0).
class PowerPlant : public Power
{
public:
    // Capacity, cost and emission 0, name "PowerPlant".
    PowerPlant();
    PowerPlant(double const& capacity, double const& cost, double const& emission,
               std::string const& name);
    // Declaring the copy members leaves the class without implicit moves: a move copies, and d is
    // never left null.
    PowerPlant(const PowerPlant& other);
    PowerPlant& operator=(const PowerPlant& other);
    // Defined in the source file, where PowerPlantPrivate is complete, as unique_ptr needs to
    // delete it.
    ~PowerPlant() override;

    std::string name() const;
    double capacity() const;
    double cost() const;
    double emission() const;

    void set_name(std::string const& name);
    void set_capacity(double const& capacity);
    void set_cost(double const& cost);
    void set_emission(double const& emission);

    int number_of_plants() const override;
    double plant_capacity(int i) const override;
    double plant_cost(int i) const override;
    double plant_emission(int i) const override;
    std::string plant_name(int i) const override;
    // This plant, count 1.
    const PowerPlant* plant_array(int& count) const override;

private:
    std::unique_ptr<PowerPlantPrivate> d;
};
