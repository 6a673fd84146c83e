/*
 * Presents a borrowed vector of plants through the Power interface. The per-plant getters all go
 * through plant(), which checks the index, while plant_array() hands out the vector's storage
 * directly, without a check per plant.
 */
#include "PowerArray.h"

#include <stdexcept>

class PowerArrayPrivate
{
public:
    // Not owned: the vector must outlive this array and its copies, or be replaced by assignment
    // first.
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

// An empty vector also gives count 0, but its data() need not be null, so callers should go by
// count.
const PowerPlant* PowerArray::plant_array(int& count) const
{
    const std::vector<PowerPlant>* plants = d->plants;
    count = plants ? static_cast<int>(plants->size()) : 0;
    return plants ? plants->data() : nullptr;
}

// With three plants, 0 to 2 pass and 3 throws; a null vector throws for every index.
const PowerPlant& PowerArray::plant(int i) const
{
    const std::vector<PowerPlant>* plants = d->plants;
    if (!plants || i < 0 || static_cast<std::size_t>(i) >= plants->size())
        throw std::out_of_range("PowerArray: plant index out of range");
    return (*plants)[static_cast<std::size_t>(i)];
}
