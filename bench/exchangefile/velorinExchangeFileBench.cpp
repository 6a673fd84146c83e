// Reading an exchange file, per line, beside a plain line split of the same
// file (the file read whole, cut at its line ends, each line made a string):
// - lineReader: the bounded line reader that the exchange file and the
//   composition nodes' files are read with, line by line to the end;
// - exchangeFileRead: the market tab's conversion of the file, over a
//   period it does not hold, so that every line is read.
// Two files: a header and 4 Mi short lines ("x", 8 MB), and 80 years of
// daily lines of 24 prices, newest first (13 MB).

#include "velorinBenchRatio.h"
#include "velorinEpexSpotFile.h"

#include <jnxLineReader.h>

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <memory>

namespace {

const char *const linesPerSecond = "lines/s";

enum Shape { ShortLines, DailyPrices };

// The file of that shape, written once, and its line count.
struct ExchangeFile
{
    QString path;
    long long lines = 0;
};

QByteArray header()
{
    QByteArray text = "Auction > Day-Ahead > Prices > Hourly\nDelivery day";
    for (int hour = 1; hour <= 24; ++hour)
        text += ",Hour " + QByteArray::number(hour);
    return text + '\n';
}

const ExchangeFile &exchangeFile(Shape shape)
{
    static QTemporaryDir folder;
    static ExchangeFile files[2];
    ExchangeFile &file = files[shape];
    if (!file.path.isEmpty())
        return file;
    QByteArray text = header();
    file.lines = 2;
    if (shape == ShortLines) {
        const int count = 1 << 22;
        text.reserve(text.size() + 2 * count);
        for (int i = 0; i < count; ++i)
            text += "x\n";
        file.lines += count;
    } else {
        const QDate first(2020, 1, 1);
        for (QDate day = first.addYears(80).addDays(-1); day >= first; day = day.addDays(-1)) {
            text += day.toString(QStringLiteral("dd/MM/yyyy")).toLatin1();
            for (int hour = 0; hour < 24; ++hour)
                text += ',' + QByteArray::number(40.0 + 0.25 * hour + 0.01 * day.day(), 'f', 2);
            text += '\n';
            ++file.lines;
        }
    }
    file.path = folder.filePath(shape == ShortLines ? QStringLiteral("short.csv") : QStringLiteral("daily.csv"));
    QFile out(file.path);
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size())
        file.path.clear();
    return file;
}

// Lines per second, and seconds per line.
void countLines(benchmark::State &state, long long lines)
{
    const double read = double(lines) * double(state.iterations());
    state.counters[linesPerSecond] = benchmark::Counter(read, benchmark::Counter::kIsRate);
    state.counters["s/line"] = benchmark::Counter(read, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void plainLineSplit(benchmark::State &state)
{
    const ExchangeFile &file = exchangeFile(Shape(state.range(0)));
    long long lines = 0;
    for (auto _ : state) {
        QFile in(file.path);
        if (!in.open(QIODevice::ReadOnly)) {
            state.SkipWithError("no file");
            return;
        }
        const QByteArray text = in.readAll();
        lines = 0;
        const char *begin = text.constData();
        const char *const end = begin + text.size();
        while (begin < end) {
            const char *lineEnd = static_cast<const char *>(std::memchr(begin, '\n', size_t(end - begin)));
            if (!lineEnd)
                lineEnd = end;
            QString line = QString::fromUtf8(begin, int(lineEnd - begin));
            benchmark::DoNotOptimize(line.constData());
            ++lines;
            begin = lineEnd + 1;
        }
    }
    countLines(state, lines);
}

void lineReader(benchmark::State &state)
{
    const ExchangeFile &file = exchangeFile(Shape(state.range(0)));
    long long lines = 0;
    for (auto _ : state) {
        jnxLineReader in;
        if (!in.open(file.path)) {
            state.SkipWithError("no file");
            return;
        }
        QString line;
        while (!in.atEnd() && in.readLine(line))
            benchmark::DoNotOptimize(line.constData());
        lines = in.lineNumber();
    }
    if (lines != file.lines)
        state.SkipWithError("the reader read another count of lines");
    countLines(state, lines);
}

void exchangeFileRead(benchmark::State &state)
{
    const ExchangeFile &file = exchangeFile(Shape(state.range(0)));
    for (auto _ : state) {
        velorinEpexSpotFile exchange;
        if (exchange.read(file.path, QDate(2010, 1, 4), 0, QDate(2010, 1, 10), 23) != velorinEpexSpotFile::OutsidePeriod) {
            state.SkipWithError("the file was not read through");
            return;
        }
    }
    countLines(state, file.lines);
}

void shapes(benchmark::internal::Benchmark *b)
{
    b->ArgName("shape")->Arg(ShortLines)->Arg(DailyPrices)->Unit(benchmark::kMillisecond);
}

BENCHMARK(plainLineSplit)->Apply(shapes);
BENCHMARK(lineReader)->Apply(shapes);
BENCHMARK(exchangeFileRead)->Apply(shapes);

} // namespace

int main(int argc, char **argv)
{
    int qtArgc = 0;
    QCoreApplication app(qtArgc, nullptr);
    std::vector<velorinBenchPair> pairs;
    for (const char *shape : {"0", "1"}) {
        const std::string suffix = std::string("/shape:") + shape;
        pairs.push_back({"lineReader" + suffix, "plainLineSplit" + suffix, linesPerSecond});
        pairs.push_back({"exchangeFileRead" + suffix, "plainLineSplit" + suffix, linesPerSecond});
    }
    return velorinBenchRatioMain(argc, argv, pairs);
}
