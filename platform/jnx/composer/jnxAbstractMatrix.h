#pragma once

// The matrix view of a port value. The program's port types publish none:
// every port's matrix() gives null unless the port sets one.
class jnxAbstractMatrix
{
public:
    virtual ~jnxAbstractMatrix() = default;
};
