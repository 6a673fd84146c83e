// The node editor as a user meets it: a selected node's title, kind and value
// shown; a new value typed and entered is written to the node and marks the
// scene modified; text that is not a number of the node's kind is refused
// with the field turned red; a cleared scene leaves nothing to write to; a
// locked editor writes nothing.
#include "jnxComposerSceneNodeEditor.h"
#include "jnxComposerWidgetsTestSupport.h"
#include "velorinWaitUntil.h"

#include "jnxComposerFactory.h"
#include "jnxComposerGraph.h"
#include "jnxComposerNodeFile.h"
#include "jnxComposerReader.h"
#include "jnxComposerScene.h"
#include "jnxComposerSceneNodeComposite.h"
#include "jnxComposerSceneNodeControl.h"
#include "jnxComposerTestDocuments.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {
// A scene read from a document with one node of each data kind, an operator
// and a loop with a node in its body; an editor shown beside it.
class ShownNodeEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Scene, graph and factory are joined first, then the reader gets the same three, so the
        // nodes it creates land in the scene that the editor is shown.
        scene.setFactory(&factory);
        scene.setGraph(&graph);
        jnxComposerReader reader;
        reader.setFactory(&factory);
        reader.setScene(&scene);
        reader.setGraph(&graph);
        // Each leaf is given as number, title, type key and values. "step" has no values, and
        // "inner" sits in the loop's body, out of reach of node().
        const QString document = docWrap(
            docLeaf(0, "count", "integer", {"3"}) + docLeaf(1, "rate", "real", {"0.5"})
            + docLeaf(2, "name", "string", {"abc"}) + docLeaf(3, "path", "file", {"/data/a.txt"})
            + docLeaf(4, "items", "stringList", {"a", "b"}) + docLeaf(5, "step", "incr")
            + docWhile(8, "loop", {"condition*"}, {}, {}, QString(), docLeaf(20, "inner", "real", {"2"})));
        ASSERT_TRUE(reader.readString(document));
        // Lowers the flag after loading, so that a raised flag in a test comes from an edit.
        scene.setModified(false);

        editor.setScene(&scene);
        editor.resize(360, 240);
        editor.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor, velorinWaitDeadlineMs));
        title = editor.findChild<QLineEdit *>("jnxComposerSceneNodeEditorTitle");
        kind = editor.findChild<QLabel *>("jnxComposerSceneNodeEditorKind");
        value = editor.findChild<QLineEdit *>("jnxComposerSceneNodeEditorValue");
        list = editor.findChild<QPlainTextEdit *>("jnxComposerSceneNodeEditorList");
        ASSERT_TRUE(title && kind && value && list);
    }

    // Searches only the root's direct nodes, by their current title. A node in a loop body is not
    // found, nor a renamed one under its old title; the result is then null.
    jnxComposerSceneNode *node(const QString &name) const
    {
        for (jnxComposerSceneNode *n : scene.root()->nodes())
            if (n->title() == name)
                return n;
        return nullptr;
    }

    // The title must exist: the result of node() is used without a check.
    QStringList valuesOf(const QString &name) const { return node(name)->wrapee()->values(); }

    // True when the field paints a red background right of its text.
    static bool looksRed(QLineEdit *field)
    {
        // Samples 6 pixels from the right edge at half height, so the text must be short enough
        // not to reach that spot.
        const QImage picture = field->grab().toImage();
        const QColor colour = picture.pixelColor(picture.width() - 6, picture.height() / 2);
        // Red must lead both other channels by more than 40: a pale red (255, 200, 200) passes
        // with 255 > 240, while white fails with 255 > 295.
        return colour.red() > colour.green() + 40 && colour.red() > colour.blue() + 40;
    }

    // Members are destroyed in reverse order: the editor goes first, then the scene it shows, then
    // the graph and factory that the scene was given.
    jnxComposerFactory factory;
    jnxComposerGraph graph;
    jnxComposerScene scene;
    jnxComposerSceneNodeEditor editor;
    QLineEdit *title = nullptr;
    QLabel *kind = nullptr;
    QLineEdit *value = nullptr;
    QPlainTextEdit *list = nullptr;
};
} // namespace

