// Documents whose value-function writer names a file, opened through the
// window as a user opens a project someone sent: no file is created, emptied
// or written, wherever the name points. Run from the Composer page, the same
// composition first asks, naming each file by its absolute path, and writes
// only when the user agrees.
#include "velorinComposer.h"
#include "velorinComposerTab.h"
#include "velorinMainWindowTitleBar.h"
#include "velorinValueFunctionFile.h"
#include "velorinWindowTestSuite.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QTimer>
#include <QToolBar>
#include <QVector>

#include <algorithm>
#include <cstring>
#include <ostream>

#include <unistd.h>

// Readable failure output.
static void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Every entry under folder by its relative path: a link's target, a
// folder, or a file's bytes. Links are not followed.
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    QMap<QString, QByteArray> entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        const QString key = QDir(folder).relativeFilePath(path);
        if (info.isSymLink()) {
            entries.insert(key, "link to " + info.symLinkTarget().toUtf8());
        } else if (info.isDir()) {
            entries.insert(key, "folder");
        } else {
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
            entries.insert(key, "file " + file.readAll());
        }
    }
    return entries;
}

// A whole value-function file of a 2 x 2 grid and one slice of value v.
QByteArray valueFunctionFile(double v)
{
    QByteArray bytes;
    const auto put = [&bytes](const void *data, int size) { bytes.append(static_cast<const char *>(data), size); };
    const qint32 two = 2, one = 1;
    const double axis[2] = {0.0, 1.0};
    const double slice[4] = {v, v, v, v};
    put(&two, 4);
    put(axis, 16);
    put(&two, 4);
    put(axis, 16);
    put(&one, 4);
    put(slice, 32);
    return bytes;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Writes to the project of the file from, whose value-function file is
// unnamed, naming value as that file.
void writeNamingValueFunction(const QString &from, const QString &to, const QByteArray &value)
{
    QFile file(from);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray text = file.readAll();
    file.close();
    const QByteArray unnamed = "title=\"valueFunctionHJBFile\" id=\"119\"></node>";
    ASSERT_TRUE(text.contains(unnamed));
    text.replace(unnamed, "title=\"valueFunctionHJBFile\" id=\"119\"><value>" + value + "</value></node>");
    ASSERT_TRUE(writeFile(to, text));
}

class OpenWritesNoFile : public velorinWindowTestSuite
{
protected:
    void SetUp() override
    {
        velorinWindowTestSuite::SetUp();
        if (HasFatalFailure())
            return;
        // The program works in a folder of its own, the document lies in
        // another: a "../" name climbs into the test's folder either way.
        ASSERT_TRUE(QDir(directory.path()).mkpath("work"));
        ASSERT_TRUE(QDir(directory.path()).mkpath("docs"));
        QDir::setCurrent(directory.filePath("work"));
    }

    // The document of the reproducer, its writer naming name, saved in docs/.
    QString document(const QString &name)
    {
        QFile fixture(QDir(VELORIN_SOURCE_DIR).filePath("tests/app/projects/writes_a_file_on_open.vmq"));
        EXPECT_TRUE(fixture.open(QIODevice::ReadOnly));
        QByteArray text = fixture.readAll();
        const QByteArray named = "<value>written_on_open.txt</value>";
        EXPECT_TRUE(text.contains(named));
        text.replace(named, "<value>" + name.toUtf8() + "</value>");
        const QString path = directory.filePath("docs/sent.vmq");
        EXPECT_TRUE(writeFile(path, text));
        return path;
    }

    // The test's folder with its links resolved, as files land in it.
    QString canonical() const { return QFileInfo(directory.path()).canonicalFilePath(); }

    // Clicks the Composer page's Run button, the question answered so.
    QStringList runComposition(QMessageBox::StandardButton answer)
    {
        auto *composer = window->findChild<velorinComposerTab *>();
        EXPECT_TRUE(composer);
        if (!composer)
            return {"no composer page"};
        choosePage(composer);
        QWidget *button = nullptr;
        for (QToolBar *bar : composer->findChildren<QToolBar *>())
            for (QAction *action : bar->actions())
                if (action->text() == "Run")
                    button = bar->widgetForAction(action);
        EXPECT_TRUE(button);
        if (!button)
            return {"no Run button"};
        DialogAnswerer answerer({}, answer);
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
        return answerer.messages();
    }
};

} // namespace

