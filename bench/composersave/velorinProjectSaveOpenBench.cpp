// The 75-year project of the round-trip test (hourly spot path 2025-2100,
// three plants and their control path) saved and opened through the window
// in both forms, each beside its plain reference measured in the same run:
// - a save against formatting every curve sample once (as the project
//   stores it) and writing that text, or compressing it for the binary form;
// - an open against a plain conversion loop over the same numbers' text:
//   the file the save's reference wrote read back and every number of it
//   converted by std::from_chars (the binary form's inflated as it goes).
// Counters: s and reference_s, ratio (target: at most 3), added_MB (the
// peak resident size above the size before; target for a save: at most
// file_MB), file_MB and stall_ms, the longest gap between the beats of a
// 10 ms timer on the window's thread while the work runs and for a while
// after it returned (target: at most 50). Run under a display (xvfb-run).
//
// Measured on 8 hardware threads shared with other builds (load 11 to 14),
// two saves and four opens of each form: saves stall_ms 17-31, ratio
// 0.78-1.01. The longest slices of an open come after its Graphs run, each
// some 35-50 ms: the views refreshed at the run's end, then the
// composition's nodes freed, with the window's events between.
//
// Opens, with the plain start of values read past the stream reader and
// the curves' samples converted on the computation threads, beside the
// program without them in the same minutes (load 7 to 11; the reference
// itself took 0.16-0.45 s): the text form s 0.52-1.13 (ratio 2.0-6.9),
// against 1.15-1.81 (ratio 4.5-8.7) before; the binary form s 0.62-2.14
// (ratio 1.6-5.5), against 1.31-1.99 (ratio 3.2-6.7) before; added_MB
// 216-257 (before 220-263); stall_ms 27-60 and once 159, before 26-99.
// At load 3 to 4, five opens of each form: the text form s 0.48-0.61 and
// once 0.78 (ratio 2.0-3.0, and 4.6 that once; the reference took 0.17 s
// in two of the runs, 0.21-0.25 s in the others), the binary form s
// 0.70-0.81 and once 1.02 (ratio 1.7-2.5); stall_ms 30-59, the program
// before 53-63 in the same minutes. The window's long slices: 36-45 ms
// making the nodes and starting the run, 38-56 ms after the run (the views
// refreshed, the composition freed).
// At load 1 to 2.5, the machine otherwise quiet, four runs: the text form
// s 0.48-0.59 (ratio 2.0-3.4: the reference itself took 0.17-0.30 s), the
// binary form s 0.60-0.83 (ratio 1.8-2.6); saves ratio 1.04-1.21, stall_ms
// 19-22; opens stall_ms 28-49 and once 52-64.
//
// With the composition's long texts and the curves' samples freed on a
// thread of their own one after the other, the tabs restored before the
// Graphs run and the views refreshed after it in steps, each on a turn of the
// event loop, and the composition freed on a turn of its own, beside the
// program without them in the same minutes (load 3 to 5, other builds and
// tests running), eight runs of each: opens stall_ms 17-26 and once 34 (text
// form 17-24, binary form 19-26 and once 34), against 34-62 before; s and
// ratio as before (text 0.55-0.68, ratio 2.1-3.0; binary 0.64-0.78, ratio
// 1.2-1.9); added_MB of the binary form 261-264, against 245-247 before (the
// earlier curves are freed while the new ones are made); saves stall_ms
// 20-27, as before (20-33).
// With the curves' lines walked 32 units at a time and the text asked for
// ahead, and the extremes, order, pyramid and turns of their samples worked
// out in slices side by side, beside the build before this and the changes
// above, run in turn at load 1 to 1.3: the text form s 0.40 and 0.45 (ratio
// 1.56 and 2.35, the reference 0.26 and 0.19 s), stall_ms 19 and 22, against
// s 0.54 and 0.55 (ratio 2.05 and 2.03), stall_ms 39 and 50. Counting the
// lines in pieces side by side, in waves each starting threads of its own,
// opened slower (text s 0.56-0.62): it was left out. Two whole runs of this
// build at load 0.2 to 0.3: the text form s 0.45-0.59 (ratio 1.62-1.76),
// the binary form s 0.64-0.71 (ratio 2.0-2.3), opens stall_ms 17-26, saves
// stall_ms 22-24.

