/*
 * Holds the tree in vectors whose entries refer to one another by index, so growing a vector
 * breaks no link. Building works on a single cursor, the open element: open() appends an element,
 * links it to its parent and moves the cursor down, attributes and text go to the element under
 * the cursor, and close() moves it back up. Every character kept is first charged against one
 * budget shared by attributes and texts. Reading follows the indices and changes nothing.
 */
#include "jnxComposerDocumentTree.h"

#include <vector>

class jnxComposerDocumentTreePrivate
{
public:
    // Children form a singly linked chain from firstChild through next; lastChild lets open()
    // append a child without walking that chain.
    struct Element
    {
        int parent;
        int firstChild = jnxComposerDocumentTree::none;
        int lastChild = jnxComposerDocumentTree::none;
        int next = jnxComposerDocumentTree::none;
        // Index in texts, or in asciiTexts, none when the element holds no
        // text (in either).
        int text = jnxComposerDocumentTree::none;
        // At most one of text and asciiText is set at a time: textOf() moves the content from one
        // to the other.
        int asciiText = jnxComposerDocumentTree::none;
        // The element's attributes lie together in attributes.
        int firstAttribute;
        // A byte is enough because the scanner lets through no more than 64 attributes per
        // element.
        quint8 attributeCount = 0;
        jnxComposerDocumentTree::Tag tag;
    };
    // A longer attribute value is kept as a string of its own, handed out
    // shared: a long title is not copied again as it is read.
    static constexpr int longValue = 1024;

    // The length decides how offset is read: up to longValue it is a position in characters, above
    // that an index in texts.
    struct Attribute
    {
        // Where the value's characters lie in characters; for a long value,
        // its index in texts.
        qint64 offset;
        int length;
        jnxComposerDocumentTree::Attribute name;
    };

    std::vector<Element> elements;
    std::vector<Attribute> attributes;
    // The characters of every attribute value, one after the other.
    std::vector<QChar> characters;
    // The texts of values, and long attribute values; texts of values
    // given as ASCII bytes and nothing else.
    std::vector<QString> texts;
    // An entry emptied by textOf() stays in place, since removing it would shift the indices other
    // elements hold.
    std::vector<QByteArray> asciiTexts;
    int current = jnxComposerDocumentTree::none;
    qint64 keeps = 0;
    qint64 kept = 0;

    // Counts characters about to be kept; false past the bound.
    bool keep(int characters);
    // The open element, when it holds text and size characters come; null
    // when they are none or go nowhere.
    Element *textElement(int size);
    // The text of element, held in texts from now on: its ASCII bytes
    // become characters.
    QString &textOf(Element &element);
};

jnxComposerDocumentTreePrivate::Element *jnxComposerDocumentTreePrivate::textElement(int size)
{
    // Leaving here on size 0 means an empty piece creates no entry, so an element given nothing
    // but empty text still counts as having none.
    if (current == jnxComposerDocumentTree::none || size == 0)
        return nullptr;
    Element &element = elements[size_t(current)];
    return jnxComposerDocumentTree::holdsText(element.tag) ? &element : nullptr;
}

QString &jnxComposerDocumentTreePrivate::textOf(Element &element)
{
    if (element.text == jnxComposerDocumentTree::none) {
        element.text = int(texts.size());
        texts.push_back(element.asciiText == jnxComposerDocumentTree::none
                            ? QString()
                            : QString::fromLatin1(asciiTexts[size_t(element.asciiText)]));
        // The bytes are dropped once decoded, so that the text is not held twice.
        if (element.asciiText != jnxComposerDocumentTree::none)
            asciiTexts[size_t(element.asciiText)] = QByteArray();
        element.asciiText = jnxComposerDocumentTree::none;
    }
    return texts[size_t(element.text)];
}

bool jnxComposerDocumentTreePrivate::keep(int characters)
{
    // Comparing with what is left avoids a sum that could overflow. With keeps 10 and kept 8, a
    // piece of 2 passes and one of 3 is refused, leaving kept at 8.
    if (characters > keeps - kept)
        return false;
    kept += characters;
    return true;
}