TEST_F(OpenWritesNoFile, OpeningADocumentWritesNoFileItsWriterNames)
{
    const QString folder = directory.path();
    ASSERT_TRUE(writeFile(directory.filePath("empty.vf"), QByteArray()));
    ASSERT_TRUE(QFile::link(directory.filePath("missing.vf"), directory.filePath("link.vf")));
    ASSERT_TRUE(writeFile(directory.filePath("results.vf"), valueFunctionFile(3.0)));
    ASSERT_TRUE(velorinValueFunctionFile::isValueFunctionFile(directory.filePath("results.vf")));

    const struct
    {
        const char *what;
        QString name;
    } cases[] = {
        {"a new file by its absolute path", directory.filePath("new.vf")},
        {"a new file up from the document's and the working folder", "../climbed.vf"},
        {"an existing empty file", directory.filePath("empty.vf")},
        {"the target of a dangling link", directory.filePath("link.vf")},
        {"a value-function file of the user's", directory.filePath("results.vf")},
        {"a value-function file by a relative name", "../results.vf"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = document(c.name);
        // With the nodes of a reference period too, it is no project: a
        // project holds no writer. Refused, nothing of it runs.
        QFile read(file);
        ASSERT_TRUE(read.open(QIODevice::ReadOnly));
        QByteArray project = read.readAll();
        read.close();
        QByteArray period;
        const char *const titles[] = {"startDate", "startHour", "endDate", "endHour"};
        const char *const values[] = {"Wed Jan 1 2025", "00:00:00", "Wed Jan 8 2025", "00:00:00"};
        for (int k = 0; k < 4; ++k)
            period += QStringLiteral("<node x=\"0\" y=\"%1\" type=\"string\" title=\"%2\" id=\"%3\">"
                                     "<value>%4</value></node>")
                          .arg(50 * k)
                          .arg(titles[k])
                          .arg(9001 + k)
                          .arg(values[k])
                          .toUtf8();
        ASSERT_GT(project.indexOf("<jnx>"), 0);
        project.insert(project.indexOf("<jnx>") + 5, period);
        ASSERT_TRUE(writeFile(file, project));
        const QMap<QString, QByteArray> before = snapshot(folder);
        DialogAnswerer answerer;
        window->openProject(file);
        // The box of a refusal does not block: it is waited for.
        ASSERT_TRUE(velorinWaitUntil(
            [&] { return !answerer.messageBoxes.isEmpty() && !QApplication::activeModalWidget(); }));
        EXPECT_EQ(answerer.messages(), QStringList("Unable to open the project " + file + "."));
        const QString reason = answerer.messageBoxes.first().informativeText;
        EXPECT_TRUE(reason.startsWith("The file holds no project of the analysis pages: its node "))
            << reason.toStdString();
        EXPECT_EQ(snapshot(folder), before);
    }
}

TEST_F(OpenWritesNoFile, ExampleProjectOpensWithItsViewsAndWritesNothing)
{
    const QString example = directory.filePath("docs/example.vmq");
    ASSERT_TRUE(QFile::copy(QDir(VELORIN_SOURCE_DIR).filePath("examples/example.vmq"), example));
    const QMap<QString, QByteArray> before = snapshot(directory.path());
    EXPECT_EQ(openProject(example), QStringList());
    EXPECT_EQ(snapshot(directory.path()), before);
    EXPECT_EQ(portfolio->numberOfPowerPlants(), 2u);
    saveScreenshot("openWritesNoFile-example");

    // A relative value-function file name is the project's: the HJB form
    // takes it against the project's folder and shows the whole path.
    const QString named = directory.filePath("docs/named.vmq");
    ASSERT_NO_FATAL_FAILURE(writeNamingValueFunction(example, named, "results/value.vf"));
    const QMap<QString, QByteArray> beforeNamed = snapshot(directory.path());
    EXPECT_EQ(openProject(named), QStringList());
    EXPECT_EQ(snapshot(directory.path()), beforeNamed);
    const QString whole = directory.filePath("docs/results/value.vf");
    EXPECT_EQ(hjb->valueFunctionHJBFileName(), whole);
    auto *button = qobject_cast<QAbstractButton *>(formField(hjb, "Solver", "Value function file name"));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->toolTip(), '"' + QDir::toNativeSeparators(whole) + '"');
}

