// Damaged and hostile composition documents, opened as projects into the
// window's tab container (the composer tab with the four analysis tabs
// linked, the plug-ins loaded) with the project check lifted, so that their
// content reaches the tabs and the run of their graphs; projects that cost
// the window's plots, through the shown main window itself. Each
// document is opened in a child process (this program run with --open
// <file>, or --open-on-composer <file> with the Composer page shown;
// --open-in-window <file> and --open-in-window-on-composer <file> through the
// window) under a time bound: it
// must end normally, refused or with a failed run, and say why; a signal, an
// abort or a hang fails the case. Projects the program saved itself must
// open with no message and show every graph they store.
#include "guimarketTestSupport.h"
#include "jnxComposerTestDocuments.h"

#include "velorinHJBTab.h"
#include "velorinHJBView.h"
#include "velorinPDFTab.h"
#include "velorinPDFView.h"
#include "velorinPortfolioTab.h"
#include "velorinPortfolioView.h"
#include "velorinSpotTab.h"
#include "velorinSpotView.h"
#include "velorinComposerTab.h"
#include "velorinCurvesProject.h"
#include "velorinTab.h"
#include "velorinMainWindow.h"
#include "velorinViewSettings.h"
#include "velorinViewDataTestSupport.h"
#include "velorinWaitUntil.h"

#include <velorinPlotCurve.h>
#include <velorinPlotView.h>

#include <jnxComposerDocumentScanner.h>
#include <jnxComposerReader.h>
#include <jnxComposerScene.h>
#include <jnxComposerSceneNodeComposite.h>
#include <jnxComposerView.h>
#include <jnxLogger.h>
#include <jnxQuote.h>
#include <jnxPluginManager.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QGraphicsItem>
#include <QLabel>
#include <QMessageBox>
#include <QMutex>
#include <QProcess>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <QToolTip>
#include <QUrl>
#include <QXmlStreamReader>

#include <zlib.h>

#include <sys/resource.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <ostream>
#include <tuple>

namespace {

// How a document ended, as the child prints it on its last line.
const char *const refusedTag = "OUTCOME refused";
const char *const failedTag = "OUTCOME failed";
const char *const ranTag = "OUTCOME ran";

// The plug-ins loaded, keeps what the logger says from its construction
// until stop(), each message cut to limit characters (all of it for -1).
class LoggedMessages
{
public:
    explicit LoggedMessages(int limit)
    {
        jnxPluginManager::instance()->setPath(VELORIN_PLUGIN_DIR);
        jnxPluginManager::instance()->initialize();
        key = jnxLogger::instance()->subscribe([this, limit](int, const QString &message) {
            QMutexLocker locker(&mutex);
            logged << message.left(limit);
        });
    }
    ~LoggedMessages() { stop(); }

    void stop()
    {
        if (key >= 0)
            jnxLogger::instance()->unsubscribe(key);
        key = -1;
    }

    void print()
    {
        QMutexLocker locker(&mutex);
        for (const QString &message : logged)
            std::printf("LOG %s\n", qPrintable(message));
    }

private:
    QMutex mutex;
    QStringList logged;
    int key = -1;
};

// Prints the views of the four analysis tabs under root that show data.
void printViewsShowingData(const QObject &root)
{
    QStringList shown;
    shown << viewsShowingData(root.findChild<velorinSpotTab *>()->spotView()->views())
          << viewsShowingData(root.findChild<velorinPortfolioTab *>()->portfolioView()->views())
          << viewsShowingData(root.findChild<velorinPDFTab *>()->pdfView()->views())
          << viewsShowingData(root.findChild<velorinHJBTab *>()->hjbView()->views());
    for (const QString &view : shown)
        std::printf("SHOWN %s\n", qPrintable(view));
}

// Prints the process's peak memory, then flushes what was printed.
void printPeakMemory()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("PEAK MB %ld\n", usage.ru_maxrss / 1024);
    std::fflush(stdout);
}

// Opens path into the four tabs and prints the outcome and what was said.
int openDocument(const QString &path)
{
    LoggedMessages logged(-1);

    velorinTab tabs;
    DialogAnswerer answerer;
    // The analysis pages' open refuses what is no project before the tabs
    // change: the Composer page's project open, its check lifted, brings the
    // document's content to the tabs' read-back and the run of its graphs.
    const bool opened = bool(tabs.findChild<velorinComposerTab *>()->compositionOpen(path));
    logged.stop();
    logged.print();
    for (const QString &message : answerer.messages())
        std::printf("BOX %s\n", qPrintable(message.simplified()));
    printViewsShowingData(tabs);
    const velorinPortfolioTab *portfolio = tabs.findChild<velorinPortfolioTab *>();
    for (unsigned int k = 0; k < portfolio->numberOfPowerPlants(); ++k)
        std::printf("PLANT %s\n", QUrl::toPercentEncoding(portfolio->powerPlantName(k)).constData());
    const velorinSpotTab *spot = tabs.findChild<velorinSpotTab *>();
    std::printf("PERIOD %s %s - %s %s\n", qPrintable(spot->startDate()), qPrintable(spot->startHour()),
                qPrintable(spot->endDate()), qPrintable(spot->endHour()));
    auto *spotPath = qobject_cast<velorinPlotView *>(spot->spotView()->views().value("ElectricityMarketSpotPrice"));
    const velorinPlotCurve *spotCurve = spotPath ? spotPath->plotCurveList().value(0) : nullptr;
    if (spotCurve && spotCurve->dataSize() > 0)
        std::printf("SPOT PATH FROM %lld\n", qRound64(spotCurve->sampleX(0)));
    // The check a control path run makes first: the path plotted must be the period's.
    const int said = answerer.messages().size();
    const bool periodChecked = spot->checkSpotViewPeriod();
    std::printf("PATH CHECK %s%s\n", periodChecked ? "passed" : "refused: ",
                qPrintable(answerer.messages().mid(said).join(' ').simplified()));
    const bool failedRun = !answerer.messages().filter(QRegExp("A node failed during the run|could not be restored"))
                                .isEmpty();
    std::printf("%s\n", !opened ? refusedTag : (failedRun ? failedTag : ranTag));
    printPeakMemory();
    return 0;
}

// Clicks the first node of the composition on the Composer page and hovers
// it as a user would; prints whether it was drawn and selected, the length
// of the tip shown and the node editor's note.
void reportFirstNode(QWidget &root)
{
    jnxComposerView *view = root.findChild<jnxComposerView *>();
    const jnxComposerScene *scene = view->composerScene();
    jnxComposerSceneNode *node = scene && !scene->root()->nodes().isEmpty() ? scene->root()->nodes().first() : nullptr;
    if (QGraphicsItem *item = node ? view->nodeItem(node) : nullptr) {
        // Inside the box or frame, clear of its ports and of what it holds.
        const QPointF point = item->sceneBoundingRect().topLeft() + QPointF(8, 6);
        view->centerOn(point);
        const QPoint at = view->mapFromScene(point);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseMove(view->viewport(), at);
        QHelpEvent hover(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
        QApplication::sendEvent(view->viewport(), &hover);
        std::printf("DRAWN %s\n", view->selectedNode() == node ? "selected" : "not selected");
        std::printf("TIP %d\n", QToolTip::isVisible() ? QToolTip::text().size() : 0);
        const auto *note = root.findChild<QLabel *>("jnxComposerSceneNodeEditorNote");
        std::printf("EDITOR NOTE %s\n", note ? qPrintable(note->text()) : "");
    } else {
        std::printf("DRAWN none\n");
    }
}

// Opens path on the Composer page, shown, then clicks the first node of the
// composition and hovers it as a user would; prints what was said, whether
// the node was drawn and selected, the length of the tip shown, the node
// editor's note, the outcome and the peak memory.
int openOnComposerPage(const QString &path)
{
    LoggedMessages logged(1000);

    velorinTab tabs;
    tabs.resize(1000, 700);
    tabs.findChild<QTabWidget *>()->setCurrentWidget(tabs.findChild<velorinComposerTab *>());
    tabs.show();
    if (!QTest::qWaitForWindowExposed(&tabs, velorinWaitDeadlineMs))
        return 1;
    DialogAnswerer answerer;
    const bool opened = tabs.compositionOpen(path);
    // The view draws once control returns to the event loop.
    QCoreApplication::processEvents();
    reportFirstNode(tabs);
    logged.stop();
    logged.print();
    for (const QString &message : answerer.messages())
        std::printf("BOX %s\n", qPrintable(message.simplified()));
    std::printf("%s\n", opened ? ranTag : refusedTag);
    printPeakMemory();
    return 0;
}

// Opens path as a user does: through the main window, shown, from its market
// page (the spot plot's side pane and settings shown) or on its Composer page
// (its first node then clicked and hovered). Prints what was said (a box's
// text and its details), the views that show data, the side panes shown,
// the turns the window's event loop took during the open, the outcome and
// the peak memory.
int openInWindow(const QString &path, bool onComposerPage)
{
    LoggedMessages logged(1000);

    velorinMainWindow window;
    window.resize(1200, 750);
    if (onComposerPage)
        window.findChild<QTabWidget *>()->setCurrentWidget(window.findChild<velorinComposerTab *>());
    window.show();
    if (!QTest::qWaitForWindowExposed(&window, velorinWaitDeadlineMs))
        return 1;
    int panes = 0;
    for (const velorinViewSettings *pane : window.findChildren<velorinViewSettings *>())
        panes += pane->isVisible();
    // The window answers while the open lasts: its event loop turns.
    int turns = 0;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&turns] { ++turns; });
    beat.start(50);
    DialogAnswerer answerer;
    window.openProject(path);
    const int turnsDuringOpen = turns;
    // A file the window cannot open is told in a box shown once the open
    // returned: it is up now, and the answerer closes it.
    QTest::qWait(300);
    velorinWaitUntil([] {
        const QWidgetList shown = QApplication::topLevelWidgets();
        return std::none_of(shown.begin(), shown.end(),
                            [](const QWidget *w) { return qobject_cast<const QMessageBox *>(w) && w->isVisible(); });
    });
    if (onComposerPage)
        reportFirstNode(window);
    logged.stop();
    logged.print();
    bool refused = false;
    for (const DialogAnswerer::MessageBox &box : answerer.messageBoxes) {
        refused = refused || box.text.startsWith("Unable to open the");
        std::printf("BOX %s\n", qPrintable((box.text + ' ' + box.informativeText).simplified()));
    }
    printViewsShowingData(window);
    std::printf("PANES %d\n", panes);
    std::printf("TURNS %d\n", turnsDuringOpen);
    const bool failedRun = !answerer.messages().filter(QRegExp("A node failed during the run|could not be restored"))
                                .isEmpty();
    std::printf("%s\n", refused ? refusedTag : (failedRun ? failedTag : ranTag));
    printPeakMemory();
    return 0;
}