TEST_F(ShownNodeEditor, ShowsTheSelectedNodesTitleKindAndValue)
{
    struct Case
    {
        const char *title;
        const char *kind;
        const char *value;
        bool listShown;
        bool editable;
    };
    // "items" swaps the one-line field for the list, and its empty value column is not compared.
    // "step", an operator, keeps the line field but empty and read-only.
    const Case cases[] = {
        {"count", "integer", "3", false, true},
        {"rate", "real", "0.5", false, true},
        {"name", "string", "abc", false, true},
        {"path", "file", "/data/a.txt", false, true},
        {"items", "stringList", "", true, true},
        {"step", "incr", "", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        editor.setNode(node(c.title));
        EXPECT_EQ(editor.node(), node(c.title));
        EXPECT_EQ(title->text(), c.title);
        EXPECT_EQ(kind->text(), c.kind);
        EXPECT_EQ(list->isVisible(), c.listShown);
        EXPECT_EQ(value->isVisible(), !c.listShown);
        if (c.listShown)
            EXPECT_EQ(list->toPlainText(), "a\nb");
        else
            EXPECT_EQ(value->text(), c.value);
        EXPECT_EQ(!value->isReadOnly(), c.editable);
    }
    const QImage shot = saveScreenshot(&editor, "jnxComposerSceneNodeEditor");
    EXPECT_GT(colourCount(shot), 2);

    // A node nested in a loop body is shown too; none empties the editor.
    auto *loop = dynamic_cast<jnxComposerSceneNodeControl *>(node("loop"));
    ASSERT_TRUE(loop);
    // Block 1 of the loop is its body. value(0) gives null for an empty block, which the next
    // assertion catches.
    jnxComposerSceneNode *inner = loop->blocks().value(1)->nodes().value(0);
    ASSERT_TRUE(inner);
    editor.setNode(inner);
    EXPECT_EQ(title->text(), "inner");
    EXPECT_EQ(value->text(), "2");
    editor.setNode(nullptr);
    EXPECT_EQ(editor.node(), nullptr);
    EXPECT_EQ(title->text(), "");
    EXPECT_FALSE(title->isEnabled());
    EXPECT_FALSE(value->isEnabled());
}

TEST_F(ShownNodeEditor, TypedValueIsWrittenOnEnterAndMarksTheSceneModified)
{
    struct Case
    {
        const char *title;
        QString typed;
        QStringList written;
    };
    // Each row must differ from what the node holds at that moment, since an unchanged value sends
    // no signal: "count" goes from 3 to 42, to -7, to the largest signed 64-bit number. Blanks
    // around a number are dropped but kept in a string, and "1e-3" is stored as typed, not
    // rewritten as 0.001.
    const Case cases[] = {
        {"count", "42", {"42"}},
        {"count", " -7 ", {"-7"}},
        {"count", "9223372036854775807", {"9223372036854775807"}},
        {"rate", "1e-3", {"1e-3"}},
        {"rate", "-2.25", {"-2.25"}},
        {"name", " two words ", {" two words "}}, // text is kept as typed
        {"name", "", {""}},
        {"path", "/other/b.txt", {"/other/b.txt"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.title) + " <- '" + c.typed.toStdString() + "'");
        editor.setNode(node(c.title));
        scene.setModified(false);
        // Created after the flag is lowered, so it counts only what the edit itself sends.
        QSignalSpy modified(&scene, &jnxComposerScene::modified);
        typeAndEnter(value, c.typed);
        EXPECT_EQ(valuesOf(c.title), c.written);
        EXPECT_TRUE(scene.isModified());
        ASSERT_EQ(modified.count(), 1);
        EXPECT_FALSE(value->property("refused").toBool());
        EXPECT_FALSE(looksRed(value));
    }

    // Entering the value the node already holds changes nothing.
    editor.setNode(node("count"));
    scene.setModified(false);
    typeAndEnter(value, "9223372036854775807");
    EXPECT_FALSE(scene.isModified());
}

TEST_F(ShownNodeEditor, BadNumbersAreRefusedInRedAndNeverWritten)
{
    struct Case
    {
        const char *title;
        QString typed;
    };
    // The integer rows fail on form, even "1e3", though it equals 1000. For reals, a decimal
    // comma, trailing letters and everything not finite are refused; "1e400" exceeds the largest
    // double, about 1.8e308. Empty text is refused for both kinds, while a string node accepts it.
    const Case cases[] = {
        {"count", "4.5"},
        {"count", "abc"},
        {"count", ""},
        {"count", "99999999999999999999"}, // beyond 64 bits
        {"count", "1e3"},
        {"rate", "1,5"},
        {"rate", "nan"},
        {"rate", "inf"},
        {"rate", "1e400"},
        {"rate", ""},
        {"rate", "0.5x"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.title) + " <- '" + c.typed.toStdString() + "'");
        editor.setNode(node(c.title));
        // Taken for each row. As no row writes, it stays 3 for "count" and 0.5 for "rate".
        const QStringList before = valuesOf(c.title);
        scene.setModified(false);
        typeAndEnter(value, c.typed);
        EXPECT_EQ(valuesOf(c.title), before);
        EXPECT_FALSE(scene.isModified());
        // The property, the tooltip and the painted background are checked separately, because a
        // property can be set without the field being repainted in its new style.
        EXPECT_TRUE(value->property("refused").toBool());
        EXPECT_FALSE(value->toolTip().isEmpty());
        EXPECT_TRUE(looksRed(value));
        EXPECT_EQ(value->text(), c.typed); // left for the user to mend
    }

    // Mending the text clears the red and writes the value.
    editor.setNode(node("rate"));
    typeAndEnter(value, "0.75");
    EXPECT_EQ(valuesOf("rate"), QStringList("0.75"));
    EXPECT_FALSE(looksRed(value));
}

