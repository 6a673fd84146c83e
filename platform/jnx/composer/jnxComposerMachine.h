#pragma once

#include <QObject>

// The composer's state machine object. Headless reading, writing and
// evaluation need no state of it; the composer widgets keep their
// interaction state here.
class jnxComposerMachine : public QObject
{
    Q_OBJECT

public:
    explicit jnxComposerMachine(QObject *parent = nullptr);
    ~jnxComposerMachine() override;
};