struct Case
{
    // A document of the repro folder, or the name under which the test
    // writes a generated one.
    const char *file;
    // The outcome printed by the child, and a part of what must be said.
    const char *outcome;
    const char *message;
};

// The generated documents, by the name their case gives: chains of loops
// (see jnxComposerTestDocuments.h).
const struct
{
    const char *file;
    int loops;
    bool lastFedAnArray;
} generated[] = {
    // A recursive walk of the chain overflowed the stack at 9000 loops and
    // took minutes at 6000.
    {"loop_chain_9000_array_at_end.vmq", 9000, true},
    {"loop_chain_3000.vmq", 3000, false},
};

// The generated documents in another encoding than UTF-8: a document of the
// repro folder re-encoded, written plain or compressed as a binary file.
const struct
{
    const char *file;
    const char *from;
    int unitSize;
    bool bigEndian;
    bool mark;
    bool binary;
} reencoded[] = {
    {"F5_many_attrs_100000_utf16.vmq", "F5_many_attrs_100000.vmq", 2, false, true, false},
    {"F6_entity_refs_attr_184KB_utf16be.vmq", "F6_entity_refs_attr_184KB.vmq", 2, true, false, false},
    {"F6b_entity_refs_attr_900KB_utf32_compressed.vmq", "F6b_entity_refs_attr_900KB.vmq", 4, false, true, true},
};

// text in UTF-16 or UTF-32 (unitSize 2 or 4), after its byte-order mark if
// asked for.
QByteArray encoded(const QString &text, int unitSize, bool bigEndian, bool mark)
{
    QByteArray bytes;
    for (const uint c : (mark ? QString(QChar(0xfeff)) + text : text).toUcs4()) {
        QByteArray unit(unitSize, '\0');
        for (int i = 0; i < unitSize; ++i)
            unit[bigEndian ? unitSize - 1 - i : i] = char((c >> (8 * i)) & 0xff);
        bytes += unit;
    }
    return bytes;
}

// Writes to out start, then filler repeated over fill bytes (the last copy
// cut short), then end: as they are, or as a binary composition file,
// compressed piece by piece (the text is never held whole).
bool writeDocument(QIODevice &out, const QByteArray &start, const QByteArray &filler, qint64 fill,
                   const QByteArray &end, bool compressed)
{
    bool written = true;
    const auto put = [&](const char *bytes, qint64 count) {
        written = written && out.write(bytes, count) == count;
    };
    z_stream stream{};
    char packed[1 << 16];
    const auto add = [&](const char *in, int count, int flush) {
        if (!compressed) {
            put(in, count);
            return;
        }
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in));
        stream.avail_in = uInt(count);
        do {
            stream.next_out = reinterpret_cast<Bytef *>(packed);
            stream.avail_out = sizeof packed;
            deflate(&stream, flush);
            put(packed, qint64(sizeof packed - stream.avail_out));
        } while (stream.avail_out == 0);
    };
    if (compressed) {
        const quint32 size = quint32(start.size() + fill + end.size());
        put("\x89JNX\r\n\x1A\n", 8);
        for (int shift = 24; shift >= 0; shift -= 8) {
            const char byte = char((size >> shift) & 0xff);
            put(&byte, 1);
        }
        // Documents of a gibibyte are made in seconds.
        deflateInit(&stream, Z_BEST_SPEED);
    }
    add(start.constData(), start.size(), Z_NO_FLUSH);
    for (qint64 left = fill; left > 0;) {
        const int piece = int(qMin<qint64>(left, filler.size()));
        left -= piece;
        add(filler.constData(), piece, Z_NO_FLUSH);
    }
    add(end.constData(), end.size(), Z_FINISH);
    if (compressed)
        deflateEnd(&stream);
    return written;
}

QByteArray compressedDocument(const QByteArray &start, const QByteArray &filler, qint64 fill, const QByteArray &end)
{
    QBuffer packed;
    packed.open(QIODevice::WriteOnly);
    writeDocument(packed, start, filler, fill, end, true);
    return packed.data();
}

// The binary blank bomb in UTF-16: "<jnx>" and blanks, 2^30 bytes in all.
QByteArray utf16BlankBomb()
{
    const QByteArray start = encoded("<jnx>", 2, false, true);
    QByteArray blanks;
    for (int i = 0; i < (1 << 20); ++i)
        blanks += QByteArray(" \0", 2);
    return compressedDocument(start, blanks, (qint64(1) << 30) - start.size(), QByteArray());
}

// Values of a mebibyte each, 2^28 characters and a mebibyte more in all;
// a title of as many characters. The reader keeps both, whatever the
// element each one stands in.
QByteArray valuesOverTheBoundInAll()
{
    const QByteArray value = "<value>" + QByteArray(1 << 20, 'v') + "</value>";
    return compressedDocument("<!DOCTYPE jnx><jnx><node type=\"stringList\" id=\"0\">", value,
                              257 * qint64(value.size()), "</node></jnx>");
}

QByteArray titleOverTheBound()
{
    return compressedDocument("<!DOCTYPE jnx><jnx><node type=\"real\" id=\"0\" title=\"", QByteArray(1 << 20, 't'),
                              (qint64(1) << 28) + (1 << 20), "\"/></jnx>");
}

