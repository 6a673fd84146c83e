// The text of a binary file inflated a few pieces ahead of its reader: the
// pieces join up to the text exactly, a failure comes after every piece
// before it and stays, and an inflater let go early reads its device no
// further than the pieces it keeps ahead.
#include "jnxComposerInflater.h"

#include <gtest/gtest.h>

#include <QBuffer>

namespace {

// Bytes that hardly compress: a stream about as long as its text.
QByteArray scrambled(int size)
{
    QByteArray text(size, Qt::Uninitialized);
    quint32 state = 0x9e3779b9u;
    for (int i = 0; i < size; ++i) {
        state = state * 1664525u + 1013904223u;
        text[i] = char(state >> 24);
    }
    return text;
}

// What qCompress() writes, announcing size.
QByteArray announcing(quint32 size, const QByteArray &packed)
{
    const char header[4] = {char(size >> 24), char(size >> 16), char(size >> 8), char(size)};
    return QByteArray(header, 4) + packed.mid(4);
}

struct Read
{
    QByteArray text;
    int pieces = 0;
    bool ok = true;
    QString reason;
};

// Every piece of the stream in bytes; a failure ends the reading, asked
// once more to see that it stays.
Read inflateAll(const QByteArray &bytes)
{
    QBuffer device;
    device.setData(bytes);
    device.open(QIODevice::ReadOnly);
    jnxComposerInflater inflater(&device);
    Read read;
    if (!inflater.start())
        return {QByteArray(), 0, false, QStringLiteral("no size")};
    for (QByteArray piece;;) {
        read.ok = inflater.next(piece, read.reason);
        if (!read.ok) {
            QString again;
            EXPECT_FALSE(inflater.next(piece, again));
            EXPECT_EQ(again, read.reason);
            return read;
        }
        if (piece.isEmpty())
            return read;
        read.text += piece;
        ++read.pieces;
    }
}

} // namespace

TEST(jnxComposerInflater, JoinsItsPiecesToTheTextAndFailsWhereTheStreamDoes)
{
    const QByteArray text = scrambled(3 << 20);
    const QByteArray packed = qCompress(text);
    const quint32 size = quint32(text.size());
    const struct
    {
        const char *name;
        QByteArray bytes;
        bool ok;
        QString reason;
    } cases[] = {
        {"whole", packed, true, {}},
        {"announcing less", announcing(size - 1, packed), false,
         QStringLiteral("its compressed stream holds more than the %1 bytes it announces").arg(size - 1)},
        {"announcing more", announcing(size + 1, packed), false,
         QStringLiteral("its compressed stream holds %1 bytes instead of the %2 it announces").arg(size).arg(size + 1)},
        {"cut short", packed.left(packed.size() - 20), false, "its compressed stream ends short"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Read read = inflateAll(c.bytes);
        EXPECT_EQ(read.ok, c.ok);
        EXPECT_EQ(read.reason, c.reason);
        // Before a failure, the pieces hold the text from its start.
        EXPECT_TRUE(text.startsWith(read.text));
        if (c.ok)
            EXPECT_TRUE(read.text == text);
        else
            EXPECT_GT(read.pieces, 16);
    }
}

TEST(jnxComposerInflater, LetGoEarlyReadsItsDeviceNoFurtherThanThePiecesAhead)
{
    const QByteArray packed = qCompress(scrambled(8 << 20));
    QBuffer device;
    device.setData(packed);
    device.open(QIODevice::ReadOnly);
    {
        jnxComposerInflater inflater(&device);
        ASSERT_TRUE(inflater.start());
        QByteArray piece;
        QString reason;
        ASSERT_TRUE(inflater.next(piece, reason));
        EXPECT_EQ(piece.size(), 1 << 16);
    }
    // A few dozen pieces of 64 KiB ahead, with their input, of 128.
    EXPECT_LT(device.pos(), packed.size() / 2);
}
