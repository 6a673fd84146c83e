/*
 * Checks that a lone plant and an array of plants answer the same indexed queries. A plant is
 * copied by value, whereas an array reads the caller's vector through a pointer, so its copies
 * share that vector and it has to outlive them all.
 */
#include "PowerArray.h"
#include "PowerPlant.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

TEST(PowerPlant, DefaultsSettersAndIndependentCopies)
{
    PowerPlant plant;
    EXPECT_EQ(plant.name(), "PowerPlant");
    EXPECT_EQ(plant.capacity(), 0.0);
    PowerPlant coal(100.0, 30.0, 0.9, "coal");
    PowerPlant copy(coal);
    coal.set_name("gas");
    coal.set_capacity(50.0);
    coal.set_cost(40.0);
    coal.set_emission(0.4);
    EXPECT_EQ(copy.name(), "coal");
    EXPECT_EQ(copy.capacity(), 100.0);
    EXPECT_EQ(copy.cost(), 30.0);
    EXPECT_EQ(copy.emission(), 0.9);
    EXPECT_EQ(coal.plant_name(0), "gas");
    EXPECT_EQ(coal.number_of_plants(), 1);
    // A lone plant acts as a list of one: index 0 is its only valid index.
    EXPECT_THROW(coal.plant_capacity(1), std::out_of_range);
}

TEST(PowerArray, ReadsThePlantsThroughItsPointer)
{
    std::vector<PowerPlant> plants{PowerPlant(100.0, 30.0, 0.9, "coal"), PowerPlant(50.0, 40.0, 0.4, "gas")};
    PowerArray array(&plants);
    PowerArray copy(array);
    const Power& power = array;
    EXPECT_EQ(power.number_of_plants(), 2);
    EXPECT_EQ(power.plant_capacity(1), 50.0);
    EXPECT_EQ(power.plant_cost(0), 30.0);
    EXPECT_EQ(power.plant_emission(1), 0.4);
    EXPECT_EQ(power.plant_name(0), "coal");

    // Refilled in place: the array and its memberwise copy see the new plants.
    plants.clear();
    plants.push_back(PowerPlant(10.0, 5.0, 0.0, "wind"));
    EXPECT_EQ(array.number_of_plants(), 1);
    EXPECT_EQ(copy.plants(), &plants);
    EXPECT_EQ(copy.plant_capacity(0), 10.0);
    // The bound follows the vector's current size: index 1 was valid until the refill left one
    // plant.
    EXPECT_THROW(array.plant_cost(1), std::out_of_range);
    EXPECT_THROW(array.plant_cost(-1), std::out_of_range);
}

TEST(PowerArray, WithoutVectorHoldsNoPlant)
{
    PowerArray array;
    // A null vector pointer counts as zero plants, so even index 0 throws.
    EXPECT_EQ(array.number_of_plants(), 0);
    EXPECT_EQ(array.plants(), nullptr);
    EXPECT_THROW(array.plant_capacity(0), std::out_of_range);
}