TEST_F(ShownNodeEditor, TitleIsWrittenAndAnEmptyTitleRefused)
{
    editor.setNode(node("rate"));
    typeAndEnter(title, "  interest ");
    // The lookup by the trimmed title finds the same node, so the edit renamed it and did not
    // replace it.
    EXPECT_EQ(node("interest"), editor.node());
    EXPECT_EQ(title->text(), "interest");
    EXPECT_TRUE(scene.isModified());

    scene.setModified(false);
    // Blanks only are trimmed to nothing, which counts as empty: the node keeps "interest" and the
    // field turns red.
    typeAndEnter(title, "   ");
    EXPECT_EQ(editor.node()->title(), "interest");
    EXPECT_FALSE(scene.isModified());
    EXPECT_TRUE(looksRed(title));
}

TEST_F(ShownNodeEditor, StringListItemsAreWrittenByApply)
{
    editor.setNode(node("items"));
    // Found by type alone, so the check of its text makes sure that it is the intended button.
    auto *apply = editor.findChild<QPushButton *>();
    ASSERT_TRUE(apply);
    ASSERT_EQ(apply->text(), "Apply");

    QTest::mouseClick(list->viewport(), Qt::LeftButton);
    // Selects everything, so the typing replaces "a" and "b". Return separates the items; the
    // comma stays inside the second one.
    QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(list, "first item");
    QTest::keyClick(list, Qt::Key_Return);
    QTest::keyClicks(list, "second, with comma");
    EXPECT_EQ(valuesOf("items"), (QStringList{"a", "b"})); // not before Apply
    QTest::mouseClick(apply, Qt::LeftButton);
    EXPECT_EQ(valuesOf("items"), (QStringList{"first item", "second, with comma"}));
    EXPECT_TRUE(scene.isModified());

    QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(list, Qt::Key_Backspace);
    QTest::mouseClick(apply, Qt::LeftButton);
    // An emptied list is written as no items at all, not as one empty item; an emptied string
    // node, by contrast, holds one empty value.
    EXPECT_EQ(valuesOf("items"), QStringList());
}

TEST_F(ShownNodeEditor, RenamedFileNodeDropsTheContentOfItsFormerName)
{
    auto *file = dynamic_cast<jnxComposerNodeFile *>(node("path")->wrapee());
    ASSERT_TRUE(file);
    // Gives the node content that belongs to the old path. Typing another path must discard it, or
    // the new name would go with the old data.
    file->setContent(QStringLiteral("data of the former view"));
    editor.setNode(node("path"));
    typeAndEnter(value, "/data/b.txt");
    EXPECT_EQ(file->value(), "/data/b.txt");
    EXPECT_FALSE(file->hasContent());
}

