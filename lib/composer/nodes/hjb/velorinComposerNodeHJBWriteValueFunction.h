#pragma once

#include "velorinFileWriterNode.h"

#include <jnxComposerNodeLeaf.h>

class velorinComposerNodeHJBWriteValueFunctionPrivate;

// Writes the value function of one time step to the value-function file:
// with Time 0 (or unlinked) the file starts anew with its header, every other
// run appends a slice. The header's slice count, Maximum time + 1, is a
// 32-bit number: a larger one writes nothing, with a message. Only a file
// its run was given (setRunFiles) is written, into the run's temporary file
// beside it; any other name writes nothing, with a warning. The file is
// whole after each header and slice written in full, from a header on.
// Each slice is watched as velorinValueFunctionRange tells: the first below
// the range of a double is warned of, the first holding values the scheme
// cannot carry fails the run, each once a run.
class velorinComposerNodeHJBWriteValueFunction : public jnxComposerNodeLeaf, public velorinFileWriterNode
{
public:
    velorinComposerNodeHJBWriteValueFunction();
    ~velorinComposerNodeHJBWriteValueFunction() override;

    QString type() const override;
    QString titleHint() const override;
    QString inputLabelHint(int port) const override;
    QString outputLabelHint(int port) const override;
    void run() override;

    // The file name comes on input 0; null run files (the default) allow none.
    int fileNameInput() const override;
    void setRunFiles(std::shared_ptr<const velorinRunFiles> files) override;

private:
    velorinComposerNodeHJBWriteValueFunctionPrivate *d;
};
