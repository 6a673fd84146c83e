/*
 * A process with no state of its own, whose update() does nothing and returns 0.
 */
#pragma once

#include "jnxAbstractProcess.h"

class jnxTestProcess : public jnxAbstractProcess
{
    Q_OBJECT
    JNX_CLONEABLE(jnxTestProcess)

public:
    jnxTestProcess() = default;
    jnxTestProcess(const jnxTestProcess &other) = default;

public slots:
    int update() override { return 0; }
};
