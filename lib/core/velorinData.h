#pragma once

#include <jnxAbstractData.h>

class Spot;
class Emission;
class Wealth;
class Control;
class Utility;
class Tax;
class PowerArray;

class velorinDataPrivate;

// The model objects of one run, handed to a process in one piece. The set
// holds non-owning pointers: the objects belong to whoever made them.
class velorinData : public jnxAbstractData
{
    Q_OBJECT
    JNX_CLONEABLE(velorinData)

public:
    velorinData();
    velorinData(const velorinData &other);
    ~velorinData() override;

    velorinData &operator=(const velorinData &other);
    // True only for the same object.
    bool operator==(const velorinData &other) const;

    void setSpot(const Spot *spot);
    void setEmission(const Emission *emission);
    void setWealth(const Wealth *wealth);
    void setControl(const Control *control);
    void setUtility(const Utility *utility);
    void setTax(const Tax *tax);
    void setPowerArray(const PowerArray *powerArray);

    const Spot *spot() const;
    const Emission *emission() const;
    const Wealth *wealth() const;
    const Control *control() const;
    const Utility *utility() const;
    const Tax *tax() const;
    const PowerArray *powerArray() const;

    QString identifier() const override;

public slots:
    void update() override;

private:
    JNX_DECLARE_PRIVATE(velorinData)
};

jnxAbstractData *createVelorinData();