TEST_F(ShownNodeEditor, NodesOutsideTheSceneAreNeverEdited)
{
    editor.setNode(node("count"));
    typeAndEnter(value, "5");
    ASSERT_EQ(valuesOf("count"), QStringList("5"));

    // Clearing the scene deletes its nodes: the editor lets go at once.
    value->setFocus();
    scene.clear();
    EXPECT_EQ(editor.node(), nullptr);
    EXPECT_EQ(value->text(), "");
    typeAndEnter(value, "6");
    // The entry of 5 had raised the flag, so this expects clear() to have lowered it and the
    // typing since then to have left it down.
    EXPECT_FALSE(scene.isModified());

    // A node of another scene is not taken.
    jnxComposerScene other;
    other.setFactory(&factory);
    jnxComposerReader reader;
    reader.setFactory(&factory);
    reader.setScene(&other);
    ASSERT_TRUE(reader.readString(docWrap(docLeaf(0, "elsewhere", "integer", {"1"}))));
    // The editor still shows the first scene, so a node that belongs to "other" leaves it with no
    // node.
    editor.setNode(other.root()->nodes().value(0));
    EXPECT_EQ(editor.node(), nullptr);

    // A destroyed scene leaves the editor empty.
    auto *owned = new jnxComposerScene;
    jnxComposerReader ownedReader;
    ownedReader.setFactory(&factory);
    ownedReader.setScene(owned);
    ASSERT_TRUE(ownedReader.readString(docWrap(docLeaf(0, "short lived", "real", {"1"}))));
    editor.setScene(owned);
    editor.setNode(owned->root()->nodes().value(0));
    // Without this, the null check after the delete would also pass if the node had never been
    // taken.
    ASSERT_NE(editor.node(), nullptr);
    delete owned;
    EXPECT_EQ(editor.node(), nullptr);
    // Nothing is compared afterwards: the entry only has to be survived with both node and scene
    // gone.
    typeAndEnter(value, "2");
}

