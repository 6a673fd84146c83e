#pragma once

#include <QByteArray>
#include <QList>

#include <array>

// An access control list as the system stores it: entries of tag,
// permissions and identity, in the order of their tags.
inline QByteArray velorinAccessList(const QList<std::array<quint32, 3>> &entries)
{
    QByteArray value;
    const auto put = [&value](quint32 number, int bytes) {
        for (int i = 0; i < bytes; ++i)
            value += char((number >> (8 * i)) & 0xff);
    };
    put(2, 4);
    for (const auto &entry : entries) {
        put(entry[0], 2);
        put(entry[1], 2);
        put(entry[2], 4);
    }
    return value;
}