TEST_F(OpenWritesNoFile, ComposerRunAsksNamingEachFileByItsAbsolutePath)
{
    // The name is the document's: taken against its folder, not the working one.
    const QString file = document("../asked.vf");
    const QString target = QDir(canonical()).filePath("asked.vf");
    auto *composer = window->findChild<velorinComposerTab *>();
    ASSERT_TRUE(composer);
    ASSERT_TRUE(composer->open(file));
    const QMap<QString, QByteArray> before = snapshot(directory.path());

    const QStringList declined = runComposition(QMessageBox::No);
    ASSERT_EQ(declined.size(), 1);
    EXPECT_TRUE(declined.first().contains("\n\"" + QDir::toNativeSeparators(target) + "\"\n"))
        << declined.first().toStdString();
    EXPECT_EQ(snapshot(directory.path()), before);

    // Agreed, the run writes that file and nothing else.
    const QStringList agreed = runComposition(QMessageBox::Yes);
    ASSERT_EQ(agreed.size(), 1);
    EXPECT_TRUE(velorinValueFunctionFile::isValueFunctionFile(target));
    QMap<QString, QByteArray> after = snapshot(directory.path());
    ASSERT_TRUE(after.contains("asked.vf"));
    after.remove("asked.vf");
    EXPECT_EQ(after, before);
}

// The Composer page's relative writer names go by the file the page holds:
// the composition opened there, none once a project's open replaced it (the
// working folder's then, for nodes put on the page since), the next file
// opened there. The title and the questions name the same file.
TEST_F(OpenWritesNoFile, ARelativeWriterNameGoesByTheFileThePageHolds)
{
    auto *composer = window->findChild<velorinComposerTab *>();
    ASSERT_TRUE(composer);
    const auto *titleBar = window->findChild<velorinMainWindowTitleBar *>();
    const QString sent = document("asked.vf");
    ASSERT_TRUE(QDir(directory.path()).mkpath("other"));
    ASSERT_TRUE(QDir(directory.path()).mkpath("project"));
    const QString other = directory.filePath("other/kept.vmq");
    ASSERT_TRUE(QFile::copy(sent, other));
    const QString project = directory.filePath("project/example.vmq");
    ASSERT_TRUE(QFile::copy(QDir(VELORIN_SOURCE_DIR).filePath("examples/example.vmq"), project));
    const auto asksFor = [this](const QString &folder) {
        const QStringList asked = runComposition(QMessageBox::No);
        const QString file = QDir::toNativeSeparators(QDir(canonical()).filePath(folder + "/asked.vf"));
        return asked.size() == 1 && asked.first().contains("\n\"" + file + "\"\n");
    };

    choosePage(composer);
    ASSERT_EQ(openProject(sent), QStringList());
    EXPECT_EQ(titleBar->title(), "sent (composition)");
    EXPECT_TRUE(asksFor("docs"));

    // The project's Graphs run replaces the page's composition.
    choosePage(spot);
    ASSERT_EQ(openProject(project), QStringList());
    choosePage(composer);
    EXPECT_EQ(titleBar->title(), "untitled (composition)");
    ASSERT_TRUE(window->findChild<velorinComposer *>()->insert(sent));
    EXPECT_TRUE(asksFor("work")) << "a name was taken against a file the page no longer holds";

    ASSERT_EQ(openProject(other), QStringList());
    EXPECT_EQ(titleBar->title(), "kept (composition)");
    EXPECT_TRUE(asksFor("other"));
}

TEST_F(OpenWritesNoFile, ComposerRunNamesAnotherFileItWouldReplace)
{
    auto *composer = window->findChild<velorinComposerTab *>();
    ASSERT_TRUE(composer);
    // A file of notes, and an empty file (an empty authorized_keys, say).
    for (const QByteArray &bytes : {QByteArray("my notes\n"), QByteArray()}) {
        const QString target = QDir(canonical()).filePath(bytes.isEmpty() ? "authorized_keys" : "notes.txt");
        ASSERT_TRUE(writeFile(target, bytes));
        ASSERT_TRUE(composer->open(document(target)));
        const QStringList declined = runComposition(QMessageBox::No);
        ASSERT_EQ(declined.size(), 1);
        EXPECT_TRUE(declined.first().contains('"' + QDir::toNativeSeparators(target) + '"'
                                              + " (not a value function file written by a run: it would be replaced)"))
            << declined.first().toStdString();
        QFile kept(target);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), bytes);
    }
    const QString target = QDir(canonical()).filePath("notes.txt");
    ASSERT_TRUE(composer->open(document(target)));

    // A file of two names: the question says the other keeps the earlier file.
    ASSERT_TRUE(::link(QFile::encodeName(target).constData(),
                       QFile::encodeName(QDir(canonical()).filePath("notes-too.txt")).constData())
                == 0);
    const QStringList linked = runComposition(QMessageBox::No);
    ASSERT_EQ(linked.size(), 1);
    EXPECT_TRUE(linked.first().contains(" (its other names, hard links, keep the earlier file)"))
        << linked.first().toStdString();
}

