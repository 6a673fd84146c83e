#pragma once

#include <memory>

class velorinRunFiles;

// A node that writes a file: the text on its input fileNameInput() names
// it. The host lists those names before a run and gives every such node the
// files the run may write; it writes no other. It writes through the run's
// file (velorinRunFiles::workingFile) and says there when what it wrote is
// whole: only then does the run's end put the file in place.
class velorinFileWriterNode
{
public:
    virtual ~velorinFileWriterNode() = default;

    virtual int fileNameInput() const = 0;
    // The files the next runs may write; null allows none.
    virtual void setRunFiles(std::shared_ptr<const velorinRunFiles> files) = 0;
};
