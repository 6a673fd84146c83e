#pragma once

#include <QWidget>

class jnxComposerScene;
class jnxComposerSceneNode;
class jnxComposerSceneNodeEditorPrivate;

// The property editor of the selected scene node: its title, its kind (the
// node's type key) and its value. The title of any node and the value of a
// data node ("integer", "real", "string", "file": one line; "stringList":
// one item a line, written by Apply) are written back to the node when the
// user presses Enter or leaves the field, and the scene is marked modified.
// Text that is no whole number of 64 bits for an integer, no finite real (C
// locale) for a real, or an empty title is refused: the field turns red and
// the node keeps its value. Other nodes show their implementation or values
// read-only. A title or value (a list's items joined) of more than
// maximumEdited characters is shown by its first ones, read-only, and a
// note under the fields says so: written back, the prefix would cut what
// the node holds, and laying out millions of characters would hold the
// window for minutes. While the editor is locked (a run reads the nodes),
// nothing is written: every field is read-only, Apply is off and the note
// says why. The editor forgets its node when the node leaves the scene (the
// scene is cleared or destroyed).
class jnxComposerSceneNodeEditor : public QWidget
{
    Q_OBJECT

public:
    // A line edit's own bound on its text.
    static constexpr int maximumEdited = 32767;

    explicit jnxComposerSceneNodeEditor(QWidget *parent = nullptr);
    ~jnxComposerSceneNodeEditor() override;

    void setScene(jnxComposerScene *scene);
    jnxComposerSceneNode *node() const;

    // Locks the editor with the reason shown to the user; an empty reason
    // unlocks it. What the fields hold stays as it is.
    void setLocked(const QString &reason);
    // Why the text of a field, refused (shown red), is not the node's, naming
    // the node and quoting the text; empty when no field holds refused text.
    QString refusedEdit() const;

public slots:
    // Shows the node; null, or a node outside the scene, empties the editor.
    void setNode(jnxComposerSceneNode *node);

private:
    void showNode();
    // Makes the fields editable or read-only and shows the notes.
    void showAccess();
    void checkNode();
    void writeTitle();
    void writeValue();
    void writeList();
    void validate();
    void markModified();

    jnxComposerSceneNodeEditorPrivate *d;
};
