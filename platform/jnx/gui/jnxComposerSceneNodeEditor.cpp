/*
 * Shows one scene node in a title field and either a value line or a list, and writes accepted
 * edits back to the node. showNode() copies node to fields and decides what is shown whole,
 * showAccess() derives from that and the lock which fields may be edited, and the write methods
 * test the read-only state again before they touch the node. The node is a plain pointer, valid
 * only while the scene contains it, so checkNode() runs on scene signals and at the start of each
 * write. A write that changes the node ends in markModified().
 */
#include "jnxComposerSceneNodeEditor.h"

#include "jnxComposerNodeFile.h"
#include "jnxComposerNodeInteger.h"
#include "jnxComposerNodeLeafProcess.h"
#include "jnxComposerNodeLeafView.h"
#include "jnxComposerNodeReal.h"
#include "jnxComposerNodeString.h"
#include "jnxComposerNodeStringList.h"
#include "jnxComposerScene.h"
#include "jnxComposerSceneNode.h"
#include "jnxQuote.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {
// What the value field of a node edits.
enum class ValueKind { None, Integer, Real, Text, File, List };

// Also gives None for null and for nodes of no listed class, and None makes the value field
// read-only.
ValueKind valueKind(const jnxComposerNode *node)
{
    if (dynamic_cast<const jnxComposerNodeInteger *>(node))
        return ValueKind::Integer;
    if (dynamic_cast<const jnxComposerNodeReal *>(node))
        return ValueKind::Real;
    if (dynamic_cast<const jnxComposerNodeString *>(node))
        return ValueKind::Text;
    if (dynamic_cast<const jnxComposerNodeFile *>(node))
        return ValueKind::File;
    if (dynamic_cast<const jnxComposerNodeStringList *>(node))
        return ValueKind::List;
    return ValueKind::None;
}

// Empty when the text suits the value kind, else why it is refused.
QString refusal(ValueKind kind, const QString &text)
{
    bool ok = true;
    if (kind == ValueKind::Integer) {
        // Blanks around the number are ignored, so " 42 " passes; "1.5" and an empty text are
        // refused.
        text.trimmed().toLongLong(&ok);
        return ok ? QString() : QStringLiteral("A whole number is expected");
    }
    if (kind == ValueKind::Real) {
        const double value = text.trimmed().toDouble(&ok);
        return ok && std::isfinite(value) ? QString() : QStringLiteral("A finite real number is expected");
    }
    return QString();
}

// The value as shown: the chosen implementation of process and view nodes,
// else the value items.
QStringList shownValues(const jnxComposerNode *node)
{
    if (auto *process = dynamic_cast<const jnxComposerNodeLeafProcess *>(node))
        return {process->implementation()};
    if (auto *view = dynamic_cast<const jnxComposerNodeLeafView *>(node))
        return {view->implementation()};
    return node->values();
}

// The items joined by separator, by a prefix of maximumEdited characters
// (jnxPrefix()) when longer; length is the length of the whole, which is
// never built.
QString joined(const QStringList &items, const QString &separator, qint64 &length)
{
    constexpr int maximum = jnxComposerSceneNodeEditor::maximumEdited;
    length = 0;
    // Counts what join() would give without building it: "ab" and "cde" with ", " make 2 + 2 + 3 =
    // 7.
    for (int i = 0; i < items.size(); ++i)
        length += (i > 0 ? separator.size() : 0) + items.at(i).size();
    if (length <= maximum)
        return items.join(separator);
    QString prefix;
    // Stops as soon as the text is longer than the maximum, however many items follow, so the cost
    // is bounded by what can be shown.
    for (int i = 0; i < items.size() && prefix.size() <= maximum; ++i) {
        if (i > 0)
            prefix += separator;
        // With the prefix at exactly 32767, a separator of two characters brings it to 32769 and
        // the room left to -1. leftRef() takes a negative count as the whole string, so the count
        // is held at 0.
        prefix += items.at(i).leftRef(qMax(0, maximum + 1 - prefix.size()));
    }
    return jnxPrefix(prefix, maximum);
}