#include "guimarketTestSupport.h"
#include "velorinMainWindow.h"
#include "velorinMultipleViews.h"
#include "velorinPlotCurve.h"
#include "velorinPlotView.h"
#include "velorinPortfolioTab.h"
#include "velorinPortfolioView.h"
#include "velorinSpotTab.h"
#include "velorinSpotView.h"
#include "velorinTab.h"

#include <jnxComposerWriter.h>
#include <jnxPluginManager.h>

#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <zlib.h>

#include <charconv>
#include <memory>

namespace {

// Kilobytes of a field of /proc/self/status.
double statusKilobytes(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toDouble();
    return 0;
}

// The peak resident size above the size when it started, and the longest
// the window's thread went without turning to its events: the largest gap
// between the beats of a timer, the one still open when read included.
class Watch
{
public:
    Watch()
    {
        // Resets the peak resident size to the current one.
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5");
        clear.close();
        start = statusKilobytes("VmRSS:");
        ticks.setInterval(10);
        ticks.setTimerType(Qt::PreciseTimer);
        QObject::connect(&ticks, &QTimer::timeout, [this] {
            longest = qMax(longest, sinceTick.restart());
        });
        sinceTick.start();
        ticks.start();
    }
    double addedMegabytes() const { return (statusKilobytes("VmHWM:") - start) / 1024.0; }
    double stallMs() const { return double(qMax(longest, sinceTick.elapsed())); }

private:
    QTimer ticks;
    QElapsedTimer sinceTick;
    qint64 longest = 0;
    double start = 0;
};

struct Project
{
    Project()
    {
        jnxPluginManager::instance()->setPath(VELORIN_PLUGIN_DIR);
        jnxPluginManager::instance()->initialize();
        QDir::setCurrent(folder.path());
        window.resize(1400, 900);
        window.show();
        QTest::qWaitForWindowExposed(&window);
        tab = window.findChild<velorinTab *>();
        spot = window.findChild<velorinSpotTab *>();
        portfolio = window.findChild<velorinPortfolioTab *>();
        DialogAnswerer answerer;
        spot->setCalibrationState(1);
        setHourlyPeriod(spot, QDateTime(QDate(2025, 1, 1), QTime(0, 0)), QDateTime(QDate(2100, 1, 1), QTime(0, 0)));
        spot->setSimulationTimeStep(1);
        spot->setSpotModel(3);
        spot->setInitialSpotPrice(50);
        spot->setSpotScale(50);
        spot->setVolatility(0.05);
        spot->setMeanParameter(0);
        spot->setMeanReversion(0.05);
        click(spot, "Spot");
        while (portfolio->numberOfPowerPlants() < 3)
            QTest::mouseClick(qobject_cast<QAbstractButton *>(formField(portfolio, "Power plants", "New")),
                              Qt::LeftButton);
        fillPlants(portfolio, 3);
        setTaxOnEveryTonne(portfolio);
        portfolio->setWealth(1234);
        portfolio->setOtcElectricityProduction(0);
        portfolio->setOtcPrice(0);
        portfolio->setControlPathType(0);
        click(portfolio, "Control path simulation");
        messages = answerer.messages();
    }

