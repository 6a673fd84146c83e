// Damaged and hostile composition documents, opened as projects the way the
// main window opens them (its tab container: the composer tab with the four
// analysis tabs linked, compositionOpen, the plug-ins loaded). Each document is opened in a
// child process (this program run with --open <file>) under a time bound: it
// must end normally, refused or with a failed run, and say why; a signal, an
// abort or a hang fails the case.
#include "guimarketTestSupport.h"

#include "velorinTab.h"

#include <jnxLogger.h>
#include <jnxPluginManager.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QMutex>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

namespace {

// How a document ended, as the child prints it on its last line.
const char *const refusedTag = "OUTCOME refused";
const char *const failedTag = "OUTCOME failed";
const char *const ranTag = "OUTCOME ran";

// Opens path into the four tabs and prints the outcome and what was said.
int openDocument(const QString &path)
{
    jnxPluginManager::instance()->setPath(VELORIN_PLUGIN_DIR);
    jnxPluginManager::instance()->initialize();

    QMutex mutex;
    QStringList logged;
    const int key = jnxLogger::instance()->subscribe([&](int, const QString &message) {
        QMutexLocker locker(&mutex);
        logged << message;
    });

    velorinTab tabs;
    DialogAnswerer answerer;
    const bool opened = tabs.compositionOpen(path);
    jnxLogger::instance()->unsubscribe(key);

    QMutexLocker locker(&mutex);
    for (const QString &message : logged)
        std::printf("LOG %s\n", qPrintable(message));
    for (const QString &message : answerer.messages())
        std::printf("BOX %s\n", qPrintable(message.simplified()));
    const bool failedRun = !answerer.messages().filter("A node failed during the run").isEmpty();
    std::printf("%s\n", !opened ? refusedTag : (failedRun ? failedTag : ranTag));
    std::fflush(stdout);
    return 0;
}

struct Case
{
    const char *file;
    // The outcome printed by the child, and a part of what must be said.
    const char *outcome;
    const char *message;
};

const Case cases[] = {
    // A loop variable fed back with a value of another type.
    {"loop_twin_type_change_use_after_free.vmq", refusedTag, "would feed loop variable \"A\""},
    {"loop_exit_edge_type_change_use_after_free.vmq", refusedTag, "would feed loop variable \"A\""},
    {"loop_condition_stale_true_endless.vmq", refusedTag, "would feed loop variable \"Iteration\""},
    // Node inputs beyond what the nodes can hold.
    {"grid_builder_huge_points_bad_alloc.vmq", failedTag, "Number Of Points"},
    {"grid_indexes_boundary_index_overflow.vmq", failedTag, "index outside the grid"},
    {"surface_file_count_blowup.vmq", failedTag, "surface file counts more values than it holds"},
    // Refused before.
    {"composer_eval_crash_array_scalar_huge_size.vmq", failedTag, ""},
    {"composer_eval_crash_array_scalar_negative_resize.vmq", failedTag, ""},
    {"composer_eval_ubsan_incr_overflow.vmq", failedTag, ""},
    {"composer_eval_ubsan_integer_cast.vmq", failedTag, ""},
    {"composer_eval_ubsan_scalar_trunc.vmq", failedTag, ""},
    {"composer_stack_overflow_nesting_2000.vmq", refusedTag, "nested deeper"},
    {"composer_ubsan_downcast_connect.vmq", refusedTag, "cannot receive"},
};

class DamagedDocumentTest : public ::testing::TestWithParam<Case>
{
};

TEST_P(DamagedDocumentTest, EndsWithARefusalOrAFailedRunAndSaysWhy)
{
    const Case &c = GetParam();
    QTemporaryDir config;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_CONFIG_HOME", config.path());
    QProcess child;
    child.setProcessEnvironment(environment);
    // The surface file is named relatively to the documents' folder.
    child.setWorkingDirectory(VELORIN_REPRO_DIR);
    child.start(QCoreApplication::applicationFilePath(), {"--open", c.file});
    ASSERT_TRUE(child.waitForStarted());
    // Generous for a loaded machine; each takes a second or two.
    const bool finished = child.waitForFinished(60000);
    if (!finished) {
        child.kill();
        child.waitForFinished();
    }
    const QString output = QString::fromLocal8Bit(child.readAllStandardOutput());
    SCOPED_TRACE((output + QString::fromLocal8Bit(child.readAllStandardError())).toStdString());
    ASSERT_TRUE(finished) << "no end within 60 s";
    ASSERT_EQ(child.exitStatus(), QProcess::NormalExit) << "ended by a signal";
    ASSERT_EQ(child.exitCode(), 0);
    const QStringList lines = output.split('\n', QString::SkipEmptyParts);
    EXPECT_EQ(lines.filter(QRegExp("^OUTCOME ")).join('|').toStdString(), c.outcome);
    const QStringList said = lines.filter(QRegExp("^(LOG|BOX) "));
    EXPECT_FALSE(said.isEmpty()) << "nothing said";
    EXPECT_FALSE(said.filter(c.message).isEmpty()) << c.message;
}

INSTANTIATE_TEST_SUITE_P(Repro, DamagedDocumentTest, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case> &info) {
                             std::string name = info.param.file;
                             name = name.substr(0, name.find('.'));
                             return name;
                         });

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--open") == 0)
        return openDocument(QString::fromLocal8Bit(argv[2]));
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
