// Streams damaged anywhere, inflated a few pieces ahead of their reader: the
// pieces taken before the failure are the text zlib gives in one call up to
// where it stops, in order, and the failure is the one that stop means.
#include "jnxComposerInflater.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <random>

#include <zlib.h>

namespace {

// Bytes that hardly compress (stored blocks, checked only by the stream's
// checksum at its end), or a curves text (coded blocks).
QByteArray text(bool scrambled, int size, std::mt19937 &random)
{
    QByteArray text;
    text.reserve(size + 64);
    while (text.size() < size) {
        if (scrambled)
            text += char(random());
        else
            text += QByteArray::number(text.size()) + ' ' + QByteArray::number(double(random()) / 7.0, 'g', 17) + '\n';
    }
    text.resize(size);
    return text;
}

// What one call of zlib over the whole stream gives, and how it stops.
struct Plain
{
    QByteArray text;
    bool ended = false;
    bool shortInput = false;
};

Plain inflateAtOnce(const QByteArray &packed, qint64 room)
{
    Plain plain;
    z_stream stream{};
    EXPECT_EQ(inflateInit(&stream), Z_OK);
    plain.text.resize(int(room));
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.constData()) + 4);
    stream.avail_in = uInt(packed.size() - 4);
    stream.next_out = reinterpret_cast<Bytef *>(plain.text.data());
    stream.avail_out = uInt(room);
    const int result = inflate(&stream, Z_NO_FLUSH);
    plain.ended = result == Z_STREAM_END;
    plain.shortInput = (result == Z_OK || result == Z_BUF_ERROR) && stream.avail_in == 0;
    plain.text.resize(int(stream.total_out));
    inflateEnd(&stream);
    return plain;
}

} // namespace

TEST(jnxComposerInflaterDamage, APieceBeforeTheFailureIsThePlainTextAndTheFailureSaysWhy)
{
    const int pieceSize = 1 << 16;
    std::random_device device;
    const unsigned seed = device();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    for (const bool scrambled : {true, false}) {
        const QByteArray original = text(scrambled, (2 << 20) + int(random() % pieceSize), random);
        const QByteArray packed = qCompress(original);
        const qint64 size = original.size();
        for (int draw = 0; draw < 12; ++draw) {
            // One to three bytes of the stream changed, past its header, or
            // the stream cut anywhere.
            QByteArray damaged = packed;
            QString how;
            if (draw % 4 == 3) {
                damaged.truncate(6 + int(random() % uint(packed.size() - 6)));
                how = QStringLiteral("cut at %1").arg(damaged.size());
            }
            for (int k = draw % 4 == 3 ? 0 : 1 + int(random() % 3); k > 0; --k) {
                const int at = 6 + int(random() % uint(packed.size() - 6));
                damaged[at] = char(damaged.at(at) ^ char(1 + random() % 255));
                how += QStringLiteral(" byte %1").arg(at);
            }
            SCOPED_TRACE(testing::Message() << (scrambled ? "scrambled" : "curves") << how.toStdString());
            const Plain plain = inflateAtOnce(damaged, 2 * size);
            QString expected;
            if (plain.ended && plain.text.size() > size)
                expected = QStringLiteral("its compressed stream holds more than the %1 bytes it announces").arg(size);
            else if (plain.ended && plain.text.size() < size)
                expected = QStringLiteral("its compressed stream holds %1 bytes instead of the %2 it announces")
                               .arg(plain.text.size())
                               .arg(size);
            else if (plain.text.size() > size)
                continue; // Damage found past the announced size: either failure may come first.
            else if (!plain.ended)
                expected = plain.shortInput ? QStringLiteral("its compressed stream ends short")
                                            : QStringLiteral("its compressed stream is damaged");

            QBuffer buffer(&damaged);
            ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
            jnxComposerInflater inflater(&buffer);
            ASSERT_TRUE(inflater.start());
            QByteArray taken, piece;
            QString reason;
            bool ok = true;
            while ((ok = inflater.next(piece, reason)) && !piece.isEmpty())
                taken += piece;
            EXPECT_EQ(reason, expected);
            EXPECT_EQ(ok, expected.isEmpty());
            // Whole pieces in order, up to the piece where the failure lies.
            EXPECT_TRUE(plain.text.startsWith(taken)) << taken.size() << " bytes taken";
            const qint64 reached = qMin<qint64>(plain.text.size(), size + 1);
            if (!ok) {
                EXPECT_EQ(taken.size() % pieceSize, 0);
                EXPECT_GT(taken.size(), reached - 2 * pieceSize);
            } else {
                EXPECT_TRUE(taken == plain.text);
            }
        }
    }
}
