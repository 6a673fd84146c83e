#pragma once

#include <jnxComposerNodeLeaf.h>

class velorinComposerNodeReferencePeriodPrivate;

// Builds the reference period from dates, hours and a unit of time given
// as text, and offers its hour scale as a number that follows the period.
class velorinComposerNodeReferencePeriod : public jnxComposerNodeLeaf
{
public:
    velorinComposerNodeReferencePeriod();
    ~velorinComposerNodeReferencePeriod() override;

    QString type() const override;
    QString titleHint() const override;
    QString inputLabelHint(int port) const override;
    QString outputLabelHint(int port) const override;
    void run() override;

private:
    velorinComposerNodeReferencePeriodPrivate *d;
};