const Case cases[] = {
    // A loop variable fed back with a value of another type.
    {"loop_twin_type_change_use_after_free.vmq", refusedTag, "would feed loop variable \"A\""},
    {"loop_exit_edge_type_change_use_after_free.vmq", refusedTag, "would feed loop variable \"A\""},
    {"loop_condition_stale_true_endless.vmq", refusedTag, "would feed loop variable \"Iteration\""},
    // Node inputs beyond what the nodes can hold.
    {"grid_builder_huge_points_bad_alloc.vmq", failedTag, "Number Of Points"},
    {"grid_indexes_boundary_index_overflow.vmq", failedTag, "index outside the grid"},
    {"surface_file_count_blowup.vmq", failedTag, "surface file counts more values than it holds"},
    // A loop variable fed no value: the loop ends before its array is freed
    // under the nodes that still write into it; a node failing in the loop
    // ends it before a stale condition keeps it running.
    {"loop_invalid_feed_type_change_use_after_free.vmq", failedTag,
     "while loop: body output \"A\" feeds loop variable 1 no value instead of jnxAbstractContainerWrapper"},
    {"logic_and_stale_true_endless.vmq", failedTag, "while loop \"loop\" ends: node \"scale\" (mult) failed in it"},
    // A chain of loops is read in one pass over its ports.
    {"loop_chain_9000_array_at_end.vmq", refusedTag, "Loop \"l8999\" refused: body output 0 \"\" (twin 0) would feed"},
    // A grid at the point bound whose matrix would exceed what a node builds.
    {"grid_matrix_builder_8192x8192_oom.vmq", failedTag,
     "The sparse matrix of a grid of 8192 x 8192 points would need 4294574084 bytes (4095.6 MB), more than the "
     "268435456 bytes (256 MB) a node may build"},
    // Refused before.
    {"composer_eval_crash_array_scalar_huge_size.vmq", failedTag, "Size 14444444444 refused in array_scalar node"},
    {"composer_eval_crash_array_scalar_negative_resize.vmq", failedTag, "Size 2147483648 refused in array_scalar node"},
    {"composer_eval_ubsan_incr_overflow.vmq", failedTag, "Input 9223372036854775807 refused in incr node"},
    {"composer_eval_ubsan_integer_cast.vmq", failedTag, "Value 1e300 refused in integer node"},
    {"composer_eval_ubsan_scalar_trunc.vmq", failedTag, "refused in array_scalar node: a size from 0 to 67108864"},
    {"composer_stack_overflow_nesting_2000.vmq", refusedTag, "nested deeper"},
    {"composer_ubsan_downcast_connect.vmq", refusedTag, "cannot receive"},
    // A project whose wealth graph holds a malformed curves text.
    {"one_graph_damaged.vmq", failedTag, "These graphs could not be restored: Wealth."},
    // A loop variable's body output whose twin names no input: the variable,
    // never fed, kept the condition true.
    {"loop_untwinned_output_constant_true_endless.vmq", refusedTag,
     "Loop \"loop\" refused: body output 0 \"Flag\" of loop variable 1 names as its twin input 5"},
    {"loop_untwinned_output_constant_true_endless_2.vmq", refusedTag,
     "Loop \"looR\" refused: body output 0 \"Flag\" of loop variable 1 names as its twin input 5"},
    // A count line read without a length bound from a device that never ends it.
    {"array_reader_dev_zero_2GB.vmq", failedTag, "File /dev/zero is not a regular file in array_scalar_reader node"},
    // Nodes that read a file name /dev/zero: a line without end, read on the
    // GUI thread by the surface view.
    {"F1_devzero_plot3dview.vmq", failedTag, "File /dev/zero is not a regular file in SurfacePlot node!"},
    {"F1_devzero_plotcurves.vmq", failedTag, "File /dev/zero is not a regular file in Curves node!"},
    {"F1_devzero_gridreader.vmq", failedTag, "File /dev/zero is not a regular file in StructuredGridReader node"},
    // Documents that cost the stream reader minutes or gigabytes: 100 000
    // attributes on an element, entities expanded 60 000 and 300 000 times,
    // a binary file inflating to 1 GiB.
    {"F5_many_attrs_100000.vmq", refusedTag, "element node has more than 64 attributes line 1 column 6"},
    {"F6_entity_refs_attr_184KB.vmq", refusedTag, "the document type declaration declares entities"},
    {"F6b_entity_refs_attr_900KB.vmq", refusedTag, "the document type declaration declares entities"},
    {"F7_binary_bomb_1GB.vmq", refusedTag,
     "text between elements of more than 65536 characters, which no composition holds, line 1 column 65542"},
    // A byte that is not UTF-8 far into a document: the stream reader's own
    // position lies pieces away from it.
    {"stray_latin1_byte.vmq", refusedTag,
     "byte 0xE9, which is not UTF-8, line 3002 column 43"},
    // A loop variable that no body output feeds kept the condition true.
    {"F2_untwin_no_output.vmq", refusedTag,
     "Loop \"loop\" refused: loop variable 1 \"Flag\" (body input 0) is fed by no body output"},
    {"F2_untwin_output_proxy.vmq", refusedTag,
     "Loop \"loop\" refused: loop variable 1 \"Flag\" (body input 0) is fed by no body output"},
    {"F2_untwin_output_loop0.vmq", refusedTag,
     "Loop \"loop\" refused: loop variable 1 \"Flag\" (body input 0) is fed by no body output"},
    {"F2_untwin_two_outputs_twin_other_var.vmq", refusedTag,
     "Loop \"loop\" refused: loop variable 1 \"Flag\" (body input 0) is fed by no body output"},
    // Storage sized by the inputs beyond what a run, or a node, may hold.
    {"F4_mem_array_scalar_x3_512MB.vmq", failedTag,
     "The array of array_scalar node would need 536870912 bytes (512.0 MB); with the 1073741824 bytes (1024.0 MB) "
     "the results of other nodes hold, more than the 1073741824 bytes (1024.0 MB) a run may hold in all."},
    {"F4_mem_array_scalar_x8_512MB.vmq", failedTag, "The array of array_scalar node would need 536870912 bytes"},
    {"F4_mem_loop_copies_x4_of_512MB.vmq", failedTag,
     "The loop variable copies of while loop node would need 536870912 bytes (512.0 MB)"},
    {"F4_mem_rhs_chain_x4_of_512MB_array.vmq", failedTag,
     "The vector would need 536870912 bytes (512.0 MB), more than the 268435456 bytes (256 MB) a node may build, in "
     "HJB Vector Builder RHS node."},
    // A month of hourly HJB steps on a grid whose emission steps are 0: the
    // time loop ends at the first scheme that fails in it.
    {"hjb_grid_steps_not_positive_month.vmq", failedTag,
     "while loop \"WhileIteLowNumbOfTimeStep\" ends: node \"hjbDiscreteSchemegridIndexesInsidePolicyIteration\" "
     "(velorinHJBAbstractDiscreteScheme) failed in it"},
    // A period of 81 years in steps of a second: more steps than a run counts.
    {"hjb_period_year_1002025_step_1s_endless.vmq", failedTag,
     "The period of 710910 hours takes 2559277703 time steps of 0.000277778 hours, more than the 2147483646 time "
     "steps a run can take"},
    // Storage a run builds beyond its budget, reserved before it is made: one
    // array of 128 MiB copied by each of the 20 nodes that write into it; a
    // spot path of a year in steps of 10^-4 h; 10^8 and 2^30 bins of the
    // distribution (twice 2^30, its point count, passes an int).
    {"a07_fanout_128MiB_x20.vmq", failedTag,
     "The copy of an input of array_scalar_set node would need 134217728 bytes (128.0 MB); with the"},
    {"a08_spot_timestep_1e-4h_year.vmq", failedTag, "The path of velorinSimulateSpot node would need"},
    {"a08c_pdf_bins_1e8.vmq", failedTag, "The bins, paths and densities of velorinPDF node would need"},
    {"a08d_pdf_bins_2pow30.vmq", failedTag, "The bins, paths and densities of velorinPDF node would need"},
    // The reader's bombs in UTF-16 or UTF-32, which the stream reader decodes
    // by their first bytes: refused before it sees them.
    {"a01c_utf16_entity_small.vmq", refusedTag,
     "the document is in UTF-16 (its byte-order mark), not in UTF-8 as a composition document is"},
    {"F6b_entity_refs_utf16_1800KB.vmq", refusedTag,
     "the document is in UTF-16 (its byte-order mark), not in UTF-8 as a composition document is"},
    {"a01e_utf16_entity_300000refs_compressed.vmq", refusedTag,
     "the document is in UTF-16 (its byte-order mark), not in UTF-8 as a composition document is"},
    {"a02c_utf16_attrs_100000_desync_compressed.vmq", refusedTag,
     "the document is in UTF-16 (its byte-order mark), not in UTF-8 as a composition document is"},
    {"a02d_utf16_attrs_20000_desync.vmq", refusedTag,
     "the document is in UTF-16 (its byte-order mark), not in UTF-8 as a composition document is"},
    {"F5_many_attrs_100000_utf16.vmq", refusedTag,
     "the document is in UTF-16 (its byte-order mark), not in UTF-8 as a composition document is"},
    {"F6_entity_refs_attr_184KB_utf16be.vmq", refusedTag,
     "the document is in UTF-16, not in UTF-8 as a composition document is"},
    {"F6b_entity_refs_attr_900KB_utf32_compressed.vmq", refusedTag,
     "the document is in UTF-32 (its byte-order mark), not in UTF-8 as a composition document is"},
    {"F7_binary_bomb_1GB_utf16.vmq", refusedTag,
     "the document is in UTF-16 (its byte-order mark), not in UTF-8 as a composition document is"},
    // Namespace declarations on nested elements: every lookup walked them all.
    {"a04b_ns_lookup_75000_leaves_compressed.vmq", refusedTag,
     "element jnx holds a name with a namespace prefix, which no composition uses, line 1 column 15"},
    // 16 Mi empty elements within the size bound: each one a tree node.
    {"a05f_exact_64MiB_16M_elements_compressed.vmq", refusedTag,
     "element a, which is no element of a composition, line 1 column 23"},
    // A year-long spot path in steps of 0.001 h (reserved) drawn by 12 Curves
    // nodes: the samples each one builds are reserved too.
    {"curves_copies_x12.vmq", failedTag, "The samples of Curves node would need"},
    // One value of 2^30 characters (a document at its size bound).
    {"value_1GiB_compressed.vmq", refusedTag,
     "more than 268435456 characters in its tags and values, more than a run may hold"},
    // Values and a title each below that, over it in all.
    {"values_over_the_bound_in_all_compressed.vmq", refusedTag,
     "more than 268435456 characters in its tags and values, more than a run may hold"},
    {"title_over_the_bound_compressed.vmq", refusedTag,
     "more than 268435456 characters in its tags and values, more than a run may hold"},
    // A second encoding in the declaration, which the stream reader took
    // when it decoded the bytes itself: in UTF-7 the entity bomb's internal
    // subset hides in ASCII ("+AFs-" for "["). The same bomb behind other
    // spellings of the declaration, and none; Latin-1 named second; a
    // character cut by the end of the file.
    {"second_encoding_declaration_bomb_compressed.vmq", refusedTag,
     "the XML declaration names its encoding twice, line 1 column 1"},
    {"utf7_second_encoding_single_quotes.vmq", refusedTag, "the XML declaration names its encoding twice, line 1 column 1"},
    {"utf7_declaration_upper_case.vmq", refusedTag,
     "the XML declaration names the encoding \"UTF-7\": a composition document is in UTF-8, line 1 column 1"},
    {"utf7_encoding_first_blanks.vmq", refusedTag,
     "the XML declaration names the encoding \"UTF-7\": a composition document is in UTF-8, line 1 column 1"},
    {"utf7_after_byte_order_mark.vmq", refusedTag,
     "the XML declaration names the encoding \"UTF-7\": a composition document is in UTF-8, line 1 column 1"},
    {"utf7_declaration_after_comment.vmq", refusedTag,
     "the XML declaration names the encoding \"UTF-7\": a composition document is in UTF-8, line 1 column 11"},
    {"utf7_no_declaration.vmq", refusedTag, "Expected '>' or '[', but got '+'. line 1 column 15"},
    {"latin1_second_encoding.vmq", refusedTag, "the XML declaration names its encoding twice, line 1 column 1"},
    {"utf8_cut_at_end.vmq", refusedTag,
     "the document ends within the character that byte 0xE2 begins, line 3 column 1"},
};

// Documents that run with no message: loops that swap their variables; a
// loop of 6000 variables (read and run in time linear in its ports).
const char *const runQuietly[] = {
    "F3_swap_reals_a_first.vmq",
    "F3_swap_reals_b_first.vmq",
    "F3_swap_vectors_a_first.vmq",
    "a11c_loop_6000_variables.vmq",
};

// Projects saved by the program: they open with no message and every graph
// they store (each "<view>GraphsDataFile" node) is shown again.
const char *const mustOpen[] = {
    // Isolines values written without the edges that feed their set nodes.
    "isolines_value_saved.vmq",
    // A plant that never produced: its production curve is stored with 0 points.
    "plant_never_producing.vmq",
    // 70 plants whose names hold markup, entities, quotes, a tab and
    // characters beyond ASCII.
    "large_70_plants.vmq",
};

// Documents at the reader's bounds, by the name their case gives: 2^15 and
// 2^17 independent nodes; 2^17 nodes, a real, a string list and
// multiplications each fed by two nodes before it, in 2^20 elements (the
// string list's items fill what the nodes and edges leave).
QByteArray independentNodes(int count)
{
    QByteArray text = "<!DOCTYPE jnx><jnx>";
    for (int k = 0; k < count; ++k)
        text += "<node type=\"real\" id=\"" + QByteArray::number(k) + "\"><value>1</value></node>";
    return text + "</jnx>";
}

QByteArray elementsAtTheBound()
{
    const qint64 multiplications = jnxComposerReader::maximumNodes - 2;
    // The document element, the real and its value, the list, and each
    // multiplication with its two edges of three elements.
    const qint64 items = jnxComposerReader::maximumElements - (1 + 2 + 1 + 7 * multiplications);
    QByteArray text = "<!DOCTYPE jnx><jnx><node type=\"real\" id=\"0\"><value>1</value></node>"
                      "<node type=\"stringList\" id=\"1\">";
    text += QByteArray("<value>v</value>").repeated(int(items)) + "</node>";
    const auto edge = [](qint64 source, qint64 destination, int port) {
        return "<edge><source node=\"" + QByteArray::number(source) + "\" id=\"0\"/><destination node=\""
            + QByteArray::number(destination) + "\" id=\"" + QByteArray::number(port) + "\"/></edge>";
    };
    for (qint64 k = 2; k < multiplications + 2; ++k)
        text += "<node type=\"mult\" id=\"" + QByteArray::number(k) + "\"/>" + edge(k - 1 >= 2 ? k - 1 : 0, k, 0)
            + edge(k / 2 >= 2 ? k / 2 : 0, k, 1);
    return text + "</jnx>";
}

