#pragma once

#include "jnxComposerNodeLeaf.h"

// A leaf that produces a framework data object.
class jnxComposerNodeLeafData : public jnxComposerNodeLeaf
{
public:
    jnxComposerNodeLeafData();
    ~jnxComposerNodeLeafData() override;

    // Whether the data type is chosen among registered implementations.
    virtual bool isAbstractData() const;
    virtual QString abstractDataType() const;
};