    static void click(QWidget *page, const char *box)
    {
        if (auto *button = qobject_cast<QAbstractButton *>(formField(page, box, "Simulate")))
            QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    QString path(bool binary) const { return folder.filePath(binary ? "long-binary.vmq" : "long.vmq"); }

    // The plot views of the market and portfolio pages, those of grids too.
    QList<const velorinPlotView *> plots() const
    {
        QList<const velorinPlotView *> found;
        std::function<void(jnxAbstractView *)> add = [&](jnxAbstractView *view) {
            if (auto *plot = qobject_cast<velorinPlotView *>(view))
                found << plot;
            else if (auto *grid = qobject_cast<velorinMultipleViews *>(view))
                for (jnxAbstractView *place : grid->views())
                    add(place);
        };
        for (const velorinTabView *tabView : {static_cast<const velorinTabView *>(spot->spotView()),
                                             static_cast<const velorinTabView *>(portfolio->portfolioView())})
            for (jnxAbstractView *view : tabView->views())
                add(view);
        return found;
    }

    QTemporaryDir folder;
    velorinMainWindow window;
    velorinTab *tab = nullptr;
    velorinSpotTab *spot = nullptr;
    velorinPortfolioTab *portfolio = nullptr;
    QStringList messages;
};

// Made on first use, gone before the application.
std::unique_ptr<Project> made;

Project &project()
{
    if (!made)
        made.reset(new Project);
    return *made;
}

// Every curve sample of the plots formatted once, as the project stores it,
// in pieces of a mebibyte handed to write.
void formatSamples(const Project &p, const std::function<void(const QByteArray &)> &write)
{
    QByteArray text;
    text.reserve((1 << 20) + 64);
    for (const velorinPlotView *plot : p.plots())
        for (const velorinPlotCurve *curve : plot->plotCurveList()) {
            const int size = curve->dataSize();
            text += QByteArray::number(size);
            text += '\n';
            for (int i = 0; i < size; ++i) {
                text += QByteArray::number(curve->sampleX(i), 'f', 12);
                text += ' ';
                text += QByteArray::number(curve->sampleY(i), 'g', 6);
                text += '\n';
                if (text.size() >= 1 << 20) {
                    write(text);
                    text.resize(0);
                }
            }
        }
    write(text);
}

// Where the reference of a save writes the samples, which the reference of
// an open reads back.
QString referencePath(const Project &p, bool binary)
{
    return p.folder.filePath(binary ? "reference-binary" : "reference");
}

// The reference of a save: the samples formatted and written, or compressed
// and written; seconds.
double referenceSave(const Project &p, bool binary, qint64 *textSize)
{
    *textSize = 0;
    QFile out(referencePath(p, binary));
    out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QElapsedTimer clock;
    clock.start();
    z_stream stream{};
    deflateInit(&stream, Z_DEFAULT_COMPRESSION);
    QByteArray packed(1 << 18, Qt::Uninitialized);
    auto pack = [&](const QByteArray &text, int mode) {
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(text.constData()));
        stream.avail_in = uInt(text.size());
        int result = Z_OK;
        do {
            stream.next_out = reinterpret_cast<Bytef *>(packed.data());
            stream.avail_out = uInt(packed.size());
            result = deflate(&stream, mode);
            out.write(packed.constData(), packed.size() - qint64(stream.avail_out));
        } while (stream.avail_out == 0 || (mode == Z_FINISH && result != Z_STREAM_END));
    };
    formatSamples(p, [&](const QByteArray &text) {
        *textSize += text.size();
        if (binary)
            pack(text, Z_NO_FLUSH);
        else
            out.write(text);
    });
    if (binary)
        pack(QByteArray(), Z_FINISH);
    deflateEnd(&stream);
    out.flush();
    return clock.nsecsElapsed() * 1e-9;
}

// The reference of an open: the samples the save's reference wrote read
// back in pieces (inflated, for the binary form) and every number of their
// text converted by std::from_chars; seconds.
double referenceOpen(const Project &p, bool binary)
{
    QElapsedTimer clock;
    clock.start();
    QFile file(referencePath(p, binary));
    file.open(QIODevice::ReadOnly);
    z_stream stream{};
    inflateInit(&stream);
    QByteArray input;
    auto next = [&](QByteArray &piece) {
        if (!binary) {
            piece = file.read(1 << 16);
            return;
        }
        piece.resize(1 << 16);
        stream.next_out = reinterpret_cast<Bytef *>(piece.data());
        stream.avail_out = uInt(piece.size());
        while (stream.avail_out > 0) {
            if (stream.avail_in == 0) {
                input = file.read(1 << 16);
                if (input.isEmpty())
                    break;
                stream.next_in = reinterpret_cast<Bytef *>(input.data());
                stream.avail_in = uInt(input.size());
            }
            if (inflate(&stream, Z_NO_FLUSH) != Z_OK)
                break;
        }
        piece.resize(piece.size() - int(stream.avail_out));
    };
    double sum = 0;
    qint64 numbers = 0;
    // A number cut at the end of a piece waits in carry for the rest.
    QByteArray carry;
    QByteArray piece;
    for (;;) {
        next(piece);
        const bool last = piece.isEmpty();
        QByteArray text = carry + piece;
        const char *at = text.constData();
        const char *end = at + text.size();
        const char *cut = end;
        if (!last)
            while (cut > at && cut[-1] != ' ' && cut[-1] != '\n')
                --cut;
        while (at < cut) {
            while (at < cut && (*at == ' ' || *at == '\n'))
                ++at;
            double value = 0;
            const std::from_chars_result read = std::from_chars(at, cut, value);
            if (read.ec != std::errc())
                break;
            sum += value;
            ++numbers;
            at = read.ptr;
        }
        if (last)
            break;
        carry = QByteArray(cut, int(end - cut));
    }
    inflateEnd(&stream);
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(numbers);
    return clock.nsecsElapsed() * 1e-9;
}

// Saves or opens through the window's tab container, the time taken and
// what the watch saw.
struct Measure
{
    bool done = false;
    double seconds = 0;
    double addedMegabytes = 0;
    double stallMs = 0;
};

Measure measure(const std::function<bool()> &work)
{
    Measure m;
    Watch watch;
    QElapsedTimer clock;
    clock.start();
    m.done = work();
    m.seconds = clock.nsecsElapsed() * 1e-9;
    m.addedMegabytes = watch.addedMegabytes();
    // What the work left queued for the window runs in the watch too.
    QEventLoop after;
    QTimer::singleShot(500, &after, &QEventLoop::quit);
    after.exec();
    m.stallMs = watch.stallMs();
    return m;
}

void report(benchmark::State &state, const Measure &m, double reference, const QString &path)
{
    state.counters["s"] = m.seconds;
    state.counters["reference_s"] = reference;
    state.counters["ratio"] = m.seconds / reference;
    state.counters["added_MB"] = m.addedMegabytes;
    state.counters["file_MB"] = double(QFileInfo(path).size()) / (1 << 20);
    state.counters["stall_ms"] = m.stallMs;
}

void BM_Save(benchmark::State &state)
{
    Project &p = project();
    if (!p.messages.isEmpty()) {
        state.SkipWithError(qPrintable(p.messages.join(' ')));
        return;
    }
    const bool binary = state.range(0) == 1;
    const QString path = p.path(binary);
    for (auto _ : state) {
        DialogAnswerer answerer;
        const Measure m = measure([&] {
            return p.tab->compositionSave(path, binary ? jnxComposerWriter::Binary : jnxComposerWriter::Ascii);
        });
        if (!m.done) {
            state.SkipWithError("the project was not saved");
            return;
        }
        qint64 textSize = 0;
        report(state, m, referenceSave(p, binary, &textSize), path);
        state.counters["reference_text_MB"] = double(textSize) / (1 << 20);
    }
}
BENCHMARK(BM_Save)->ArgName("binary")->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

void BM_Open(benchmark::State &state)
{
    Project &p = project();
    const bool binary = state.range(0) == 1;
    const QString path = p.path(binary);
    if (!QFileInfo::exists(path) || !QFileInfo::exists(referencePath(p, binary))) {
        state.SkipWithError("no saved project (the save case runs first)");
        return;
    }
    for (auto _ : state) {
        DialogAnswerer answerer;
        const Measure m = measure([&] { return p.tab->compositionOpen(path); });
        if (!m.done || !answerer.messages().isEmpty()) {
            state.SkipWithError(qPrintable("the project did not open " + answerer.messages().join(' ')));
            return;
        }
        report(state, m, referenceOpen(p, binary), path);
    }
}
BENCHMARK(BM_Open)->ArgName("binary")->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    made.reset();
    jnxPluginManager::instance()->uninitialize();
    return 0;
}