// The bytes of the documents of the repro folder in other forms: re-encoded,
// the UTF-16 blank bomb, a saved project in the binary form. Empty for a
// name of none.
QByteArray otherDocument(const QString &name)
{
    const QByteArray magic("\x89JNX\r\n\x1A\n", 8);
    auto repro = [](const char *file) {
        QFile in(QString::fromLatin1(VELORIN_REPRO_DIR "/") + file);
        if (!in.open(QIODevice::ReadOnly))
            ADD_FAILURE() << "cannot read " << file;
        return in.readAll();
    };
    for (const auto &r : reencoded) {
        if (name != QLatin1String(r.file))
            continue;
        const QByteArray bytes = encoded(QString::fromUtf8(repro(r.from)), r.unitSize, r.bigEndian, r.mark);
        return r.binary ? magic + qCompress(bytes) : bytes;
    }
    if (name == QLatin1String("F7_binary_bomb_1GB_utf16.vmq"))
        return utf16BlankBomb();
    if (name == QLatin1String("large_70_plants_binary.vmq"))
        return magic + qCompress(repro("large_70_plants.vmq"));
    if (name == QLatin1String("nodes_32768.vmq"))
        return independentNodes(32768);
    if (name == QLatin1String("nodes_at_the_bound.vmq"))
        return independentNodes(int(jnxComposerReader::maximumNodes));
    if (name == QLatin1String("elements_at_the_bound.vmq"))
        return elementsAtTheBound();
    if (name == QLatin1String("values_over_the_bound_in_all_compressed.vmq"))
        return valuesOverTheBoundInAll();
    if (name == QLatin1String("title_over_the_bound_compressed.vmq"))
        return titleOverTheBound();
    return QByteArray();
}

// Documents of values up to the bound on the characters a document keeps
// and beyond, generated as their case runs, plain and compressed (a name
// ending in "_compressed.vmq"). A document holds no element inside a value:
// the text after one was appended to the value, but not counted.
const Case large[] = {
    // Runs of 65 535 characters, each followed by an empty value element,
    // 2^29 characters in all.
    {"text_after_nested_elements_2p29.vmq", refusedTag,
     "element value inside a value, content or implementation element, which no composition holds, line 1 column "
     "65599"},
    {"text_after_nested_elements_2p29_compressed.vmq", refusedTag,
     "element value inside a value, content or implementation element, which no composition holds, line 1 column "
     "65599"},
    // A value a few thousand characters short of the bound inside a remote
    // composite: its document is built only when asked for, and no run asks.
    {"remote_value_near_the_bound.vmq", ranTag, nullptr},
    {"remote_value_near_the_bound_compressed.vmq", ranTag, nullptr},
    // Both together.
    {"remote_nested_2p29.vmq", refusedTag,
     "element value inside a value, content or implementation element, which no composition holds, line 1 column "
     "65636"},
    {"remote_nested_2p29_compressed.vmq", refusedTag,
     "element value inside a value, content or implementation element, which no composition holds, line 1 column "
     "65636"},
    // A plant's name near the bound, in its node's title: the tree hands
    // the title out uncopied, the read-back copies the part of the name
    // a plant's field holds.
    {"plant_name_near_the_bound_compressed.vmq", ranTag,
     "The names of 1 plant(s) hold more than 4096 characters: the first 4096 of each are kept"},
    // Isolines values fed after the open: the composition, a value near the
    // bound among its nodes, is read again from its text.
    {"isolines_fed_value_near_the_bound_compressed.vmq", ranTag, nullptr},
};

// Writes the large document of that name to path; false for a name of none.
bool writeLargeDocument(const QString &name, const QString &path)
{
    bool known = false;
    for (const Case &c : large)
        known = known || name == QLatin1String(c.file);
    if (!known)
        return false;
    const bool remote = name.startsWith(QLatin1String("remote_"));
    const bool nested = name.contains(QLatin1String("nested"));
    QByteArray start = QByteArray("<!DOCTYPE jnx><jnx>")
        + (remote ? "<node type=\"remote\" id=\"1\" title=\"r\">" : "")
        + "<node type=\"string\" id=\"2\" title=\"s\"><value>";
    QByteArray end = QByteArray("</value></node>") + (remote ? "</node>" : "") + "</jnx>";
    if (name.startsWith(QLatin1String("plant_"))) {
        start = "<!DOCTYPE jnx><jnx><node type=\"string\" id=\"2\" title=\"powerPlantName 1 - ";
        end = "\"><value>x</value></node></jnx>";
    } else if (name.startsWith(QLatin1String("isolines_"))) {
        // The set node's inputs are fed by none of the nodes the builder names.
        start = "<!DOCTYPE jnx><jnx><node type=\"integer\" title=\"hjbIsoValuesSize\" id=\"1\"><value>1</value></node>"
                "<node type=\"array_scalar\" title=\"hjbIsoValues\" id=\"2\"/>"
                "<node type=\"array_scalar_set\" title=\"hjbIsoValuesSet0\" id=\"3\"/>"
                "<node type=\"integer\" title=\"hjbIsoValuesSetIndex0\" id=\"4\"><value>0</value></node>"
                "<node type=\"real\" title=\"hjbIsoValuesSetValue0\" id=\"5\"><value>1</value></node>"
                "<node type=\"string\" title=\"s\" id=\"6\"><value>";
    }
    const QByteArray filler = nested ? QByteArray(65535, 'a') + "<value/>" : QByteArray(1 << 20, 'a');
    const qint64 fill = nested ? qint64(1) << 29 : jnxComposerDocumentScanner::maximumKept - 4096;
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly)
        || !writeDocument(out, start, filler, fill, end, name.endsWith(QLatin1String("_compressed.vmq"))))
        ADD_FAILURE() << "cannot write " << path.toStdString();
    return true;
}

// Documents that cost the window, not the reader, generated as their case
// runs, plain and compressed (a name ending in "_compressed.vmq"): messages
// that would repeat a long title, plants beyond what the portfolio holds,
// a string list's long line in the node editor.
struct WindowCase
{
    const char *file;
    // The outcome from an analysis page and on the Composer page, and a
    // part of what a refusal says (a document shown or run says nothing).
    const char *analysisOutcome;
    const char *composerOutcome;
    const char *message;
    // The start of the node editor's note once the node is selected.
    const char *editorNote;
    // On the Composer page: the view's note of a composition it does not
    // draw (too many nodes), said in place of a drawing.
    const char *undrawn = nullptr;
    // A project, opened as a user opens it: through the shown main window,
    // whose analysis pages refuse a composition that holds no project.
    bool project = false;
};

// What a run of markup that makes no node is refused with.
const char *const emptyRun = "a run of comments, instructions and text between elements of more than 65536 characters";

const WindowCase windowCases[] = {
    // A node of a 100 000-character title and 5000 edges to a port it lacks.
    {"long_title_many_refused_edges.vmq", refusedTag, refusedTag,
     "\u2026 and 4997 more edges refused: no such destination port", nullptr},
    {"long_title_many_refused_edges_compressed.vmq", refusedTag, refusedTag,
     "\u2026 and 4997 more edges refused: no such destination port", nullptr},
    // A node of an unknown type with a title of 10^7 characters.
    {"unknown_type_long_title.vmq", refusedTag, refusedTag,
     "Unknown node type \"nosuchtype\" of node \"ttttttttt", nullptr},
    {"unknown_type_long_title_compressed.vmq", refusedTag, refusedTag, "(10000000 characters)", nullptr},
    // Plants beyond what the portfolio holds, and at its bound.
    {"twenty_thousand_plants.vmq", refusedTag, ranTag,
     "The project holds 20000 power plants, more than the 1000 the portfolio may hold", nullptr,
     "The composition is not drawn: its 20000 nodes"},
    {"twenty_thousand_plants_compressed.vmq", refusedTag, ranTag,
     "The project holds 20000 power plants, more than the 1000 the portfolio may hold", nullptr,
     "The composition is not drawn: its 20000 nodes"},
    {"plants_at_the_bound.vmq", ranTag, ranTag, nullptr, nullptr},
    {"plants_at_the_bound_compressed.vmq", ranTag, ranTag, nullptr, nullptr},
    // A string list of one line of 300 000 and of 10^6 characters.
    {"long_string_list_line.vmq", ranTag, ranTag, nullptr, "The value holds 300000 characters"},
    {"long_string_list_line_compressed.vmq", ranTag, ranTag, nullptr, "The value holds 300000 characters"},
    {"long_string_list_line_1M_compressed.vmq", ranTag, ranTag, nullptr, "The value holds 1000000 characters"},
    // Stored curves of one point each, titled by 210 characters: a view,
    // its legend and its side pane take them at a cost that does not grow
    // with the curves before each, up to the view's bound, and the run says
    // how many it left out.
    {"c3_curves_3000_c.vmq", ranTag, ranTag, "1000 of the 3000 curves given are not shown", nullptr, nullptr, true},
    {"curves_10000.vmq", ranTag, ranTag, "8000 of the 10000 curves given are not shown", nullptr, nullptr, true},
    {"curves_10000_compressed.vmq", ranTag, ranTag, "8000 of the 10000 curves given are not shown", nullptr, nullptr, true},
    {"curves_30000_compressed.vmq", ranTag, ranTag, "28000 of the 30000 curves given are not shown", nullptr, nullptr, true},
    // Comments, instructions and blanks that make no node: one run however
    // many items it holds.
    {"e9c_comments_256MiB_c.vmq", refusedTag, refusedTag, emptyRun, nullptr},
    {"comments_512MiB_compressed.vmq", refusedTag, refusedTag, emptyRun, nullptr},
    {"instructions_and_blanks_64MiB.vmq", refusedTag, refusedTag, emptyRun, nullptr},
    // An integer node of a long value: the failure names its start and its length.
    {"f1_integer_value_200k_c.vmq", failedTag, ranTag, "(200000 characters) refused in integer node", nullptr},
    {"integer_value_10M.vmq", failedTag, ranTag, "(10000000 characters) refused in integer node", nullptr},
    {"integer_value_10M_compressed.vmq", failedTag, ranTag, "(10000000 characters) refused in integer node", nullptr},
    // A Curves node given a file name of 10 M characters, which it reads
    // as curves text.
    {"path_10M.vmq", failedTag, ranTag, "(10000000 characters)", nullptr},
    {"path_10M_compressed.vmq", failedTag, ranTag, "(10000000 characters)", nullptr},
    // Remote composites nested 250 deep, titled by 40 000 to 100 000
    // characters, the innermost integer of a value of 2 M characters.
    {"a3_remote_depth_250_long_titles_c.vmq", failedTag, ranTag, "(2000000 characters) refused in integer node",
     nullptr},
    // Values the read-back refuses, half of them dates it cannot read:
    // counted per kind.
    {"b2_readback_refusals_120000_c.vmq", failedTag, ranTag, "\u2026 and 59997 more values out of range", nullptr,
     "The composition is not drawn: its"},
    {"readback_refusals_at_the_node_bound.vmq", failedTag, ranTag, "more values that could not be read as a date",
     nullptr, "The composition is not drawn: its"},
    {"readback_refusals_at_the_node_bound_compressed.vmq", failedTag, ranTag,
     "more values that could not be read as a date", nullptr, "The composition is not drawn: its"},
    // Plants at the bound with names of 50 000 characters, and longer.
    {"c2_plants_1000_names_50000_c.vmq", failedTag, ranTag,
     "The names of 1000 plant(s) hold more than 4096 characters", nullptr},
    {"plants_1000_names_100000_compressed.vmq", ranTag, ranTag,
     "The names of 1000 plant(s) hold more than 4096 characters", nullptr},
};