// A title or value longer than the editor edits is shown by its prefix,
// read-only, with a note; whatever the user does there, the node keeps it
// whole. One at the bound stays editable.
TEST_F(ShownNodeEditor, LongTitlesAndValuesAreShownByAPrefixReadOnlyAndKeptWhole)
{
    const int bound = jnxComposerSceneNodeEditor::maximumEdited;
    const QChar ellipsis(0x2026);
    auto *note = editor.findChild<QLabel *>("jnxComposerSceneNodeEditorNote");
    auto *apply = editor.findChild<QPushButton *>();
    ASSERT_TRUE(note && apply);
    // The pointers are kept because the rows below change the titles, after which node() would no
    // longer find these two by name.
    jnxComposerSceneNode *items = node("items");
    jnxComposerSceneNode *name = node("name");
    QStringList shortItems;
    // 40000 items of two characters plus 39999 line breaks make 119999, the length named in the
    // note. No item is long by itself, so the bound must apply to the joined text.
    for (int k = 0; k < 40000; ++k)
        shortItems << "ab";
    struct Case
    {
        const char *what;
        jnxComposerSceneNode *node;
        QString title;
        QStringList values;
        bool titleCut;
        bool valueCut;
        QString note;
    };
    // A cut text shows bound - 1 characters and an ellipsis, bound in all. The third row hits the
    // bound exactly: bound - 2 characters, one line break and "z", so it stays editable and has no
    // note.
    const Case cases[] = {
        {"one line of 300000", items, "items", {QString(300000, 'x')}, false, true,
         QStringLiteral("The value holds 300000 characters, more than are edited here: its first %1 are shown, "
                        "read-only.").arg(bound - 1)},
        {"many short items", items, "items", shortItems, false, true, "The value holds 119999 "},
        {"items at the bound", items, "items", {QString(bound - 2, 'y'), "z"}, false, false, QString()},
        {"a long string", name, "name", {QString(40000, 's')}, false, true, "The value holds 40000 "},
        {"a long title", name, QString(100000, 't'), {"abc"}, true, false, "The title holds 100000 "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Written straight to the node, before setNode(), so that the editor reads the new title
        // and values when it shows the node.
        c.node->setTitle(c.title);
        c.node->wrapee()->setValues(c.values);
        scene.setModified(false);
        editor.setNode(c.node);
        const bool isList = c.node == items;
        const QString shownValue = isList ? list->toPlainText() : value->text();
        const QString whole = c.values.join(isList ? "\n" : ", ");
        EXPECT_EQ(shownValue, c.valueCut ? whole.left(bound - 1) + ellipsis : whole);
        EXPECT_EQ(title->text(), c.titleCut ? c.title.left(bound - 1) + ellipsis : c.title);
        EXPECT_EQ(title->isReadOnly(), c.titleCut);
        EXPECT_EQ(isList ? list->isReadOnly() : value->isReadOnly(), c.valueCut);
        if (isList) {
            EXPECT_EQ(apply->isEnabled(), !c.valueCut);
        }
        EXPECT_EQ(note->isVisible(), !c.note.isEmpty());
        EXPECT_TRUE(note->text().startsWith(c.note)) << note->text().toStdString();

        // Typed into, entered, applied and left: nothing is written.
        if (c.titleCut || c.valueCut) {
            typeAndEnter(title, "typed");
            if (isList) {
                QTest::mouseClick(list->viewport(), Qt::LeftButton);
                QTest::keyClicks(list, "typed");
                QTest::mouseClick(apply, Qt::LeftButton);
            } else {
                typeAndEnter(value, "typed");
            }
            // Moves the focus out of each field in turn, so that leaving a field is shown not to
            // write either.
            title->setFocus();
            value->setFocus();
            title->setFocus();
            EXPECT_EQ(c.node->title(), c.titleCut ? c.title : QString("typed"));
            EXPECT_EQ(c.node->wrapee()->values(), c.valueCut ? c.values : QStringList("typed"));
        }
    }
    // An editable value is written as before.
    editor.setNode(items);
    QTest::mouseClick(list->viewport(), Qt::LeftButton);
    QTest::keyClick(list, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(list, "!");
    QTest::mouseClick(apply, Qt::LeftButton);
    EXPECT_EQ(items->wrapee()->values(), QStringList({QString(bound - 2, 'y'), "z!"}));
}

// Locked (a run reads the nodes), the editor writes nothing, whatever the
// user does, and its note says why, for every node shown meanwhile; a file
// node keeps its content. Unlocked, what is typed is written again.
TEST_F(ShownNodeEditor, ALockedEditorWritesNothingAndSaysWhy)
{
    const QString reason = "The composition is running.";
    auto *note = editor.findChild<QLabel *>("jnxComposerSceneNodeEditorNote");
    auto *apply = editor.findChild<QPushButton *>();
    ASSERT_TRUE(note && apply);
    auto *file = dynamic_cast<jnxComposerNodeFile *>(node("path")->wrapee());
    ASSERT_TRUE(file);
    file->setContent(QStringLiteral("data of the view"));
    // A node is already shown when the lock comes; the loop then shows the others under it,
    // including this one again.
    editor.setNode(node("rate"));
    editor.setLocked(reason);
    for (const char *name : {"count", "rate", "name", "path", "items"}) {
        SCOPED_TRACE(name);
        jnxComposerSceneNode *shown = node(name);
        // Compared per node after every way of writing has been tried: Enter, Apply and leaving
        // the fields.
        const QStringList before = shown->wrapee()->values();
        editor.setNode(shown);
        EXPECT_TRUE(note->isVisible());
        EXPECT_EQ(note->text(), reason);
        EXPECT_FALSE(apply->isEnabled());
        typeAndEnter(title, "typed");
        if (shown == node("items")) {
            QTest::mouseClick(list->viewport(), Qt::LeftButton);
            QTest::keyClicks(list, "9");
            QTest::mouseClick(apply, Qt::LeftButton);
        } else {
            typeAndEnter(value, "9");
        }
        title->setFocus();
        value->setFocus();
        title->setFocus();
        EXPECT_EQ(shown->title(), name);
        EXPECT_EQ(shown->wrapee()->values(), before);
        EXPECT_FALSE(scene.isModified());
    }
    // "path" had text typed into it in the loop. Had that been written as a new file name, the
    // content would have been dropped.
    EXPECT_TRUE(file->hasContent());

    // An empty reason lifts the lock and hides the note.
    editor.setLocked(QString());
    EXPECT_FALSE(note->isVisible());
    // The loop ended on "items", so a node with a one-line value is chosen again.
    editor.setNode(node("rate"));
    typeAndEnter(value, "0.25");
    EXPECT_EQ(valuesOf("rate"), QStringList("0.25"));
    EXPECT_TRUE(scene.isModified());
}

// Text left refused in a field is told, with the node and the text; text
// the node takes tells nothing, nor another node shown after a refusal.
TEST_F(ShownNodeEditor, RefusedTextIsToldWithItsNode)
{
    struct Case
    {
        const char *node;
        bool inTitle;
        QString typed;
        QString told;
    };
    // The row order matters: "12" follows three refusals and must report nothing, so an old
    // message may not linger. "1,5" is refused for "rate" but is plain text for "name". A title of
    // blanks is reported as empty, without quoting it, and the message names the node by the title
    // it kept.
    const Case cases[] = {
        {"count", false, "4.5",
         "The value \"4.5\" typed for the node \"count\" is refused: a whole number is expected."},
        {"rate", false, "1,5",
         "The value \"1,5\" typed for the node \"rate\" is refused: a finite real number is expected."},
        {"rate", true, "  ", "The empty title typed for the node \"rate\" is refused: a title is expected."},
        {"count", false, "12", QString()},
        {"name", false, "1,5", QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.node) + " <- '" + c.typed.toStdString() + "'");
        editor.setNode(node(c.node));
        typeAndEnter(c.inTitle ? title : value, c.typed);
        EXPECT_EQ(editor.refusedEdit(), c.told);
    }
}
