// Curves texts kept as a file node's bytes, their sample lines drawn near the
// plain "x y" form a line is read in at once: a blank or a tab more, a
// carriage return, a third field, signs, words, hexadecimal, hundreds of
// digits, values about the ends of the range. The node holds what splitting
// each line at blanks and QString::toDouble of its fields give, bit for bit,
// or names the first line they refuse, with why.
#include "ComposerNodeTestSupport.h"
#include "MessageCapture.h"

#include <jnxComposerNodeFile.h>
#include <jnxQuote.h>
#include <velorinComposerNodePlotCurves.h>

#include <QLocale>
#include <QPair>
#include <QStringList>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

namespace {

std::uint64_t bitsOf(double value)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

class SampleLines
{
public:
    explicit SampleLines(std::uint64_t seed) : random(seed) {}

    // A line of two fields, mostly in the plain form, each part now and
    // then drawn beside it.
    QByteArray next()
    {
        static const char *const leads[] = {" ", "\t", "  "};
        static const char *const splits[] = {"  ", "\t", " \t", "\t "};
        static const char *const tails[] = {" ", "\r", " 3", "\t", "x", "  -1e5 7", " \r"};
        QByteArray line = draw(30) == 0 ? leads[draw(3)] : "";
        line += field();
        line += draw(15) == 0 ? splits[draw(4)] : " ";
        line += field();
        if (draw(10) == 0)
            line += tails[draw(7)];
        return line;
    }

    std::uint64_t draw(std::uint64_t n) { return random() % n; }

private:
    QByteArray digits(std::uint64_t n)
    {
        QByteArray text;
        for (; n > 0; --n)
            text += char('0' + draw(10));
        return text;
    }

    QByteArray field()
    {
        static const char *const odd[] = {"+1.5", "-+1", "--2", "nan", "-nan", "inf", "-inf", "infinity", "0x1p3",
                                          "0x10", "1e400", "-1e-400", "1e-400", "0e-999", "1,5", ".", "5.", ".5",
                                          "-.5", "1e", "1e+", "-", "+", "1.5.2", "1e5e5", "e5", "00012", "-0"};
        using limits = std::numeric_limits<double>;
        double value = 0.0;
        switch (draw(12)) {
        case 0: return odd[draw(sizeof odd / sizeof *odd)];
        case 1: {
            // Hundreds of digits, an exponent about the ends of the range.
            QByteArray text = digits(1 + draw(3)) + '.' + digits(draw(300));
            return text + 'e' + QByteArray::number(int(draw(680)) - 350);
        }
        case 2: {
            // A double about the smallest subnormal or normal or the largest.
            const double ends[] = {limits::denorm_min(), limits::min(), limits::max()};
            std::uint64_t bits = bitsOf(ends[draw(3)]) + draw(3);
            std::memcpy(&value, &bits, sizeof value);
            if (!std::isfinite(value))
                value = limits::max();
            return QByteArray::number(value, 'e', int(draw(25)));
        }
        case 3: {
            // Any finite double, its shortest form.
            const std::uint64_t bits = random();
            std::memcpy(&value, &bits, sizeof value);
            return QByteArray::number(std::isfinite(value) ? value : 0.5, 'g', QLocale::FloatingPointShortest);
        }
        default:
            value = (double(draw(2000001)) - 1e6) * std::pow(10.0, double(draw(25)) - 12.0);
            return QByteArray::number(value, draw(2) ? 'g' : 'f', int(draw(18)));
        }
    }

    std::mt19937_64 random;
};

// A line read as the curves text means it: split at blanks, the first two
// fields its sample. Empty: read; otherwise why it is refused.
QString readLine(const QByteArray &line, double &x, double &y)
{
    const QList<QByteArray> fields = line.split(' ');
    QList<QByteArray> kept;
    for (const QByteArray &field : fields)
        if (!field.isEmpty())
            kept << field;
    if (kept.size() < 2)
        return QStringLiteral("no sample \"x y\".");
    bool okX = false, okY = false;
    x = QString::fromLatin1(kept.at(0)).toDouble(&okX);
    y = QString::fromLatin1(kept.at(1)).toDouble(&okY);
    if (!okX || !okY)
        return jnxQuoted(QString::fromLatin1(kept.at(okX ? 1 : 0))) + QStringLiteral(" is no number.");
    return QString();
}

// A Curves node run once on a text kept as a file node's bytes.
struct CurvesRead
{
    explicit CurvesRead(const QByteArray &content)
    {
        file.setContent(content);
        link(node, 0, file, 0);
        file.run();
        node.run();
        curves = output<velorinPlotCurves>(node);
    }

