#pragma once

#include <memory>
#include <vector>

class Power;
class EmissionPrivate;

// CO2 emission of the producer's plants under a control (one production
// rate per plant). The plants are read through the pointer, not owned; a
// null pointer means no plant. Control values beyond the number of plants
// are ignored, missing ones count as 0.
class Emission
{
public:
    // No plants, initial emission 0.
    Emission();
    Emission(const Power* plants, double const& initialEmission);
    Emission(const Emission& other);
    Emission& operator=(const Emission& other);
    ~Emission();

    void setControl(std::vector<double> const& control);
    // Emission rate per plant: control[i] * emission factor of plant i.
    std::vector<double> drift() const;
    // The same into a caller's buffer, resized to one value per plant.
    void drift(std::vector<double>& rates) const;
    // Sum of drift(): the producer's emission rate.
    double totalEmission() const;

    // The plants read; null when none.
    const Power* plants() const;

    double getInitialEmission() const;
    void setInitialEmission(double const& initialEmission);

private:
    std::unique_ptr<EmissionPrivate> d;
};
