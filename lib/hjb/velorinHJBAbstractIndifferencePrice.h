#pragma once

#include <jnxAbstractProcess.h>

class jnxAbstractView;
template <typename T>
class jnxContainerVector;

class velorinHJBAbstractIndifferencePrice;

// Private record of velorinHJBAbstractIndifferencePrice: no state of its own; the records of the
// implementations derive from it.
class velorinHJBAbstractIndifferencePricePrivate : public jnxAbstractProcessPrivate
{
public:
    explicit velorinHJBAbstractIndifferencePricePrivate(velorinHJBAbstractIndifferencePrice *q = nullptr);
    velorinHJBAbstractIndifferencePricePrivate(const velorinHJBAbstractIndifferencePricePrivate &other);
    ~velorinHJBAbstractIndifferencePricePrivate() override;
};

// Interface of the indifference price derived from a value-function surface view.
// Created by identifier through the process factory; the setters keep what
// they are given (pointers stay owned by the caller).
class velorinHJBAbstractIndifferencePrice : public jnxAbstractProcess
{
    Q_OBJECT

public:
    velorinHJBAbstractIndifferencePrice();
    velorinHJBAbstractIndifferencePrice(const velorinHJBAbstractIndifferencePrice &other);
    ~velorinHJBAbstractIndifferencePrice() override;

    velorinHJBAbstractIndifferencePrice &operator=(const velorinHJBAbstractIndifferencePrice &other);

    QString identifier() const override;

    virtual void setView(const jnxAbstractView *view) = 0;
    virtual void setQuota(const double &quota) = 0;
    virtual void setElasticityOfTheUtilityFunction(const double &elasticity) = 0;
    virtual jnxContainerVector<double> *emissionVector() const = 0;
    virtual jnxContainerVector<double> *spotVector() const = 0;
    virtual jnxContainerVector<double> *indifferencePrice() const = 0;

protected:
    velorinHJBAbstractIndifferencePrice(velorinHJBAbstractIndifferencePricePrivate &dd, QObject *parent);
    velorinHJBAbstractIndifferencePrice(
        velorinHJBAbstractIndifferencePricePrivate &dd, const velorinHJBAbstractIndifferencePrice &other);

private:
    JNX_DECLARE_PRIVATE(velorinHJBAbstractIndifferencePrice)
};