    void expectRefused(int lineNumber, const QByteArray &line, const QString &why)
    {
        EXPECT_EQ(curves, nullptr) << line.left(200).constData();
        const QString message = QStringLiteral("malformed curves text in Curves node! Line %1 of the curves, %2: %3")
                                    .arg(lineNumber)
                                    .arg(jnxQuoted(QString::fromLatin1(line).trimmed()), why);
        EXPECT_TRUE(capture.messages().contains(message))
            << "expected " << message.toStdString() << "\ngot " << capture.messages().join('|').toStdString();
    }

    MessageCapture capture;
    velorinComposerNodePlotCurves node;
    jnxComposerNodeFile file;
    velorinPlotCurves *curves = nullptr;
};

} // namespace

// Many draws: a curve of up to 40000 samples (converted in pieces side by
// side), now and then empty lines among them and a line that is no sample;
// the lines drawn that are no sample, each read alone.
TEST(CurvesTextLines, SamplesNearThePlainFormReadAsSplitAndToDouble)
{
    std::random_device device;
    for (int draw = 0; draw < 24 && !testing::Test::HasFailure(); ++draw) {
        const std::uint64_t seed = (std::uint64_t(device()) << 32) | device();
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        SampleLines lines(seed);
        const int count = int(lines.draw(2) ? lines.draw(40000) : lines.draw(200));
        QByteArray content = QByteArray::number(count) + '\n';
        QVector<double> xs, ys;
        // The first line refused (by its number in the text) and why.
        int refusedAt = 0;
        QString why;
        QByteArray refusedLine;
        // Lines refused, each read again alone.
        QList<QPair<QByteArray, QString> > alone;
        int lineNumber = 1;
        for (int j = 0; j < count; ++j) {
            if (lines.draw(500) == 0) {
                const int empty = 1 + int(lines.draw(3));
                content += QByteArray(empty, '\n');
                lineNumber += empty;
            }
            QByteArray line = lines.next();
            double x = 0, y = 0;
            QString refused = readLine(line, x, y);
            // A third of the draws hold a line that is no sample now and then.
            const bool mayRefuse = draw % 3 == 0 && lines.draw(4000) == 0;
            while (!mayRefuse && !refused.isEmpty()) {
                if (alone.size() < 40)
                    alone.append({line, refused});
                refused = readLine(line = lines.next(), x, y);
            }
            content += line + '\n';
            ++lineNumber;
            if (!refused.isEmpty() && !refusedAt) {
                refusedAt = lineNumber;
                why = refused;
                refusedLine = line;
            }
            // The node draws finite samples only.
            if (std::isfinite(x) && std::isfinite(y)) {
                xs << x;
                ys << y;
            }
        }
        if (lines.draw(2))
            content.chop(1);

        for (const auto &refused : alone)
            CurvesRead("1\n" + refused.first).expectRefused(2, refused.first, refused.second);
        CurvesRead read(content);
        if (refusedAt) {
            read.expectRefused(refusedAt, refusedLine, why);
            continue;
        }
        ASSERT_TRUE(read.curves && read.curves->size() == 1) << read.capture.messages().join('|').toStdString();
        const velorinPlotCurve *curve = read.curves->first();
        ASSERT_EQ(curve->dataSize(), xs.size());
        for (int i = 0; i < xs.size(); ++i)
            if (bitsOf(curve->sampleX(i)) != bitsOf(xs.at(i)) || bitsOf(curve->sampleY(i)) != bitsOf(ys.at(i))) {
                ADD_FAILURE() << "sample " << i << ": " << curve->sampleX(i) << " " << curve->sampleY(i)
                              << " instead of " << xs.at(i) << " " << ys.at(i);
                break;
            }
    }
}
