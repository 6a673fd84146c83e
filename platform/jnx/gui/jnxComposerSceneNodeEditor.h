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
// read-only. The editor forgets its node when the node leaves the scene
// (the scene is cleared or destroyed).
class jnxComposerSceneNodeEditor : public QWidget
{
    Q_OBJECT

public:
    explicit jnxComposerSceneNodeEditor(QWidget *parent = nullptr);
    ~jnxComposerSceneNodeEditor() override;

    void setScene(jnxComposerScene *scene);
    jnxComposerSceneNode *node() const;

public slots:
    // Shows the node; null, or a node outside the scene, empties the editor.
    void setNode(jnxComposerSceneNode *node);

private:
    void showNode();
    void checkNode();
    void writeTitle();
    void writeValue();
    void writeList();
    void validate();
    void markModified();

    jnxComposerSceneNodeEditorPrivate *d;
};
