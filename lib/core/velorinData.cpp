/*
 * Keeps one pointer to each model object of a run and gives the same pointer back on request. The
 * setters write straight into the private record and the getters read from it, with no check and
 * no order between them. Copying or assigning a set shares the model objects instead of
 * duplicating them.
 */
#include "velorinData.h"

class velorinDataPrivate : public jnxAbstractDataPrivate
{
public:
    explicit velorinDataPrivate(velorinData *q = nullptr) : jnxAbstractDataPrivate(q) {}
    // The default copy takes over new pointer fields by itself; operator= lists them by hand and
    // needs a line for each one added.
    velorinDataPrivate(const velorinDataPrivate &other) = default;

    // Null until its setter is called, as are the pointers below, so a reader must expect null
    // from a set filled in part.
    const Spot *spot = nullptr;
    const Emission *emission = nullptr;
    const Wealth *wealth = nullptr;
    const Control *control = nullptr;
    const Utility *utility = nullptr;
    const Tax *tax = nullptr;
    const PowerArray *powerArray = nullptr;
};

velorinData::velorinData() : jnxAbstractData(*new velorinDataPrivate(this), nullptr) {}

velorinData::velorinData(const velorinData &other)
    : jnxAbstractData(*new velorinDataPrivate(*other.d_func()), other)
{
}

velorinData::~velorinData() = default;

velorinData &velorinData::operator=(const velorinData &other)
{
    if (this == &other)
        return *this;
    jnxAbstractData::operator=(other);
    JNX_D(velorinData);
    const velorinDataPrivate *o = other.d_func();
    d->spot = o->spot;
    d->emission = o->emission;
    d->wealth = o->wealth;
    d->control = o->control;
    d->utility = o->utility;
    d->tax = o->tax;
    d->powerArray = o->powerArray;
    return *this;
}

// Compares addresses, not contents: a copy holding the same seven pointers is still unequal to its
// source.
bool velorinData::operator==(const velorinData &other) const
{
    return this == &other;
}

void velorinData::setSpot(const Spot *spot) { d_func()->spot = spot; }
void velorinData::setEmission(const Emission *emission) { d_func()->emission = emission; }
void velorinData::setWealth(const Wealth *wealth) { d_func()->wealth = wealth; }
void velorinData::setControl(const Control *control) { d_func()->control = control; }
void velorinData::setUtility(const Utility *utility) { d_func()->utility = utility; }
void velorinData::setTax(const Tax *tax) { d_func()->tax = tax; }
void velorinData::setPowerArray(const PowerArray *powerArray) { d_func()->powerArray = powerArray; }

const Spot *velorinData::spot() const { return d_func()->spot; }
const Emission *velorinData::emission() const { return d_func()->emission; }
const Wealth *velorinData::wealth() const { return d_func()->wealth; }
const Control *velorinData::control() const { return d_func()->control; }
const Utility *velorinData::utility() const { return d_func()->utility; }
const Tax *velorinData::tax() const { return d_func()->tax; }
const PowerArray *velorinData::powerArray() const { return d_func()->powerArray; }

QString velorinData::identifier() const
{
    return "velorinData";
}

// Nothing here is derived from the pointers, so there is nothing to recompute.
void velorinData::update() {}

jnxAbstractData *createVelorinData()
{
    return new velorinData;
}
