#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class jnxComposerFactoryPrivate;
class jnxComposerNode;

// Creates composition nodes by type key, and lists the kinds it knows by
// title: nodes() gives the titles in catalogue order; descriptions(), tags()
// and types() map a title to its description, its search tags and its type
// key. The base catalogue holds the framework's kinds: "integer", "real",
// "string", "file", "stringList", "array_scalar_reader", "array_scalar",
// "array_scalar_set", "lt", "equal", "gte", "or", "and", "incr", "mult",
// "minus", "while", "foreach" and "remote". A program's factory derives from
// it, answers its own keys in create() and falls back to the base for the
// others, and puts its own rows in front of the base's in the four lists.
class jnxComposerFactory : public QObject
{
    Q_OBJECT

public:
    explicit jnxComposerFactory(QObject *parent = nullptr);
    ~jnxComposerFactory() override;

    // A new node owned by the caller, or null for an unknown key.
    virtual jnxComposerNode *create(const QString &type) const;
    virtual QList<QString> nodes() const;
    virtual QHash<QString, QString> descriptions() const;
    virtual QHash<QString, QStringList> tags() const;
    virtual QHash<QString, QString> types() const;

private:
    jnxComposerFactoryPrivate *d;
};