namespace {
template <typename Name, int count>
bool lookUp(const QStringRef &name, const char *const (&names)[count], Name &found)
{
    // The position in names becomes the enum value, so a table must follow the order of its enum
    // exactly. The match is case-sensitive, and found is left untouched when nothing matches.
    for (int k = 0; k < count; ++k) {
        if (name == QLatin1String(names[k])) {
            found = Name(k);
            return true;
        }
    }
    return false;
}
} // namespace

bool jnxComposerDocumentTree::tagOf(const QStringRef &name, Tag &tag)
{
    // In the order of Tag: "value" stands at index 3, which is Value.
    static const char *const names[] = {"jnx",   "node",  "implementation", "value", "content",     "header",
                                        "block", "footer", "port",          "edge",  "destination", "source"};
    return lookUp(name, names, tag);
}

bool jnxComposerDocumentTree::attributeOf(const QStringRef &name, Attribute &attribute)
{
    // In the order of the enum Attribute: "node" stands at index 12, which is NodeId.
    static const char *const names[] = {"x",  "y",       "w",     "h",    "type", "title", "id",
                                        "blockid", "label", "loop", "twin", "kind", "node"};
    return lookUp(name, names, attribute);
}

bool jnxComposerDocumentTree::holdsText(Tag tag)
{
    return tag == Value || tag == Content || tag == Implementation;
}

jnxComposerDocumentTree::jnxComposerDocumentTree(qint64 keeps) : d(new jnxComposerDocumentTreePrivate)
{
    d->keeps = keeps;
}

jnxComposerDocumentTree::~jnxComposerDocumentTree()
{
    delete d;
}

void jnxComposerDocumentTree::open(Tag tag)
{
    const int index = int(d->elements.size());
    jnxComposerDocumentTreePrivate::Element element;
    element.parent = d->current;
    // An element's attributes are found as one run from here, so they must be set before a child
    // is opened; a child's attributes would otherwise land inside the run.
    element.firstAttribute = int(d->attributes.size());
    element.tag = tag;
    // Opening a root, then two children one after the other, gives indices 0, 1 and 2: the root
    // ends with firstChild 1 and lastChild 2, and element 1 has next 2.
    if (d->current != none) {
        jnxComposerDocumentTreePrivate::Element &parent = d->elements[size_t(d->current)];
        if (parent.lastChild == none)
            parent.firstChild = index;
        else
            d->elements[size_t(parent.lastChild)].next = index;
        parent.lastChild = index;
    }
    // Appended after the linking above, because push_back() may move the elements and leave the
    // parent reference dangling.
    d->elements.push_back(element);
    d->current = index;
}

bool jnxComposerDocumentTree::setAttribute(Attribute attribute, const QStringRef &value)
{
    // Charged before anything is stored, so a refused value leaves the element as it was. An
    // element must be open by now.
    if (!d->keep(value.size()))
        return false;
    jnxComposerDocumentTreePrivate::Element &element = d->elements[size_t(d->current)];
    ++element.attributeCount;
    // A value of 1024 characters still goes into characters, one of 1025 into texts; attribute()
    // makes the same test and must stay in step.
    if (value.size() > jnxComposerDocumentTreePrivate::longValue) {
        d->attributes.push_back({qint64(d->texts.size()), value.size(), attribute});
        d->texts.push_back(value.toString());
        return true;
    }
    d->attributes.push_back({qint64(d->characters.size()), value.size(), attribute});
    d->characters.insert(d->characters.end(), value.constData(), value.constData() + value.size());
    return true;
}

bool jnxComposerDocumentTree::appendText(const QStringRef &text)
{
    jnxComposerDocumentTreePrivate::Element *element = d->textElement(text.size());
    if (!element)
        return true;
    if (!d->keep(text.size()))
        return false;
    // A first piece starts a new entry; a later one goes through textOf(), which first turns any
    // ASCII bytes into characters so that the pieces stay in order.
    if (element->text == none && element->asciiText == none) {
        element->text = int(d->texts.size());
        d->texts.push_back(text.toString());
    } else {
        d->textOf(*element).append(text);
    }
    return true;
}

