#pragma once

#include <QObject>
#include <QStringList>

class jnxComposerNode;

// Creates composition nodes by type key. The base catalogue holds the
// framework's kinds: "integer", "real", "string", "file", "stringList",
// "array_scalar_reader", "array_scalar", "array_scalar_set", "lt", "equal",
// "gte", "or", "and", "incr", "mult", "minus", "while", "foreach" and
// "remote". A program's factory derives from it, answers its own keys in
// create() and falls back to the base for the others; types() lists them.
class jnxComposerFactory : public QObject
{
    Q_OBJECT

public:
    explicit jnxComposerFactory(QObject *parent = nullptr);
    ~jnxComposerFactory() override;

    // A new node owned by the caller, or null for an unknown key.
    virtual jnxComposerNode *create(const QString &type) const;
    virtual QStringList types() const;
};
