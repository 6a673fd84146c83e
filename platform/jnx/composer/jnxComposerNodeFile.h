#pragma once

#include "jnxComposerNodeLeaf.h"

class jnxComposerNodeFilePrivate;

// Data node "file": a file name, emitted as text on output 0.
class jnxComposerNodeFile : public jnxComposerNodeLeaf
{
public:
    jnxComposerNodeFile();
    ~jnxComposerNodeFile() override;

    QString type() const override;
    QString titleHint() const override;
    QString outputLabelHint(int port) const override;
    void run() override;

    QString value() const;

private:
    jnxComposerNodeFilePrivate *d;
};