void PrintTo(const WindowCase &c, std::ostream *os)
{
    *os << c.file;
}

// The text of a document of the repro folder, a binary one uncompressed.
QByteArray reproText(const char *file)
{
    QFile in(QString::fromLatin1(VELORIN_REPRO_DIR "/") + file);
    if (!in.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "cannot read " << file;
    const QByteArray bytes = in.readAll();
    return bytes.startsWith("\x89JNX") ? qUncompress(bytes.mid(8)) : bytes;
}

// Writes the window's document of that name to path; false for a name of none.
bool writeWindowDocument(const QString &name, const QString &path)
{
    bool known = false;
    for (const WindowCase &c : windowCases)
        known = known || name == QLatin1String(c.file);
    // A document of the repro folder is opened as it is.
    if (!known || QFile::exists(QString::fromLatin1(VELORIN_REPRO_DIR "/") + name))
        return false;
    const auto node = [](int id, const QByteArray &type, const QByteArray &title, const QByteArray &value) {
        return "<node type=\"" + type + "\" id=\"" + QByteArray::number(id) + "\" title=\"" + title + "\"><value>" + value
            + "</value></node>";
    };
    QByteArray start = "<!DOCTYPE jnx><jnx>";
    QByteArray filler = "t";
    qint64 fill = 0;
    QByteArray end;
    // The first number in the name.
    const int count = QRegularExpression("_(\\d+)").match(name).captured(1).toInt();
    if (name.startsWith(QLatin1String("curves_"))) {
        // Without the closing "</jnx>" added below.
        start = velorinCurvesProject(QString::fromLatin1(VELORIN_REPRO_DIR "/c3_curves_3000_c.vmq"), count).chopped(6);
    } else if (name.startsWith(QLatin1String("comments_")) || name.startsWith(QLatin1String("instructions_"))) {
        filler = name.startsWith(QLatin1String("comments_")) ? "<!---->" : "<?x?>\n \t";
        fill = (qint64(1) << (name.contains(QLatin1String("512MiB")) ? 29 : 26)) / filler.size() * filler.size();
    } else if (name.startsWith(QLatin1String("integer_value_"))) {
        const QByteArray project = velorinWithNodeText(reproText("f1_integer_value_200k_c.vmq"), "i", "<value>@</value>");
        start = project.left(project.indexOf('@'));
        // Without the closing "</jnx>" added below.
        end = project.mid(start.size() + 1).chopped(6);
        filler = "v";
        fill = 10000000;
    } else if (name.startsWith(QLatin1String("path_"))) {
        const QByteArray project = reproText("F1_devzero_plotcurves.vmq");
        const int at = project.indexOf("/dev/zero");
        start = project.left(at) + '/';
        end = project.mid(at + 9);
        end.truncate(end.lastIndexOf("</jnx>"));
        filler = "p";
        fill = 10000000 - 1;
    } else if (name.startsWith(QLatin1String("readback_refusals_"))) {
        // Dates of words no month is named by, and spot models beyond the
        // seven; then the period.
        for (qint64 k = 0; k + 4 < jnxComposerReader::maximumNodes; k += 2) {
            start += node(int(k), "string", "startDate", "Q" + QByteArray::number(k) + " 1 2025");
            start += node(int(k + 1), "integer", "spotModel", "99");
        }
        const QByteArray project = reproText("f1_integer_value_200k_c.vmq");
        end = project.mid(project.indexOf("<node x=\"0\" y=\"50\"")).chopped(6);
    } else if (name.startsWith(QLatin1String("plants_1000_names_"))) {
        for (int k = 1; k <= 1000; ++k)
            start += node(k, "integer", "powerPlantName " + QByteArray::number(k) + " - p" + QByteArray::number(k)
                                           + QByteArray(name.section('_', 3, 3).toInt(), 'n'),
                          "1");
    } else if (name.startsWith(QLatin1String("long_title_"))) {
        start += "<node type=\"integer\" id=\"1\" title=\"";
        fill = 100000;
        end = "\"><value>1</value></node>" + node(2, "integer", "n", "2");
        for (int port = 0; port < 5000; ++port)
            end += "<edge><source node=\"2\" id=\"0\"/><destination node=\"1\" id=\"" + QByteArray::number(port)
                + "\"/></edge>";
    } else if (name.startsWith(QLatin1String("unknown_type_"))) {
        start += "<node type=\"nosuchtype\" id=\"1\" title=\"";
        fill = 10000000;
        end = "\"/>";
    } else if (name.contains(QLatin1String("plants"))) {
        const int plants = name.startsWith(QLatin1String("twenty_")) ? 20000 : 1000;
        for (int k = 1; k <= plants; ++k)
            start += node(k, "integer", "powerPlantName " + QByteArray::number(k) + " - p" + QByteArray::number(k), "1");
    } else {
        start += "<node type=\"stringList\" id=\"1\" title=\"items\"><value>";
        filler = "x";
        fill = name.contains(QLatin1String("_1M")) ? 1000000 : 300000;
        end = "</value></node>";
    }
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly)
        || !writeDocument(out, start, filler, fill, end + "</jnx>", name.endsWith(QLatin1String("_compressed.vmq"))))
        ADD_FAILURE() << "cannot write " << path.toStdString();
    return true;
}

// Documents that the Composer page's view drew at a cost set by their
// coordinates or by what each node shows, generated as their case runs,
// plain and compressed (a name ending in "_compressed.vmq"): composites
// whose nodes lie far apart (a layout of a map per 16-pixel column), alone
// and as many as the view draws; the node bound as plain nodes, as a chain
// and as loops side by side, and as many plain and chained nodes as the
// view draws; a value and a loop's port label near the bound on the
// characters a document keeps (a tip of the type and the whole value, a
// label measured whole).
const struct ViewDocument
{
    const char *file;
    // Drawn, or too large to draw.
    bool drawn;
} viewDocuments[] = {
    {"view_plain_nodes_at_the_drawing_bound.vmq", true},
    {"view_plain_nodes_at_the_drawing_bound_compressed.vmq", true},
    {"view_chain_at_the_drawing_bound.vmq", true},
    {"view_chain_at_the_drawing_bound_compressed.vmq", true},
    {"view_far_apart_nodes.vmq", true},
    {"view_far_apart_nodes_compressed.vmq", true},
    {"view_wide_composites.vmq", true},
    {"view_wide_composites_compressed.vmq", true},
    {"view_plain_nodes_at_the_bound.vmq", false},
    {"view_plain_nodes_at_the_bound_compressed.vmq", false},
    {"view_chain_at_the_bound.vmq", false},
    {"view_chain_at_the_bound_compressed.vmq", false},
    {"view_loops_side_by_side.vmq", false},
    {"view_loops_side_by_side_compressed.vmq", false},
    {"view_value_near_the_bound.vmq", true},
    {"view_value_near_the_bound_compressed.vmq", true},
    {"view_port_label_near_the_bound.vmq", true},
    {"view_port_label_near_the_bound_compressed.vmq", true},
};

QByteArray viewInteger(qint64 id, const QByteArray &x, const QByteArray &y = "0")
{
    return "<node x=\"" + x + "\" y=\"" + y + "\" type=\"integer\" title=\"n" + QByteArray::number(id) + "\" id=\""
        + QByteArray::number(id) + "\"><value>1</value></node>";
}

QByteArray viewEdge(qint64 source, qint64 destination)
{
    return "<edge><source node=\"" + QByteArray::number(source) + "\" type=\"output\" id=\"0\"/><destination node=\""
        + QByteArray::number(destination) + "\" type=\"input\" id=\"0\"/></edge>";
}

// A while loop of id (blocks id + 1 and id + 2) at x whose one variable,
// labelled by label's bytes, passes through; fed by the first output of
// entry (a node, or the body of the loop before, the exit of its loop).
QByteArray viewLoop(qint64 id, qint64 entry, const QByteArray &x, const QByteArray &label)
{
    const QByteArray body = QByteArray::number(id + 2);
    return "<node x=\"" + x + "\" y=\"0\" type=\"while\" title=\"l" + QByteArray::number(id) + "\" id=\""
        + QByteArray::number(id) + "\"><block blockid=\"0\" type=\"composite\" id=\"" + QByteArray::number(id + 1)
        + "\"/><block blockid=\"1\" type=\"composite\" id=\"" + body + "\"><port loop=\"1\" kind=\"variant\" "
        "type=\"input\" id=\"0\" label=\"" + label + "\"/><port loop=\"1\" kind=\"variant\" twin=\"0\" type=\"output\" "
        "id=\"0\"/><edge><source node=\"" + body + "\" type=\"input\" id=\"0\"/><destination node=\"" + body
        + "\" type=\"output\" id=\"0\"/></edge></block></node>" + viewEdge(entry, id + 2);
}

