#pragma once

#include <QString>

class jnxFirstErrorPrivate;

// The first message of level 256 or more logged (see jnxLogger), on any
// thread, while it lives: why an operation that logs its failure failed.
class jnxFirstError
{
public:
    jnxFirstError();
    ~jnxFirstError();

    jnxFirstError(const jnxFirstError &) = delete;
    jnxFirstError &operator=(const jnxFirstError &) = delete;

    // Null while none was logged.
    QString message() const;

private:
    jnxFirstErrorPrivate *d;
};
