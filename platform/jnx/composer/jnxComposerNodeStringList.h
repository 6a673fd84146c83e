#pragma once

#include "jnxComposerNodeLeaf.h"

class jnxComposerNodeStringListPrivate;

// Data node "stringList": one item per value element, emitted as a list on output 0.
class jnxComposerNodeStringList : public jnxComposerNodeLeaf
{
public:
    jnxComposerNodeStringList();
    ~jnxComposerNodeStringList() override;

    QString type() const override;
    QString titleHint() const override;
    QString outputLabelHint(int port) const override;
    void run() override;

    QStringList value() const;

private:
    jnxComposerNodeStringListPrivate *d;
};