// Writes the view document of that name to path; false for a name of none.
bool writeViewDocument(const QString &name, const QString &path)
{
    if (!std::any_of(std::begin(viewDocuments), std::end(viewDocuments),
                     [&name](const ViewDocument &d) { return name == QLatin1String(d.file); }))
        return false;
    // An integer node is drawn as five items (box, title, rule, port stub and
    // label), an increment fed by an edge as eight.
    const qint64 drawn = jnxComposerView::maximumDrawingBytes / jnxComposerView::bytesPerItem;
    const qint64 nodes = name.contains(QLatin1String("drawing_bound"))
        ? drawn / (name.startsWith(QLatin1String("view_chain")) ? 8 : 5)
        : jnxComposerReader::maximumNodes;
    QByteArray start = "<!DOCTYPE jnx><jnx>", filler, end = "</jnx>";
    qint64 fill = 0;
    if (name.startsWith(QLatin1String("view_far_apart_nodes"))) {
        // Beyond what a drawing scrolls to, and not finite.
        start += "<node x=\"0\" y=\"0\" type=\"remote\" title=\"wide\" id=\"1\">";
        qint64 id = 2;
        for (const char *x : {"-1e9", "1e9", "-1e300", "1e300", "inf", "-inf", "nan"})
            start += viewInteger(id++, x, x);
        start += "</node>" + viewInteger(id, "0", "300");
    } else if (name.startsWith(QLatin1String("view_wide_composites"))) {
        // Each composite's frame two hundred million units wide, as many as
        // the view draws (a frame and its title, two integer nodes).
        for (qint64 k = 0; k < drawn / 12; ++k)
            start += "<node x=\"" + QByteArray::number(k * 50) + "\" y=\"0\" type=\"remote\" title=\"w\" id=\""
                + QByteArray::number(3 * k) + "\">" + viewInteger(3 * k + 1, "-1e8") + viewInteger(3 * k + 2, "1e8")
                + "</node>";
    } else if (name.startsWith(QLatin1String("view_plain_nodes"))) {
        for (qint64 k = 0; k < nodes; ++k)
            start += viewInteger(k, QByteArray::number(k % 512 * 3), QByteArray::number(k / 512 * 3));
    } else if (name.startsWith(QLatin1String("view_chain"))) {
        start += viewInteger(0, "0");
        for (qint64 k = 1; k < nodes; ++k)
            start += "<node x=\"" + QByteArray::number(k) + "\" y=\"0\" type=\"incr\" title=\"i" + QByteArray::number(k)
                + "\" id=\"" + QByteArray::number(k) + "\"/>" + viewEdge(k - 1, k);
    } else if (name.startsWith(QLatin1String("view_loops"))) {
        // The first node is a loop: its frame is clicked and hovered.
        start += viewLoop(1, 0, "0", "v") + viewInteger(0, "-200");
        for (qint64 id = 4; id + 2 < nodes; id += 3)
            start += viewLoop(id, id - 1, QByteArray::number(id * 40), "v");
    } else if (name.startsWith(QLatin1String("view_value"))) {
        start += "<node x=\"0\" y=\"0\" type=\"string\" title=\"s\" id=\"1\"><value>";
        filler = QByteArray(1 << 20, 'v');
        fill = jnxComposerDocumentScanner::maximumKept - 4096;
        end = "</value></node></jnx>";
    } else {
        start += "<node x=\"0\" y=\"0\" type=\"integer\" title=\"n0\" id=\"0\"><value>1</value></node>";
        const QByteArray loop = viewLoop(1, 0, "300", "@");
        const int at = loop.indexOf('@');
        start += loop.left(at);
        filler = QByteArray(1 << 20, 'p');
        fill = jnxComposerDocumentScanner::maximumKept - 4096;
        end = loop.mid(at + 1) + end;
    }
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly)
        || !writeDocument(out, start, filler, fill, end, name.endsWith(QLatin1String("_compressed.vmq"))))
        ADD_FAILURE() << "cannot write " << path.toStdString();
    return true;
}

// What a child said when it opened a document.
struct Opened
{
    bool finished = false;
    QProcess::ExitStatus status = QProcess::CrashExit;
    int code = -1;
    QStringList lines;
    QString all;
};

// Opens file (relative to the documents' folder, or a generated document
// written first into a folder of its own) in a child process.
// On the Composer page when onComposerPage (see openOnComposerPage()).
// Through the main window when inWindow (see openInWindow()).
Opened openInChild(const char *file, int timeout = velorinWaitDeadlineMs, const char *locale = nullptr,
                   bool onComposerPage = false, bool inWindow = false)
{
    QTemporaryDir config;
    QTemporaryDir documents;
    QString path = QString::fromLatin1(file);
    for (const auto &g : generated) {
        if (path != QLatin1String(g.file))
            continue;
        path = documents.filePath(path);
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(docWrap(chain(g.loops, g.lastFedAnArray)).toUtf8()) < 0)
            ADD_FAILURE() << "cannot write " << path.toStdString();
    }
    if (writeLargeDocument(path, documents.filePath(path)))
        path = documents.filePath(path);
    if (writeWindowDocument(path, documents.filePath(path)) || writeViewDocument(path, documents.filePath(path)))
        path = documents.filePath(path);
    const QByteArray other = otherDocument(path);
    if (!other.isEmpty()) {
        path = documents.filePath(path);
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(other) != other.size())
            ADD_FAILURE() << "cannot write " << path.toStdString();
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_CONFIG_HOME", config.path());
    if (locale)
        environment.insert("LC_ALL", locale);
    QProcess child;
    child.setProcessEnvironment(environment);
    // The surface file is named relatively to the documents' folder.
    child.setWorkingDirectory(VELORIN_REPRO_DIR);
    const char *mode = inWindow ? (onComposerPage ? "--open-in-window-on-composer" : "--open-in-window")
                                : (onComposerPage ? "--open-on-composer" : "--open");
    child.start(QCoreApplication::applicationFilePath(), {mode, path});
    Opened opened;
    if (!child.waitForStarted())
        return opened;
    opened.finished = child.waitForFinished(timeout);
    if (!opened.finished) {
        child.kill();
        child.waitForFinished();
    }
    const QString output = QString::fromLocal8Bit(child.readAllStandardOutput());
    opened.all = output + QString::fromLocal8Bit(child.readAllStandardError());
    opened.status = child.exitStatus();
    opened.code = child.exitCode();
    opened.lines = output.split('\n', Qt::SkipEmptyParts);
    return opened;
}

class DamagedDocumentTest : public ::testing::TestWithParam<Case>
{
};

TEST_P(DamagedDocumentTest, EndsWithARefusalOrAFailedRunAndSaysWhy)
{
    const Case &c = GetParam();
    // Generous for a loaded machine; each takes a second or two.
    const Opened opened = openInChild(c.file);
    SCOPED_TRACE(opened.all.toStdString());
    ASSERT_TRUE(opened.finished) << "no end before the deadline";
    ASSERT_EQ(opened.status, QProcess::NormalExit) << "ended by a signal";
    ASSERT_EQ(opened.code, 0);
    EXPECT_EQ(opened.lines.filter(QRegExp("^OUTCOME ")).join('|').toStdString(), c.outcome);
    const QStringList said = opened.lines.filter(QRegExp("^(LOG|BOX) "));
    EXPECT_FALSE(said.isEmpty()) << "nothing said";
    EXPECT_FALSE(said.filter(c.message).isEmpty()) << c.message;
}

class LargeDocumentTest : public ::testing::TestWithParam<Case>
{
};

// Each is refused early, saying why, or read and run quietly, within a
// generous time and well within the memory of a desktop.
TEST_P(LargeDocumentTest, IsRefusedSayingWhyOrReadWithinBounds)
{
    const Case &c = GetParam();
    const Opened opened = openInChild(c.file);
    SCOPED_TRACE(opened.all.left(4000).toStdString());
    ASSERT_TRUE(opened.finished) << "no end before the deadline";
    ASSERT_EQ(opened.status, QProcess::NormalExit) << "ended by a signal";
    ASSERT_EQ(opened.code, 0);
    EXPECT_EQ(opened.lines.filter(QRegExp("^OUTCOME ")).join('|').toStdString(), c.outcome);
    const QStringList said = opened.lines.filter(QRegExp("^(LOG|BOX) "));
    if (c.message) {
        EXPECT_FALSE(said.filter(c.message).isEmpty()) << c.message;
    } else {
        EXPECT_EQ(said, QStringList());
    }
    const QStringList peak = opened.lines.filter(QRegExp("^PEAK MB "));
    ASSERT_EQ(peak.size(), 1);
    EXPECT_LE(peak.first().mid(8).toLongLong(), 1536);
}

class WindowDocumentTest : public ::testing::TestWithParam<WindowCase>
{
};

// Opened from an analysis page and on the Composer page (its first node
// selected and hovered), a project through the shown main window, each ends
// before the deadline and within 1.5 GB, the window answering, refused or failed
// saying why, or shown; what it says is a few lines of bounded length,
// whatever the document repeats.
TEST_P(WindowDocumentTest, EndsWithinBoundsOnEitherPage)
{
    const WindowCase &c = GetParam();
    for (const bool onComposerPage : {false, true}) {
        SCOPED_TRACE(onComposerPage ? "on the Composer page" : "from an analysis page");
        const Opened opened = openInChild(c.file, velorinWaitDeadlineMs, nullptr, onComposerPage, c.project);
        SCOPED_TRACE(opened.all.left(4000).toStdString());
        ASSERT_TRUE(opened.finished) << "no end before the deadline";
        ASSERT_EQ(opened.status, QProcess::NormalExit) << "ended by a signal";
        ASSERT_EQ(opened.code, 0);
        // The window answered while it ran a project's graphs on an analysis
        // page, the side panes of the page's plots shown. (The Composer page
        // reads a composition without running it.)
        if (c.project && !onComposerPage) {
            const QStringList turns = opened.lines.filter(QRegExp("^TURNS "));
            ASSERT_EQ(turns.size(), 1);
            EXPECT_GE(turns.first().mid(6).toInt(), 1);
            const QStringList panes = opened.lines.filter(QRegExp("^PANES "));
            ASSERT_EQ(panes.size(), 1);
            EXPECT_GE(panes.first().mid(6).toInt(), 1);
        }
        const std::string outcome = onComposerPage ? c.composerOutcome : c.analysisOutcome;
        EXPECT_EQ(opened.lines.filter(QRegExp("^OUTCOME ")).join('|').toStdString(), outcome);
        const QStringList said = opened.lines.filter(QRegExp("^(LOG|BOX) "));
        const bool undrawn = onComposerPage && c.undrawn;
        // Each line said is bounded, whatever the document's texts.
        for (const QString &line : said)
            EXPECT_LE(line.size(), jnxMessageLength + 40) << line.left(200).toStdString();
        if (outcome != ranTag || (c.message && !onComposerPage)) {
            EXPECT_FALSE(said.filter(QString::fromUtf8(c.message)).isEmpty()) << c.message;
        } else if (undrawn) {
            ASSERT_EQ(said.size(), 1);
            EXPECT_TRUE(said.first().contains(QString::fromUtf8(c.undrawn))) << said.first().toStdString();
            EXPECT_EQ(opened.lines.filter(QRegExp("^DRAWN ")), QStringList("DRAWN none"));
        } else {
            EXPECT_EQ(said, QStringList());
        }
        // The plants' names are the child's report, not what it said.
        EXPECT_LT(QString(opened.all).remove(QRegularExpression("PLANT [^\n]*\n")).size(), 20000) << "said too much";
        if (onComposerPage && !undrawn && QLatin1String(c.composerOutcome) == QLatin1String(ranTag)) {
            EXPECT_EQ(opened.lines.filter(QRegExp("^DRAWN ")), QStringList("DRAWN selected"));
            const QStringList note = opened.lines.filter(QRegExp("^EDITOR NOTE"));
            ASSERT_EQ(note.size(), 1);
            EXPECT_TRUE(note.first().startsWith(QStringLiteral("EDITOR NOTE ") + (c.editorNote ? c.editorNote : "")))
                << note.first().toStdString();
        }
        const QStringList peak = opened.lines.filter(QRegExp("^PEAK MB "));
        ASSERT_EQ(peak.size(), 1);
        EXPECT_LE(peak.first().mid(8).toLongLong(), 1536);
    }
}

