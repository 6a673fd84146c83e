#pragma once

#include <jnxComposerFactory.h>

class velorinComposerFactoryPrivate;

// The program's node factory: the fifty kinds of the program's catalogue in
// front of the framework's own. The constructor also registers the plot
// views with the view factory and the structured grid and its reader with
// the data factory.
class velorinComposerFactory : public jnxComposerFactory
{
    Q_OBJECT

public:
    velorinComposerFactory();
    ~velorinComposerFactory() override;

    QList<QString> nodes() const override;
    QHash<QString, QString> descriptions() const override;
    QHash<QString, QStringList> tags() const override;
    QHash<QString, QString> types() const override;

public slots:
    // A new node owned by the caller; keys the program does not know go to
    // the framework's factory.
    jnxComposerNode *create(const QString &type) const override;

private:
    velorinComposerFactoryPrivate *d;
};
