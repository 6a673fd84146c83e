#pragma once

#include "jnxComposerSceneNode.h"

// Scene item of a leaf node (data, process, view, operator).
class jnxComposerSceneNodeLeaf : public jnxComposerSceneNode
{
public:
    explicit jnxComposerSceneNodeLeaf(jnxComposerNode *wrapee);
    ~jnxComposerSceneNodeLeaf() override;
};
