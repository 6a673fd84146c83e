#pragma once

#include <jnxComposerNodeLeaf.h>

#include <memory>

class velorinComposerNodeHJBWriteValueFunctionPrivate;
class velorinRunFiles;

// Writes the value function of one time step to the value-function file:
// with Time 0 (or unlinked) the file starts anew with its header, every other
// run appends a slice. The header's slice count, Maximum time + 1, is a
// 32-bit number: a larger one writes nothing, with a message. Only a file
// its run was given (setRunFiles) is written, into the run's temporary file
// beside it; any other name writes nothing, with a warning.
class velorinComposerNodeHJBWriteValueFunction : public jnxComposerNodeLeaf
{
public:
    velorinComposerNodeHJBWriteValueFunction();
    ~velorinComposerNodeHJBWriteValueFunction() override;

    QString type() const override;
    QString titleHint() const override;
    QString inputLabelHint(int port) const override;
    QString outputLabelHint(int port) const override;
    void run() override;

    // The files the next runs may write; null (the default) allows none.
    void setRunFiles(std::shared_ptr<const velorinRunFiles> files);

private:
    velorinComposerNodeHJBWriteValueFunctionPrivate *d;
};