// The note on a text of length characters shown by a prefix, empty when
// shown whole.
QString cutNote(const QString &what, qint64 length)
{
    if (length <= jnxComposerSceneNodeEditor::maximumEdited)
        return QString();
    return QStringLiteral("The %1 holds %2 characters, more than are edited here: its first %3 are shown, "
                          "read-only.")
        .arg(what)
        .arg(length)
        .arg(jnxComposerSceneNodeEditor::maximumEdited - 1);
}

// An empty reason undoes the marking: property, tool tip and colour all go back.
void setRefused(QWidget *field, const QString &reason)
{
    field->setProperty("refused", !reason.isEmpty());
    field->setToolTip(reason);
    field->setStyleSheet(reason.isEmpty() ? QString() : QStringLiteral("background-color: #f4a0a0;"));
}
}

class jnxComposerSceneNodeEditorPrivate
{
public:
    QPointer<jnxComposerScene> scene;
    // Not owned, and not cleared by itself when the node is deleted; checkNode() does that through
    // the scene.
    jnxComposerSceneNode *node = nullptr;
    ValueKind kind = ValueKind::None;

    QLineEdit *title = nullptr;
    QLabel *type = nullptr;
    QStackedWidget *pages = nullptr;
    QLineEdit *value = nullptr;
    QPlainTextEdit *list = nullptr;
    QPushButton *apply = nullptr;
    // Why fields are read-only: the lock's reason, and the long title or
    // value shown by a prefix.
    QLabel *note = nullptr;
    // Serves as text and as flag: empty means unlocked.
    QString lock;
    // Set by showNode() and read by showAccess(), so that locking and unlocking need not measure
    // the texts again.
    bool titleWhole = true;
    bool valueWhole = true;
    QString cutNotes;
};

jnxComposerSceneNodeEditor::jnxComposerSceneNodeEditor(QWidget *parent)
    : QWidget(parent), d(new jnxComposerSceneNodeEditorPrivate)
{
    setObjectName(QStringLiteral("jnxComposerSceneNodeEditor"));
    d->title = new QLineEdit;
    d->title->setObjectName(QStringLiteral("jnxComposerSceneNodeEditorTitle"));
    d->type = new QLabel;
    d->type->setObjectName(QStringLiteral("jnxComposerSceneNodeEditorKind"));
    d->type->setTextInteractionFlags(Qt::TextSelectableByMouse);
    d->value = new QLineEdit;
    d->value->setObjectName(QStringLiteral("jnxComposerSceneNodeEditorValue"));
    d->list = new QPlainTextEdit;
    d->list->setObjectName(QStringLiteral("jnxComposerSceneNodeEditorList"));
    d->apply = new QPushButton(QStringLiteral("Apply"));
    d->note = new QLabel;
    d->note->setObjectName(QStringLiteral("jnxComposerSceneNodeEditorNote"));
    d->note->setWordWrap(true);
    d->note->hide();

    auto *linePage = new QWidget;
    auto *lineLayout = new QVBoxLayout(linePage);
    lineLayout->setContentsMargins(0, 0, 0, 0);
    lineLayout->addWidget(d->value);
    lineLayout->addStretch(1);
    auto *listPage = new QWidget;
    auto *listLayout = new QVBoxLayout(listPage);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addWidget(d->list, 1);
    listLayout->addWidget(d->apply, 0, Qt::AlignRight);
    d->pages = new QStackedWidget;
    // The order fixes the page numbers showNode() uses: 0 for the line, 1 for the list.
    d->pages->addWidget(linePage);
    d->pages->addWidget(listPage);

    auto *layout = new QFormLayout(this);
    layout->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    layout->addRow(QStringLiteral("Title"), d->title);
    layout->addRow(QStringLiteral("Kind"), d->type);
    layout->addRow(QStringLiteral("Value"), d->pages);
    layout->addRow(d->note);

    connect(d->title, &QLineEdit::editingFinished, this, &jnxComposerSceneNodeEditor::writeTitle);
    // textEdited() comes from typing only, so the setText() calls in showNode() do not set off a
    // validation against a half-filled editor.
    connect(d->title, &QLineEdit::textEdited, this, &jnxComposerSceneNodeEditor::validate);
    connect(d->value, &QLineEdit::editingFinished, this, &jnxComposerSceneNodeEditor::writeValue);
    connect(d->value, &QLineEdit::textEdited, this, &jnxComposerSceneNodeEditor::validate);
    connect(d->apply, &QPushButton::clicked, this, &jnxComposerSceneNodeEditor::writeList);
    showNode();
}

