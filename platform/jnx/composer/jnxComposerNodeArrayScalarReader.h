#pragma once

#include "jnxComposerNodeLeaf.h"

class jnxComposerNodeArrayScalarReaderPrivate;

// "array_scalar_reader": input 0 a file name; output 0 (container port) the
// reals of a spot-price text file (a count line, then one value a line) in file order.
// An unreadable file logs "Unable to read file" and the name at level 256; a
// file with fewer values than its count, and a count that is not a whole
// number from 0 to jnxComposerScalar::maximumSize, log a failure at level 17
// and leave the output as it was, as does a count whose values the run's
// memory budget cannot hold. Lines that hold no number are left out with a
// warning. A stop request ends the reading and leaves the output as it was.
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
