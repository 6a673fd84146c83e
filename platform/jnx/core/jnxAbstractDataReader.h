#pragma once

#include "jnxAbstractObject.h"

class jnxAbstractDataReader;

class jnxAbstractDataReaderPrivate : public jnxAbstractObjectPrivate
{
public:
    explicit jnxAbstractDataReaderPrivate(jnxAbstractDataReader *q = nullptr);
    jnxAbstractDataReaderPrivate(const jnxAbstractDataReaderPrivate &other);
    ~jnxAbstractDataReaderPrivate() override;
};

#include <QStringList>

// Base of the framework's data readers: read(file) fills some data object.
class jnxAbstractDataReader : public jnxAbstractObject
{
    Q_OBJECT

public:
    explicit jnxAbstractDataReader(QObject *parent = nullptr);
    jnxAbstractDataReader(const jnxAbstractDataReader &other);
    ~jnxAbstractDataReader() override;

    jnxAbstractDataReader &operator=(const jnxAbstractDataReader &other);

    // The formats (file suffixes) the reader handles; none by default.
    virtual QStringList handled() const;

public slots:
    // Reads the file; true on success. The default reads nothing and fails.
    virtual bool read(const QString &file);

protected:
    jnxAbstractDataReader(jnxAbstractDataReaderPrivate &dd, QObject *parent);
    jnxAbstractDataReader(jnxAbstractDataReaderPrivate &dd, const jnxAbstractDataReader &other);

private:
    JNX_DECLARE_PRIVATE(jnxAbstractDataReader)
};