jnxComposerSceneNodeEditor::~jnxComposerSceneNodeEditor()
{
    // The fields lose focus while the widget goes: nothing is written then.
    d->title->disconnect(this);
    d->value->disconnect(this);
    delete d;
}

void jnxComposerSceneNodeEditor::setScene(jnxComposerScene *scene)
{
    if (d->scene)
        disconnect(d->scene, nullptr, this, nullptr);
    d->scene = scene;
    if (scene) {
        connect(scene, &jnxComposerScene::modified, this, &jnxComposerSceneNodeEditor::checkNode);
        // Pointers of type QPointer are cleared before destroyed() is emitted, so checkNode()
        // finds no scene then and drops the node without asking a dying one.
        connect(scene, &QObject::destroyed, this, &jnxComposerSceneNodeEditor::checkNode);
    }
    // A node shown from the former scene is not in the new one and is dropped here.
    checkNode();
}

jnxComposerSceneNode *jnxComposerSceneNodeEditor::node() const
{
    return d->node;
}

void jnxComposerSceneNodeEditor::setNode(jnxComposerSceneNode *node)
{
    // The scene is asked before wrapee() is called on the node. A node without a wrapee has
    // nothing to edit and counts as none, so the other methods can use wrapee() of a kept node
    // without a test.
    d->node = node && d->scene && d->scene->contains(node) && node->wrapee() ? node : nullptr;
    showNode();
}

// Drops the node once it has left the scene (the scene's nodes are deleted
// only when it is cleared or destroyed, and either tells).
void jnxComposerSceneNodeEditor::checkNode()
{
    if (d->node && !(d->scene && d->scene->contains(d->node))) {
        d->node = nullptr;
        showNode();
    }
}

void jnxComposerSceneNodeEditor::setLocked(const QString &reason)
{
    d->lock = reason;
    showAccess();
}

// Reads the fields as they are now and writes nothing. The value comes first, so when both fields
// are refused only the value is reported. For "1.5" typed into an integer, the message ends in "is
// refused: a whole number is expected.", the reason's first letter being lowered to fit the
// sentence.
QString jnxComposerSceneNodeEditor::refusedEdit() const
{
    if (!d->node)
        return QString();
    const QString reason = refusal(d->kind, d->value->text());
    if (!reason.isEmpty())
        return QStringLiteral("The value %1 typed for the node %2 is refused: %3.")
            .arg(jnxQuoted(d->value->text()), jnxQuoted(d->node->title()), reason.left(1).toLower() + reason.mid(1));
    if (d->title->text().trimmed().isEmpty())
        return QStringLiteral("The empty title typed for the node %1 is refused: a title is expected.")
            .arg(jnxQuoted(d->node->title()));
    return QString();
}

// Fills every field from the node, or empties them when there is none. Text typed but not yet
// written is overwritten, so callers use this only when the node shown changes or goes.
void jnxComposerSceneNodeEditor::showNode()
{
    const jnxComposerNode *wrapee = d->node ? d->node->wrapee() : nullptr;
    d->kind = wrapee ? valueKind(wrapee) : ValueKind::None;
    const bool list = d->kind == ValueKind::List;
    qint64 titleLength = 0;
    qint64 valueLength = 0;
    const QString title = joined(d->node ? QStringList(d->node->title()) : QStringList(), QString(), titleLength);
    // List items are joined by line feeds, the separator writeList() splits at.
    const QString value = joined(wrapee ? shownValues(wrapee) : QStringList(),
                                 list ? QStringLiteral("\n") : QStringLiteral(", "), valueLength);
    d->titleWhole = titleLength <= maximumEdited;
    d->valueWhole = valueLength <= maximumEdited;
    // Each note may be empty; trimming removes the blank that joined it to the other.
    d->cutNotes = (cutNote(QStringLiteral("title"), titleLength) + QLatin1Char(' ')
                   + cutNote(QStringLiteral("value"), valueLength))
                      .trimmed();

    d->title->setText(title);
    d->title->setEnabled(d->node != nullptr);
    d->type->setText(wrapee ? wrapee->type() : QString());
    d->pages->setCurrentIndex(list ? 1 : 0);
    d->value->setText(list ? QString() : value);
    d->value->setEnabled(wrapee != nullptr);
    d->list->setPlainText(list ? value : QString());
    // Needs the kind, both whole flags and the notes, so it comes after they are set.
    showAccess();
    // The fields now hold the node's own texts, so marks left by earlier typing no longer apply.
    setRefused(d->title, QString());
    setRefused(d->value, QString());
}