bool jnxComposerDocumentTree::appendText(const QString &text)
{
    jnxComposerDocumentTreePrivate::Element *element = d->textElement(text.size());
    // Handed over before keep() is called here, so the characters are not counted twice.
    if (!element || element->text != none || element->asciiText != none)
        return appendText(QStringRef(&text));
    // The first text of the element is kept as it is, not copied.
    if (!d->keep(text.size()))
        return false;
    element->text = int(d->texts.size());
    d->texts.push_back(text);
    return true;
}

bool jnxComposerDocumentTree::appendText(const QByteArray &ascii)
{
    jnxComposerDocumentTreePrivate::Element *element = d->textElement(ascii.size());
    if (!element)
        return true;
    if (!d->keep(ascii.size()))
        return false;
    // Once the element has an entry in texts, ASCII pieces join it there, as going back to bytes
    // would split the text between two entries.
    if (element->text != none)
        d->texts[size_t(element->text)].append(QLatin1String(ascii));
    else if (element->asciiText != none)
        d->asciiTexts[size_t(element->asciiText)].append(ascii);
    else {
        element->asciiText = int(d->asciiTexts.size());
        d->asciiTexts.push_back(ascii);
    }
    return true;
}

void jnxComposerDocumentTree::close()
{
    jnxComposerDocumentTreePrivate::Element &element = d->elements[size_t(d->current)];
    // A long value grew piece by piece: it keeps no more than its characters.
    if (element.text != none)
        d->texts[size_t(element.text)].squeeze();
    if (element.asciiText != none)
        d->asciiTexts[size_t(element.asciiText)].squeeze();
    // After the document element this is none, and text that follows is dropped.
    d->current = element.parent;
}

int jnxComposerDocumentTree::root() const
{
    return d->elements.empty() ? none : 0;
}

jnxComposerDocumentTree::Tag jnxComposerDocumentTree::tag(int element) const
{
    return d->elements[size_t(element)].tag;
}

int jnxComposerDocumentTree::firstChild(int element) const
{
    return d->elements[size_t(element)].firstChild;
}

int jnxComposerDocumentTree::firstChild(int element, Tag tag) const
{
    const int child = firstChild(element);
    // When the first child has another tag, the search goes on from its next sibling.
    return child == none || this->tag(child) == tag ? child : nextSibling(child, tag);
}

int jnxComposerDocumentTree::nextSibling(int element) const
{
    return d->elements[size_t(element)].next;
}

int jnxComposerDocumentTree::nextSibling(int element, Tag tag) const
{
    int next = nextSibling(element);
    while (next != none && this->tag(next) != tag)
        next = nextSibling(next);
    return next;
}

QString jnxComposerDocumentTree::attribute(int element, Attribute attribute, const QString &fallback) const
{
    const jnxComposerDocumentTreePrivate::Element &e = d->elements[size_t(element)];
    // The first match wins if a name was set twice.
    for (int k = e.firstAttribute; k < e.firstAttribute + e.attributeCount; ++k) {
        const jnxComposerDocumentTreePrivate::Attribute &a = d->attributes[size_t(k)];
        if (a.name != attribute)
            continue;
        if (a.length > jnxComposerDocumentTreePrivate::longValue)
            return d->texts[size_t(a.offset)];
        // A value of length 0 reads nothing at its offset, which may lie just past the last
        // character.
        return a.length ? QString(d->characters.data() + a.offset, a.length) : QStringLiteral("");
    }
    return fallback;
}

QString jnxComposerDocumentTree::text(int element) const
{
    const jnxComposerDocumentTreePrivate::Element &e = d->elements[size_t(element)];
    // Decoded afresh on each call, the bytes staying as they are; asciiText() avoids that cost.
    if (e.asciiText != none)
        return QString::fromLatin1(d->asciiTexts[size_t(e.asciiText)]);
    return e.text == none ? QString() : d->texts[size_t(e.text)];
}

QByteArray jnxComposerDocumentTree::asciiText(int element) const
{
    // Null also when the text was moved to texts by a later piece that was not ASCII bytes, so a
    // caller then has to turn to text().
    const int text = d->elements[size_t(element)].asciiText;
    return text == none ? QByteArray() : d->asciiTexts[size_t(text)];
}
