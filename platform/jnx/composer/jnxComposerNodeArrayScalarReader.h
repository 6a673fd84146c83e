#pragma once

#include "jnxComposerNodeLeaf.h"

class jnxComposerNodeArrayScalarReaderPrivate;

// "array_scalar_reader": input 0 a file name; output 0 the reals of a
// spot-price text file (a count line, then one value a line) in file order.
// An unreadable file logs "Unable to read file" and the name at level 256; a
// file with fewer values than its count logs at level 17 and keeps those read.
class jnxComposerNodeArrayScalarReader : public jnxComposerNodeLeaf
{
public:
    jnxComposerNodeArrayScalarReader();
    ~jnxComposerNodeArrayScalarReader() override;

    QString type() const override;
    QString inputLabelHint(int port) const override;
    QString outputLabelHint(int port) const override;
    void run() override;

private:
    jnxComposerNodeArrayScalarReaderPrivate *d;
};
