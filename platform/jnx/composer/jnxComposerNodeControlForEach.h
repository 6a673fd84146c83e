#pragma once

#include "jnxComposerNodeControl.h"

class jnxComposerNodeControlForEachPrivate;

// The "foreach" loop: one Body block passed once per element of a vector of
// reals. Implicit body input ports: 1 the vector (a container, fed from
// outside), 2 the current element (a double), 3 its index (a long long); the
// document's labelled inputs (ids from 4) are loop variables fed back from
// the outputs whose twin names them.
class jnxComposerNodeControlForEach : public jnxComposerNodeControl
{
public:
    jnxComposerNodeControlForEach();
    ~jnxComposerNodeControlForEach() override;

    QString type() const override;
    void setupPorts() override;
    jnxComposerNodeComposite *bodyBlock() const override;
    bool enter() override;
    bool test() override;

private:
    jnxComposerNodeControlForEachPrivate *d;
};
