#pragma once

#include "jnxComposerNodeControl.h"

// The "while" loop: blocks Conditional (first) and Body (second). Before each
// pass the Conditional block runs; its loop-variable ports read the current
// loop variables and its implicit output port 0 is the condition: false, 0
// or no value ends the loop, also before the first pass.
class jnxComposerNodeControlWhile : public jnxComposerNodeControl
{
public:
    jnxComposerNodeControlWhile();
    ~jnxComposerNodeControlWhile() override;

    QString type() const override;
    void setupPorts() override;
    jnxComposerNodeComposite *conditionBlock() const override;
    jnxComposerNodeComposite *bodyBlock() const override;
    bool test() override;
};