// A project of plants at the bound restores each one, in order.
TEST(DamagedDocument, PlantsAtTheBoundAreEachRestored)
{
    const Opened opened = openInChild("plants_at_the_bound_compressed.vmq");
    SCOPED_TRACE(opened.all.left(4000).toStdString());
    ASSERT_TRUE(opened.finished) << "no end before the deadline";
    const QStringList plants = opened.lines.filter(QRegExp("^PLANT "));
    ASSERT_EQ(plants.size(), 1000);
    EXPECT_EQ(plants.first(), "PLANT p1");
    EXPECT_EQ(plants.last(), "PLANT p1000");
}

INSTANTIATE_TEST_SUITE_P(Generated, WindowDocumentTest, ::testing::ValuesIn(windowCases),
                         [](const ::testing::TestParamInfo<WindowCase> &info) {
                             std::string name = info.param.file;
                             return name.substr(0, name.find('.'));
                         });

class ComposerPageDocumentTest : public ::testing::TestWithParam<std::tuple<ViewDocument, bool>>
{
};

// Each opens on the Composer page (drawn, its first node clicked and
// hovered) and from an analysis page, or is refused saying why, within a
// generous time and well within the memory of a desktop; a tip shows a
// bounded part of a value.
TEST_P(ComposerPageDocumentTest, IsShownOrRefusedWithinBounds)
{
    const ViewDocument document = std::get<0>(GetParam());
    const char *file = document.file;
    const bool onComposerPage = std::get<1>(GetParam());
    const Opened opened = openInChild(file, velorinWaitDeadlineMs, nullptr, onComposerPage);
    SCOPED_TRACE(opened.all.left(4000).toStdString());
    ASSERT_TRUE(opened.finished) << "no end before the deadline";
    ASSERT_EQ(opened.status, QProcess::NormalExit) << "ended by a signal";
    ASSERT_EQ(opened.code, 0);
    const QStringList outcome = opened.lines.filter(QRegExp("^OUTCOME "));
    ASSERT_EQ(outcome.size(), 1);
    if (outcome.first() == refusedTag) {
        EXPECT_FALSE(opened.lines.filter(QRegExp("^(LOG|BOX) ")).isEmpty()) << "refused without a word";
    } else {
        EXPECT_EQ(outcome.first().toStdString(), ranTag);
        EXPECT_EQ(opened.lines.filter(QRegExp("^BOX ")), QStringList());
    }
    // Drawn, the first node clicked and its tip bounded; or not drawn, saying why.
    const QStringList notDrawn = opened.lines.filter(QRegExp("^LOG The composition is not drawn: "));
    if (onComposerPage && outcome.first() == ranTag && document.drawn) {
        EXPECT_EQ(opened.lines.filter(QRegExp("^DRAWN ")), QStringList("DRAWN selected"));
        EXPECT_EQ(notDrawn, QStringList());
        const QStringList tip = opened.lines.filter(QRegExp("^TIP "));
        ASSERT_EQ(tip.size(), 1);
        EXPECT_LE(tip.first().mid(4).toInt(), 1000);
    } else if (onComposerPage && outcome.first() == ranTag) {
        EXPECT_EQ(opened.lines.filter(QRegExp("^DRAWN ")), QStringList("DRAWN none"));
        EXPECT_EQ(notDrawn.size(), 1);
    }
    const QStringList peak = opened.lines.filter(QRegExp("^PEAK MB "));
    ASSERT_EQ(peak.size(), 1);
    EXPECT_LE(peak.first().mid(8).toLongLong(), 1536);
}

INSTANTIATE_TEST_SUITE_P(Generated, ComposerPageDocumentTest,
                         ::testing::Combine(::testing::ValuesIn(viewDocuments), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<ViewDocument, bool>> &info) {
                             const std::string name = std::get<0>(info.param).file;
                             return name.substr(0, name.find('.'))
                                 + (std::get<1>(info.param) ? "_ComposerPage" : "_AnalysisPage");
                         });

// A sound chain of a few thousand loops opens and runs within seconds (a
// read that walked the chain again for every loop took minutes).
TEST(DamagedDocument, AChainOfLoopsOpensAndRunsWithinSeconds)
{
    const Opened opened = openInChild("loop_chain_3000.vmq");
    SCOPED_TRACE(opened.all.toStdString());
    ASSERT_TRUE(opened.finished) << "no end before the deadline";
    ASSERT_EQ(opened.status, QProcess::NormalExit) << "ended by a signal";
    EXPECT_EQ(opened.lines.filter(QRegExp("^OUTCOME ")).join('|').toStdString(), ranTag);
}

// Documents at the node bound and at the element bound open and run quietly
// within a generous time (each scope was ordered in a time quadratic in its
// nodes: 32 768 took 49 s, 2^17 many minutes).
TEST(DamagedDocument, DocumentsAtTheNodeAndElementBoundsOpenAndRun)
{
    for (const char *file : {"nodes_32768.vmq", "nodes_at_the_bound.vmq", "elements_at_the_bound.vmq"}) {
        SCOPED_TRACE(file);
        const Opened opened = openInChild(file);
        SCOPED_TRACE(opened.all.left(4000).toStdString());
        ASSERT_TRUE(opened.finished) << "no end before the deadline";
        ASSERT_EQ(opened.status, QProcess::NormalExit) << "ended by a signal";
        EXPECT_EQ(opened.lines.filter(QRegExp("^OUTCOME ")).join('|').toStdString(), ranTag);
        EXPECT_EQ(opened.lines.filter(QRegExp("^(LOG|BOX) ")), QStringList());
    }
}

// The failing schemes say so once each: the two before the time loop, and
// the first one in it (not once per step of the month).
TEST(DamagedDocument, AFailureInALoopIsSaidOnce)
{
    const Opened opened = openInChild("hjb_grid_steps_not_positive_month.vmq");
    SCOPED_TRACE(opened.all.toStdString());
    ASSERT_TRUE(opened.finished) << "no end before the deadline";
    EXPECT_EQ(opened.lines.filter(QRegExp("^LOG .*the grid steps are not positive")).size(), 3);
}

class QuietDocumentTest : public ::testing::TestWithParam<const char *>
{
};

