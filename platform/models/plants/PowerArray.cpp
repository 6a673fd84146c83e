#include "PowerArray.h"

#include <stdexcept>

class PowerArrayPrivate
{
public:
    const std::vector<PowerPlant>* plants = nullptr;
};

PowerArray::PowerArray()
    : d(new PowerArrayPrivate)
{
}

PowerArray::PowerArray(const std::vector<PowerPlant>* plants)
    : d(new PowerArrayPrivate{plants})
{
}

PowerArray::PowerArray(const PowerArray& other)
    : Power(other), d(new PowerArrayPrivate(*other.d))
{
}

PowerArray& PowerArray::operator=(const PowerArray& other)
{
    *d = *other.d;
    return *this;
}

PowerArray::~PowerArray() = default;

const std::vector<PowerPlant>* PowerArray::plants() const
{
    return d->plants;
}

int PowerArray::number_of_plants() const
{
    return d->plants ? static_cast<int>(d->plants->size()) : 0;
}

double PowerArray::plant_capacity(int i) const { return plant(i).capacity(); }
double PowerArray::plant_cost(int i) const { return plant(i).cost(); }
double PowerArray::plant_emission(int i) const { return plant(i).emission(); }
std::string PowerArray::plant_name(int i) const { return plant(i).name(); }

const PowerPlant& PowerArray::plant(int i) const
{
    if (i < 0 || i >= number_of_plants())
        throw std::out_of_range("PowerArray: plant index out of range");
    return (*d->plants)[static_cast<std::size_t>(i)];
}