namespace {

// The path a quoted line of the Run question stands for: the quotes taken
// off, the escapes undone; empty when the line is not one quoted path.
QString unquoted(const QString &line)
{
    if (line.size() < 2 || !line.startsWith('"') || !line.endsWith('"'))
        return QString();
    QVector<uint> path;
    const QVector<uint> text = line.mid(1, line.size() - 2).toUcs4();
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == '"')
            return QString();
        if (text.at(i) != '\\') {
            path << text.at(i);
            continue;
        }
        const QString rest = QString::fromUcs4(text.constData() + i + 1, text.size() - i - 1);
        if (rest.startsWith("u{") && rest.indexOf('}') > 2) {
            path << rest.mid(2, rest.indexOf('}') - 2).toUInt(nullptr, 16);
            i += rest.indexOf('}') + 1;
        } else if (!rest.isEmpty()) {
            const QMap<QChar, uint> escapes{{'n', '\n'}, {'t', '\t'}, {'r', '\r'}, {'\\', '\\'}, {'"', '"'}};
            if (!escapes.contains(rest.at(0)))
                return QString();
            path << escapes.value(rest.at(0));
            ++i;
        }
    }
    return QString::fromUcs4(path.constData(), path.size());
}

} // namespace

// Names that look alike, a name holding a newline and one through a folder
// link: the question shows each file once, quoted and escaped, where it
// lands, and each line names exactly a file the run then writes. A name
// holding a control character refuses the run.
TEST_F(OpenWritesNoFile, RunQuestionNamesEachLookAlikeFileWhereItLands)
{
    const QString root = canonical();
    ASSERT_TRUE(QDir(root).mkpath("elsewhere"));
    ASSERT_TRUE(QFile::link(QDir(root).filePath("elsewhere"), QDir(root).filePath("docs/link")));
    QFile fixture(QDir(VELORIN_SOURCE_DIR).filePath("tests/app/projects/writer_names_that_look_alike.vmq"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    QByteArray text = fixture.readAll();
    const QString document = QDir(root).filePath("docs/sent.vmq");
    auto *composer = window->findChild<velorinComposerTab *>();
    ASSERT_TRUE(composer);

    // As sent: the newline name refuses the run, shown escaped on one line.
    ASSERT_TRUE(writeFile(document, text));
    ASSERT_TRUE(composer->open(document));
    const QMap<QString, QByteArray> before = snapshot(root);
    const QStringList refused = runComposition(QMessageBox::Yes);
    ASSERT_EQ(refused.size(), 1);
    EXPECT_TRUE(refused.first().contains("\n\"" + QDir(root).filePath("docs/a\\nb.bin") + "\""))
        << refused.first().toStdString();
    EXPECT_FALSE(refused.first().contains("a\nb")) << refused.first().toStdString();
    EXPECT_EQ(snapshot(root), before);

    // Without it: one line a file, each naming the file the run writes.
    const QByteArray newline = "<value>a\nb.bin</value>";
    ASSERT_TRUE(text.contains(newline));
    text.replace(newline, "<value>ab.bin</value>");
    ASSERT_TRUE(writeFile(document, text));
    ASSERT_TRUE(composer->open(document));
    const QStringList messages = runComposition(QMessageBox::Yes);
    ASSERT_GE(messages.size(), 1);
    QStringList lines = messages.first().split('\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines.takeFirst(), "This composition writes these files when it runs:");
    EXPECT_EQ(lines.takeLast(), "Run it and write them?");
    QStringList shown;
    for (const QString &line : qAsConst(lines)) {
        // A file reached through a link has the link named after it.
        const int note = line.indexOf("\" (");
        const QString path = unquoted(note < 0 ? line : line.left(note + 1));
        EXPECT_FALSE(path.isEmpty()) << line.toStdString();
        shown << path;
    }
    const QDir docs(QDir(root).filePath("docs"));
    // "link/../up.bin" is resolved as the system resolves it: from where the link leads.
    QStringList expected{docs.filePath("written_on_open.txt"), docs.filePath("rel_vf.bin"),
                         QDir(root).filePath("up.bin"),
                         QDir(root).filePath("elsewhere/through_link.bin"), docs.filePath("vf.bin "),
                         docs.filePath(QString::fromUtf8("\xd1\xb5" "f.bin")), QDir(root).filePath("escape.bin"),
                         docs.filePath("ab.bin"), docs.filePath("vf.bin")};
    std::sort(expected.begin(), expected.end());
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, expected);
    EXPECT_TRUE(lines.contains('"' + QDir(root).filePath("elsewhere/through_link.bin") + "\" (\""
                               + docs.filePath("link") + "\" is a link of yours to \"" + QDir(root).filePath("elsewhere")
                               + "\")"))
        << lines.join('\n').toStdString();
    // No two lines look alike: the blank and the Cyrillic letter show.
    EXPECT_TRUE(lines.contains('"' + docs.filePath("vf.bin ") + '"'));
    EXPECT_TRUE(lines.contains('"' + docs.filePath("\\u{0475}f.bin") + '"'));
    // The files then written are those lines' files, each a value function.
    QStringList written;
    const QMap<QString, QByteArray> after = snapshot(root);
    for (auto entry = after.cbegin(); entry != after.cend(); ++entry)
        if (!before.contains(entry.key()) && entry.value().startsWith("file "))
            written << QDir(root).filePath(entry.key());
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, expected);
    for (const QString &file : qAsConst(written))
        EXPECT_TRUE(velorinValueFunctionFile::isValueFunctionFile(file)) << file.toStdString();
}

// The HJB form shows a long value-function path cut in its folders, with
// its file name, on a window 1024 pixels wide.
TEST_F(OpenWritesNoFile, HJBFormShowsTheFileNameOfALongPath)
{
    window->resize(1024, 768);
    choosePage(hjb);
    hjb->setWriteValueFunctionHJBFile(0);
    const QString folders = "a-folder-with-a-rather-long-name/another-folder-of-results/and-one-more-below-it";
    const QString path = QDir(canonical()).filePath(folders + "/value.vf");
    hjb->setValueFunctionHJBFileName(path);
    QCoreApplication::processEvents();
    auto *button = qobject_cast<QAbstractButton *>(formField(hjb, "Solver", "Value function file name"));
    ASSERT_TRUE(button);
    ASSERT_TRUE(button->isVisible());
    saveScreenshot("openWritesNoFile-hjbLongPath");
    const QString shown = button->text();
    EXPECT_TRUE(shown.startsWith('"')) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("/value.vf\"")) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_LE(button->fontMetrics().horizontalAdvance(shown), button->width());
    EXPECT_EQ(button->toolTip(), '"' + path + '"');
}

