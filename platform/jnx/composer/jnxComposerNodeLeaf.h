#pragma once

#include "jnxComposerNode.h"

// A node without inner scope: data, process, view and operator nodes.
class jnxComposerNodeLeaf : public jnxComposerNode
{
public:
    jnxComposerNodeLeaf();
    ~jnxComposerNodeLeaf() override;
};
