#pragma once

#include <QUndoStack>

// The undo stack of a composer scene.
class jnxComposerStack : public QUndoStack
{
    Q_OBJECT

public:
    explicit jnxComposerStack(QObject *parent = nullptr);
    ~jnxComposerStack() override;
};
