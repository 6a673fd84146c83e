#pragma once

#include "velorinComposerPortTypes.h"

#include <jnxAbstractViewFactory.h>
#include <jnxComposerNodeLeafView.h>

#include <QString>
#include <QStringList>

#include <functional>

class jnxLineReader;

// What the plot nodes share: plot items are made, changed and deleted on the
// GUI thread only, view nodes find their view by implementation or by name,
// and the text readers split lines into fields and convert their numbers.
class velorinComposerNodePlotSupport
{
public:
    // Runs work on the application's thread (directly on that thread or
    // without an application). From another thread it waits for the work
    // until node is asked to stop: the work is then dropped (it never runs)
    // and the answer is false. What the work throws is thrown again here, to
    // the caller's thread. The GUI thread may itself be waiting for the end
    // of the run, as after a cancel: the wait never blocks it.
    static bool onGuiThread(const jnxComposerNode &node, const std::function<void()> &work);
    // Queues work to the application's thread without waiting for it (runs
    // it at once on that thread): releasing items from a node's destructor.
    static void postToGuiThread(const std::function<void()> &work);

    // The target view of a view node: the implementation's view when it has
    // changed, else the view held from an earlier run, else the view filed
    // under the name of the name input. A view of another kind is not used.
    // name receives the name read (empty when unlinked or without a value).
    template <typename V>
    static V *target(jnxComposerNodeLeafView *node, V *&held, jnxComposerTransmitterReceiver<QString> &nameInput,
                     QString *name = nullptr)
    {
        if (node->implementationHasChanged())
            held = qobject_cast<V *>(node->view());
        const QString given = text(nameInput);
        if (!held && !given.isEmpty())
            held = qobject_cast<V *>(jnxAbstractViewFactory::instance()->view(given));
        if (name)
            *name = given;
        return held;
    }

    // The text of a linked input, empty when unlinked or without a value.
    static QString text(jnxComposerTransmitterReceiver<QString> &input);
    // The text of input as the bytes of ASCII text, when a file node emits
    // it as its content and keeps that so; null otherwise.
    static QByteArray asciiContent(jnxComposerTransmitterReceiver<QString> &input);
    // Whether the text of a File input names an existing file. A text longer
    // than any path (a content, often of many megabytes) names none and is
    // not looked up.
    static bool namesFile(const QString &text);

    // line split at single blanks, empty fields dropped.
    static QStringList fields(const QString &line);
    // The field of line that starts at or after at, as fields() gives them,
    // without copying it; at moves past it. A null reference when no field
    // is left.
    static QStringRef nextField(const QStringRef &line, int &at);
    // text converted as QString::toDouble converts it: the same numbers
    // accepted and refused, the same values. The plain decimal forms,
    // [+-]digits[.digits][(e|E)[+-]digits], convert here without allocating;
    // the others through toDouble.
    static double toDouble(const QStringRef &text, bool *ok = nullptr);
    // Reads the next line of the file of the node called nodeName into line,
    // looking at the node's stop request every few thousand lines. False
    // when a stop is requested, and when the line is too long (refused).
    static bool readLine(jnxLineReader &in, QString &line, const jnxComposerNode &node, const char *nodeName);
    // Logs why the file of the node called nodeName could not be read
    // (further); false.
    static bool refuse(const jnxLineReader &in, const char *nodeName);
};