// A project that names a new value-function file: the HJB run asks first,
// wherever the file would lie (outside the project's folder, in it, in a
// hidden folder under it), and a "No" writes nothing.
TEST_F(OpenWritesNoFile, HJBRunAsksBeforeANewFileTheProjectNames)
{
    ASSERT_TRUE(QDir(directory.path()).mkpath("docs/.config/autostart"));
    const QString docs = QDir(canonical()).filePath("docs");
    const struct
    {
        QString name;
        QString file;
    } cases[] = {
        {"../outside.vf", QDir(canonical()).filePath("outside.vf")},
        {"results.vf", docs + "/results.vf"},
        {".config/autostart/velorin.desktop", docs + "/.config/autostart/velorin.desktop"},
    };
    const QString example = directory.filePath("docs/example.vmq");
    ASSERT_TRUE(QFile::copy(QDir(VELORIN_SOURCE_DIR).filePath("examples/example.vmq"), example));
    auto *composer = window->findChild<velorinComposerTab *>();
    ASSERT_TRUE(composer);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString project = directory.filePath("docs/named.vmq");
        ASSERT_NO_FATAL_FAILURE(writeNamingValueFunction(example, project, c.name.toUtf8()));
        EXPECT_EQ(openProject(project), QStringList());
        hjb->setWriteValueFunctionHJBFile(0);
        const QMap<QString, QByteArray> before = snapshot(directory.path());
        QStringList asked;
        {
            DialogAnswerer answerer({}, QMessageBox::No);
            composer->admitTabRun(velorinComposerTab::HJBComposition);
            asked = answerer.messages();
        }
        EXPECT_EQ(asked, QStringList("The project names the value function file \"" + c.file
                                     + "\", which does not exist: the run would create it. Create it?"));
        EXPECT_EQ(snapshot(directory.path()), before);
    }
}

