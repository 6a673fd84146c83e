/*
 * Stores one plant's values in a private object and offers them in two ways: through plain
 * accessors, and through the indexed Power getters, which call checkIndex() first. Copies
 * duplicate the private object, so changing one plant leaves its copies as they were.
 */
#include "PowerPlant.h"

#include <stdexcept>

class PowerPlantPrivate
{
public:
    double capacity = 0.0;
    double cost = 0.0;
    double emission = 0.0;
    std::string name = "PowerPlant";
};

namespace {

// Shared guard of the indexed getters: 0 passes, while 1 or -1 throws std::out_of_range.
void checkIndex(int i)
{
    if (i != 0)
        throw std::out_of_range("PowerPlant: plant index out of range");
}

} // namespace

PowerPlant::PowerPlant()
    : d(new PowerPlantPrivate)
{
}

// The braces fill the private fields in declaration order, so reordering those fields would
// silently swap the three numbers. The values are taken as given, with no range check.
PowerPlant::PowerPlant(double const& capacity, double const& cost, double const& emission,
                       std::string const& name)
    : d(new PowerPlantPrivate{capacity, cost, emission, name})
{
}

PowerPlant::PowerPlant(const PowerPlant& other)
    : Power(other), d(new PowerPlantPrivate(*other.d))
{
}

// Assigns into the existing private object, so d stays the same and self-assignment is harmless.
PowerPlant& PowerPlant::operator=(const PowerPlant& other)
{
    *d = *other.d;
    return *this;
}

PowerPlant::~PowerPlant() = default;

std::string PowerPlant::name() const { return d->name; }
double PowerPlant::capacity() const { return d->capacity; }
double PowerPlant::cost() const { return d->cost; }
double PowerPlant::emission() const { return d->emission; }

void PowerPlant::set_name(std::string const& name) { d->name = name; }
void PowerPlant::set_capacity(double const& capacity) { d->capacity = capacity; }
void PowerPlant::set_cost(double const& cost) { d->cost = cost; }
void PowerPlant::set_emission(double const& emission) { d->emission = emission; }

int PowerPlant::number_of_plants() const
{
    return 1;
}

double PowerPlant::plant_capacity(int i) const
{
    checkIndex(i);
    return d->capacity;
}

double PowerPlant::plant_cost(int i) const
{
    checkIndex(i);
    return d->cost;
}

double PowerPlant::plant_emission(int i) const
{
    checkIndex(i);
    return d->emission;
}

std::string PowerPlant::plant_name(int i) const
{
    checkIndex(i);
    return d->name;
}

// The pointer is to this object itself, so it is valid only while the plant lives, and only
// element 0 may be read.
const PowerPlant* PowerPlant::plant_array(int& count) const
{
    count = 1;
    return this;
}