void jnxComposerSceneNodeEditor::showAccess()
{
    const bool locked = !d->lock.isEmpty();
    // The write methods test isReadOnly(), so these lines also decide what can be written and not
    // just how the fields behave. A text shown by a prefix stays read-only after unlocking.
    d->title->setReadOnly(!d->titleWhole || locked);
    d->value->setReadOnly(d->kind == ValueKind::None || !d->valueWhole || locked);
    // The kind is not tested here, since the list page is shown for lists only and writeList()
    // checks the kind itself.
    d->list->setReadOnly(!d->valueWhole || locked);
    d->apply->setEnabled(d->valueWhole && !locked);
    const QString notes = (d->lock + QLatin1Char(' ') + d->cutNotes).trimmed();
    d->note->setText(notes);
    d->note->setVisible(!notes.isEmpty());
}

void jnxComposerSceneNodeEditor::validate()
{
    // Without a node an empty title is normal and is not marked; the value needs no such test, as
    // kind None refuses nothing.
    setRefused(d->title, d->title->text().trimmed().isEmpty() && d->node ? QStringLiteral("A title is expected")
                                                                         : QString());
    setRefused(d->value, refusal(d->kind, d->value->text()));
}

void jnxComposerSceneNodeEditor::writeTitle()
{
    // May drop the node, so the test for null has to follow it.
    checkNode();
    if (!d->node || d->title->isReadOnly())
        return;
    validate();
    const QString title = d->title->text().trimmed();
    // editingFinished() can come twice for one edit, on Enter and again when the focus leaves; the
    // second time the titles are equal and nothing is written. An empty title stays in the field,
    // marked, while the node keeps its own.
    if (title.isEmpty() || title == d->node->title())
        return;
    d->node->setTitle(title);
    // Shows the title as stored, without the blanks typed around it.
    d->title->setText(title);
    markModified();
}

void jnxComposerSceneNodeEditor::writeValue()
{
    checkNode();
    if (!d->node || d->kind == ValueKind::None || d->kind == ValueKind::List || d->value->isReadOnly())
        return;
    validate();
    QString text = d->value->text();
    if (!refusal(d->kind, text).isEmpty())
        return;
    // Numbers are stored without surrounding blanks, " 42 " as "42", whereas in a string or file
    // name blanks count as part of the value.
    if (d->kind == ValueKind::Integer || d->kind == ValueKind::Real)
        text = text.trimmed();
    jnxComposerNode *wrapee = d->node->wrapee();
    // Leaving the field with its value unchanged must not mark the scene modified, nor make a file
    // node drop and capture its content again.
    if (wrapee->values() == QStringList(text))
        return;
    wrapee->setValues({text});
    if (auto *file = dynamic_cast<jnxComposerNodeFile *>(wrapee)) {
        // Content carried for the former name no longer applies.
        file->clearContent();
        file->capture();
    }
    markModified();
}

void jnxComposerSceneNodeEditor::writeList()
{
    checkNode();
    if (!d->node || d->kind != ValueKind::List || d->list->isReadOnly())
        return;
    const QString text = d->list->toPlainText();
    // split() turns an empty text into one empty item, so an empty field is mapped to an empty
    // list by hand. Other empty lines are kept: "a" and a line feed give the two items "a" and "".
    const QStringList items = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    jnxComposerNode *wrapee = d->node->wrapee();
    // Apply on an unchanged list leaves the scene's modified state alone.
    if (wrapee->values() == items)
        return;
    wrapee->setValues(items);
    markModified();
}

void jnxComposerSceneNodeEditor::markModified()
{
    if (d->scene)
        d->scene->setModified(true);
}