// The values the swaps give are checked in the evaluator's tests.
TEST_P(QuietDocumentTest, RunsWithNoMessage)
{
    const Opened opened = openInChild(GetParam());
    SCOPED_TRACE(opened.all.toStdString());
    ASSERT_TRUE(opened.finished) << "no end before the deadline";
    ASSERT_EQ(opened.status, QProcess::NormalExit) << "ended by a signal";
    EXPECT_EQ(opened.lines.filter(QRegExp("^OUTCOME ")).join('|').toStdString(), ranTag);
    EXPECT_EQ(opened.lines.filter(QRegExp("^(LOG|BOX) ")), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Repro, QuietDocumentTest, ::testing::ValuesIn(runQuietly),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

// The views whose graphs the document stores: its "<view>GraphsDataFile" nodes.
QStringList storedGraphs(const char *file)
{
    QFile document(QString::fromLatin1(VELORIN_REPRO_DIR "/") + file);
    if (!document.open(QIODevice::ReadOnly))
        return {};
    QStringList stored;
    const QRegularExpression graph("title=\"([^\"]+)GraphsDataFile\"");
    for (auto it = graph.globalMatch(QString::fromLatin1(document.readAll())); it.hasNext();)
        stored << it.next().captured(1);
    return stored;
}

// The views a child said it showed.
QStringList shownViews(const Opened &opened)
{
    return opened.lines.filter(QRegExp("^SHOWN ")).replaceInStrings(QRegExp("^SHOWN "), "");
}

class SavedProjectTest : public ::testing::TestWithParam<const char *>
{
};

TEST_P(SavedProjectTest, OpensWithNoMessageAndEveryStoredGraph)
{
    const char *file = GetParam();
    const QStringList stored = storedGraphs(file);
    ASSERT_FALSE(stored.isEmpty());

    const Opened opened = openInChild(file);
    SCOPED_TRACE(opened.all.toStdString());
    ASSERT_TRUE(opened.finished) << "no end before the deadline";
    ASSERT_EQ(opened.status, QProcess::NormalExit) << "ended by a signal";
    EXPECT_EQ(opened.lines.filter(QRegExp("^OUTCOME ")).join('|').toStdString(), ranTag);
    EXPECT_EQ(opened.lines.filter(QRegExp("^BOX ")), QStringList());
    EXPECT_EQ(opened.lines.filter(QRegExp("^PATH CHECK ")), QStringList("PATH CHECK passed"));
    const QStringList shown = shownViews(opened);
    for (const QString &view : stored)
        EXPECT_TRUE(shown.contains(view)) << view.toStdString();
}

// The plant names a project stores ("powerPlantName <k> - <name>" node
// titles), in order.
QStringList storedPlantNames(const char *file)
{
    QFile document(QString::fromLatin1(VELORIN_REPRO_DIR "/") + file);
    if (!document.open(QIODevice::ReadOnly))
        return {};
    QStringList names;
    QXmlStreamReader reader(&document);
    const QRegularExpression plant("^powerPlantName \\d+ - (.*)$", QRegularExpression::DotMatchesEverythingOption);
    while (reader.readNextStartElement() || !reader.atEnd()) {
        if (!reader.isStartElement())
            continue;
        const QRegularExpressionMatch match = plant.match(reader.attributes().value("title").toString());
        if (match.hasMatch())
            names << match.captured(1);
    }
    return names;
}

// A project the program saved with names that look like markup reopens with
// every name, from its ascii and its binary form.
TEST(DamagedDocument, APlantNameOfMarkupReopensAsItWasSaved)
{
    const QStringList stored = storedPlantNames("large_70_plants.vmq");
    ASSERT_EQ(stored.size(), 70);
    ASSERT_TRUE(stored.contains("<!DOCTYPE jnx [<!ENTITY e \"x\">]>"));
    ASSERT_TRUE(stored.contains("tab\tname"));
    for (const char *file : {"large_70_plants.vmq", "large_70_plants_binary.vmq"}) {
        const Opened opened = openInChild(file);
        SCOPED_TRACE(opened.all.toStdString());
        ASSERT_TRUE(opened.finished) << "no end before the deadline";
        EXPECT_EQ(opened.lines.filter(QRegExp("^OUTCOME ")).join('|').toStdString(), ranTag);
        QStringList shown;
        for (const QString &line : opened.lines.filter(QRegExp("^PLANT ")))
            shown << QString::fromUtf8(QByteArray::fromPercentEncoding(line.mid(6).toUtf8()));
        EXPECT_EQ(shown, stored);
    }
}

// A graph that cannot be restored costs that graph alone.
TEST(DamagedDocument, OneDamagedGraphCostsNoOther)
{
    const QStringList stored = storedGraphs("one_graph_damaged.vmq");
    ASSERT_TRUE(stored.contains("ControlPathWealth"));
    const Opened opened = openInChild("one_graph_damaged.vmq");
    SCOPED_TRACE(opened.all.toStdString());
    ASSERT_TRUE(opened.finished) << "no end before the deadline";
    const QStringList shown = shownViews(opened);
    EXPECT_FALSE(shown.contains("ControlPathWealth"));
    for (const QString &view : stored) {
        if (view != "ControlPathWealth") {
            EXPECT_TRUE(shown.contains(view)) << view.toStdString();
        }
    }
}

// 1 Jan 2025 00:00 on the program's clock.
const char *const newYear2025 = "SPOT PATH FROM 1735689600";

// The example as it comes with the program: its path is over its period.
TEST(StoredSpotPath, TheExampleOpensWithItsPathOverItsPeriod)
{
    const Opened opened = openInChild(VELORIN_EXAMPLE);
    SCOPED_TRACE(opened.all.toStdString());
    ASSERT_TRUE(opened.finished) << "no end before the deadline";
    EXPECT_EQ(opened.lines.filter(QRegExp("^OUTCOME ")).join('|').toStdString(), ranTag);
    EXPECT_EQ(opened.lines.filter(QRegExp("^BOX ")), QStringList());
    EXPECT_EQ(opened.lines.filter(QRegExp("^SPOT PATH FROM ")), QStringList(newYear2025));
    EXPECT_EQ(opened.lines.filter(QRegExp("^PATH CHECK ")), QStringList("PATH CHECK passed"));
}

// A project whose period hours were changed after its spot run: the stored
// path keeps its hours, and a control path is refused until the spot
// simulation runs again.
TEST(StoredSpotPath, APathOfOtherHoursKeepsItsTimesAndIsRefused)
{
    const Opened opened = openInChild("current_hours_moved.vmq");
    SCOPED_TRACE(opened.all.toStdString());
    ASSERT_TRUE(opened.finished) << "no end before the deadline";
    EXPECT_EQ(opened.lines.filter(QRegExp("^OUTCOME ")).join('|').toStdString(), ranTag);
    EXPECT_EQ(opened.lines.filter(QRegExp("^BOX ")), QStringList());
    EXPECT_EQ(opened.lines.filter(QRegExp("^PERIOD ")),
              QStringList("PERIOD Wed Jan 1 2025 02:00:00 - Wed Jan 8 2025 02:00:00"));
    EXPECT_EQ(opened.lines.filter(QRegExp("^SPOT PATH FROM ")), QStringList(newYear2025));
    EXPECT_EQ(opened.lines.filter(QRegExp("^PATH CHECK ")),
              QStringList("PATH CHECK refused: The spot path plotted runs from 1 Jan 2025 00:00 to 8 Jan 2025 "
                          "00:00 every 1 hour(s), not over the period set, from 1 Jan 2025 02:00 to 8 Jan 2025 02:00 "
                          "every 1 hour(s): run the spot simulation again first. The path lies 2 hours "
                          "before the period: the period's hours were changed after the run, or an earlier version "
                          "saved the project with its times counted on the clock of another time zone."));
}

// Projects saved by the previous version: its dates in the short names of
// the system's locale, its times counted on the local clock.
class EarlierProjectDates : public ::testing::TestWithParam<const char *>
{
};

// The dates a German desktop wrote read on every desktop: the desktop's
// locale is the child's environment, as a user's session sets it.
TEST_P(EarlierProjectDates, OfAGermanDesktopAreReadOnThisOne)
{
    const Opened opened = openInChild("german_dates_old.vmq", velorinWaitDeadlineMs, GetParam());
    SCOPED_TRACE(opened.all.toStdString());
    ASSERT_TRUE(opened.finished) << "no end before the deadline";
    ASSERT_EQ(opened.status, QProcess::NormalExit) << "ended by a signal";
    EXPECT_EQ(opened.lines.filter(QRegExp("^OUTCOME ")).join('|').toStdString(), ranTag);
    EXPECT_EQ(opened.lines.filter(QRegExp("^PERIOD ")),
              QStringList("PERIOD Wed Jan 1 2025 00:00:00 - Wed Jan 8 2025 00:00:00"));
    EXPECT_EQ(opened.lines.filter("could not be read as a date"), QStringList());
    EXPECT_EQ(opened.lines.filter(QRegExp("^SPOT PATH FROM ")), QStringList(newYear2025));
    EXPECT_EQ(opened.lines.filter(QRegExp("^PATH CHECK ")), QStringList("PATH CHECK passed"));
}

INSTANTIATE_TEST_SUITE_P(Desktops, EarlierProjectDates,
                         ::testing::Values("de_DE.UTF-8", "en_US.UTF-8", "en_GB.UTF-8", "fr_FR.UTF-8", "C"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

TEST(EarlierProject, DatesOfNoLocaleAreNamedNotReplaced)
{
    const Opened opened = openInChild("dates_of_no_locale.vmq", velorinWaitDeadlineMs, "en_US.UTF-8");
    SCOPED_TRACE(opened.all.toStdString());
    ASSERT_TRUE(opened.finished) << "no end before the deadline";
    ASSERT_EQ(opened.status, QProcess::NormalExit) << "ended by a signal";
    EXPECT_EQ(opened.lines.filter(QRegExp("^LOG .*could not be read as a date")),
              QStringList({"LOG Value \"Mi. Jnx. 1 2025\" of startDate could not be read as a date (the month "
                           "\"Jnx.\" is the short month name of no locale): not restored",
                           "LOG Value \"Mi. Jan. 32 2025\" of endDate could not be read as a date (the day \"32\" "
                           "is no day of Jan 2025): not restored"}));
}

// Curves counted on Berlin time keep their times: the control path is
// refused, its message naming the likely cause.
TEST(EarlierProject, CurvesCountedOnBerlinTimeKeepTheirTimesAndAreRefused)
{
    const Opened opened = openInChild("old_example_berlin.vmq");
    SCOPED_TRACE(opened.all.toStdString());
    ASSERT_TRUE(opened.finished) << "no end before the deadline";
    EXPECT_EQ(opened.lines.filter(QRegExp("^OUTCOME ")).join('|').toStdString(), ranTag);
    EXPECT_EQ(opened.lines.filter(QRegExp("^PERIOD ")),
              QStringList("PERIOD Wed Jan 1 2025 00:00:00 - Wed Jan 8 2025 00:00:00"));
    // 31 Dec 2024 23:00 on the program's clock, as stored.
    EXPECT_EQ(opened.lines.filter(QRegExp("^SPOT PATH FROM ")), QStringList("SPOT PATH FROM 1735686000"));
    EXPECT_EQ(opened.lines.filter(QRegExp("^BOX ")), QStringList());
    EXPECT_EQ(opened.lines.filter(QRegExp("^PATH CHECK ")),
              QStringList("PATH CHECK refused: The spot path plotted runs from 31 Dec 2024 23:00 to 7 Jan 2025 "
                          "23:00 every 1 hour(s), not over the period set, from 1 Jan 2025 00:00 to 8 Jan 2025 00:00 "
                          "every 1 hour(s): run the spot simulation again first. The path lies one hour "
                          "before the period: the period's hours were changed after the run, or an earlier version "
                          "saved the project with its times counted on the clock of another time zone."));
}

INSTANTIATE_TEST_SUITE_P(Repro, SavedProjectTest, ::testing::ValuesIn(mustOpen),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

INSTANTIATE_TEST_SUITE_P(Generated, LargeDocumentTest, ::testing::ValuesIn(large),
                         [](const ::testing::TestParamInfo<Case> &info) {
                             std::string name = info.param.file;
                             return name.substr(0, name.find('.'));
                         });

INSTANTIATE_TEST_SUITE_P(Repro, DamagedDocumentTest, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case> &info) {
                             std::string name = info.param.file;
                             name = name.substr(0, name.find('.'));
                             // A test name holds letters, digits and '_' only.
                             for (char &c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--open") == 0)
        return openDocument(QString::fromLocal8Bit(argv[2]));
    if (argc == 3 && std::strcmp(argv[1], "--open-on-composer") == 0)
        return openOnComposerPage(QString::fromLocal8Bit(argv[2]));
    if (argc == 3 && std::strcmp(argv[1], "--open-in-window") == 0)
        return openInWindow(QString::fromLocal8Bit(argv[2]), false);
    if (argc == 3 && std::strcmp(argv[1], "--open-in-window-on-composer") == 0)
        return openInWindow(QString::fromLocal8Bit(argv[2]), true);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