// A link put in place of the project's value-function file while the run's
// question is on screen: after "Yes" the run is refused with the reason,
// and the file the link names stays as it was.
TEST_F(OpenWritesNoFile, HJBRunRefusesALinkPutInPlaceWhileItAsks)
{
    const QString example = directory.filePath("docs/example.vmq");
    ASSERT_TRUE(QFile::copy(QDir(VELORIN_SOURCE_DIR).filePath("examples/example.vmq"), example));
    ASSERT_NO_FATAL_FAILURE(writeNamingValueFunction(example, example, "results.vf"));
    EXPECT_EQ(openProject(example), QStringList());
    hjb->setWriteValueFunctionHJBFile(0);
    const QString file = QDir(canonical()).filePath("docs/results.vf");
    const QString victim = QDir(canonical()).filePath("bashrc");
    ASSERT_TRUE(writeFile(victim, "export PATH\n"));
    auto *composer = window->findChild<velorinComposerTab *>();
    ASSERT_TRUE(composer);

    // Each box as it shows: its text kept; on the question, the link is
    // put in place, then "Yes" pressed; any other box closed.
    QStringList shown;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(top);
            if (!box || !box->isVisible() || (!shown.isEmpty() && shown.last() == box->text()))
                continue;
            shown << box->text();
            if (QAbstractButton *yes = box->button(QMessageBox::Yes)) {
                EXPECT_TRUE(QFile::link(victim, file));
                yes->click();
            } else {
                box->accept();
            }
            return;
        }
    });
    answer.start(10);
    EXPECT_FALSE(composer->admitTabRun(velorinComposerTab::HJBComposition));
    answer.stop();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown.first().startsWith("The project names the value function file \"" + file + "\""))
        << shown.first().toStdString();
    EXPECT_EQ(shown.last(), "Unable to write the value function file \"" + file + "\": a link of yours to \"" + victim
                                + "\" was put in its place.");
    EXPECT_EQ(QFileInfo(file).symLinkTarget(), victim);
    QFile kept(victim);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("export PATH\n"));
    EXPECT_EQ(QDir(QDir(canonical()).filePath("docs")).entryList(QDir::Hidden | QDir::Files).filter(".run-"),
              QStringList());
}

// A project whose value-function file is a dangling link of the user's: the
// HJB run's question names the file as the project names it, that it is a
// link, whose and where it leads; Return takes No, and nothing is made at
// either end of the link.
TEST_F(OpenWritesNoFile, HJBRunAsksAboutALinkByTheNameTheProjectGives)
{
    const QString docs = QDir(canonical()).filePath("docs");
    ASSERT_TRUE(QDir(docs).mkpath(".config/autostart"));
    const QString file = docs + "/results.vf";
    const QString target = docs + "/.config/autostart/velorin-vf.desktop";
    ASSERT_TRUE(QFile::link(target, file));
    const QString example = directory.filePath("docs/example.vmq");
    ASSERT_TRUE(QFile::copy(QDir(VELORIN_SOURCE_DIR).filePath("examples/example.vmq"), example));
    ASSERT_NO_FATAL_FAILURE(writeNamingValueFunction(example, example, "results.vf"));
    EXPECT_EQ(openProject(example), QStringList());
    hjb->setWriteValueFunctionHJBFile(0);
    auto *composer = window->findChild<velorinComposerTab *>();
    ASSERT_TRUE(composer);
    const QMap<QString, QByteArray> before = snapshot(directory.path());

    QStringList asked;
    QTimer returnKey;
    QObject::connect(&returnKey, &QTimer::timeout, [&asked] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(top);
            if (box && box->isVisible()) {
                asked << box->text();
                QTest::keyClick(box, Qt::Key_Return);
                return;
            }
        }
    });
    returnKey.start(10);
    EXPECT_FALSE(composer->admitTabRun(velorinComposerTab::HJBComposition));
    returnKey.stop();
    EXPECT_EQ(asked, QStringList("The value function file the project names \"" + file + "\" leads through a link: \""
                                 + file + "\" is a link of yours to \"" + target + "\". Writing it would write \""
                                 + target + "\". Write through the link?"));
    EXPECT_EQ(snapshot(directory.path()), before);
    EXPECT_FALSE(QFileInfo::exists(target));
}
