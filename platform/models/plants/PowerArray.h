#pragma once

#include "Power.h"
#include "PowerPlant.h"

#include <memory>
#include <vector>

class PowerArrayPrivate;

// The plants of a vector owned elsewhere, read through its pointer at every
// call: a vector refilled in place is seen by the same array. A copy shares
// the vector (memberwise copy). A null vector holds no plant.
class PowerArray : public Power
{
public:
    PowerArray();
    explicit PowerArray(const std::vector<PowerPlant>* plants);
    PowerArray(const PowerArray& other);
    PowerArray& operator=(const PowerArray& other);
    ~PowerArray() override;

    // The vector read, null when none.
    const std::vector<PowerPlant>* plants() const;

    int number_of_plants() const override;
    double plant_capacity(int i) const override;
    double plant_cost(int i) const override;
    double plant_emission(int i) const override;
    std::string plant_name(int i) const override;
    // The vector's plants; null, count 0, when there is no vector.
    const PowerPlant* plant_array(int& count) const override;

private:
    const PowerPlant& plant(int i) const;

    std::unique_ptr<PowerArrayPrivate> d;
};
