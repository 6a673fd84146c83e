/*
 * Supplies the defaulted special members and the fallback for sets without an array.
 */
#include "Power.h"

Power::Power() = default;

Power::Power(const Power&) = default;

Power& Power::operator=(const Power&) = default;

Power::~Power() = default;

const PowerPlant* Power::plant_array(int&) const
{
    return nullptr;
}
