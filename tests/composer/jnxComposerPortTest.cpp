/*
 * Links ports of a composer graph directly, without running any graph, and checks what a read at
 * the far end yields. An emitter is pointed at a value held by the test, receivers and variant
 * ports connect to it, and data() then gives the address of that value or of a copy. Addresses are
 * therefore compared as well as contents: equal numbers at another address mean another
 * transmission mode. Vector ports carry a jnxAbstractContainerWrapper around the vector, so the
 * last tests use that wrapper, and jnxComposerValueCopier on it, directly.
 */
#include "jnxComposerNodeComposite.h"
#include "jnxComposerTransmitterEmitter.h"
#include "jnxComposerTransmitterEmitterVector.h"
#include "jnxComposerTransmitterReceiver.h"
#include "jnxComposerTransmitterReceiverVector.h"
#include "jnxComposerTransmitterVariant.h"
#include "jnxComposerValueCopier.h"
#include "jnxContainerVectorWrapper.h"

#include <memory>
#include <typeinfo>

#include <gtest/gtest.h>

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the global namespace
// beside QString. It makes a failed string comparison print readable text.
void PrintTo(const QString &text, std::ostream *os)
{
    *os << text.toStdString();
}

// By default the number of receivers on the emitter decides: a single one is given the source, and
// once there are two a receiver gets a copy. The order of the connect calls is therefore part of
// the test.
TEST(jnxComposerPort, ReceiverHandsOutSourceOrOwnCopyByMode)
{
    QVector<double> value{1.0, 2.0};
    jnxComposerTransmitterEmitter<QVector<double>> emitter;
    jnxComposerTransmitterReceiver<QVector<double>> first, second;
    emitter.setData(&value);
    ASSERT_TRUE(first.connect(&emitter));
    // Connecting the same pair twice is refused.
    EXPECT_FALSE(first.connect(&emitter));
    EXPECT_EQ(first.data(), &value);
    ASSERT_TRUE(second.connect(&emitter));
    // Nothing was changed on first itself; the link of second alone turns its answer from the
    // source into a copy.
    QVector<double> *copy = first.data();
    EXPECT_NE(copy, &value);
    value[0] = 5.0;
    // Reading again refreshes the existing copy instead of making another: the address stays, and
    // the contents become 5.0, 2.0.
    EXPECT_EQ(first.data(), copy);
    EXPECT_EQ(*copy, value);
    // A read-only request has no need of a copy, so it gets the source even while the emitter is
    // shared.
    EXPECT_EQ(first.readOnlyData(), &value);
    // ByReference overrides the sharing rule: two receivers are linked, yet this one sees the
    // source.
    second.setDataTransmission(jnxComposerTransmitter::ByReference);
    EXPECT_EQ(second.data(), &value);
}

// connect() answers false for a mismatch, so every refusal here is a return value to be checked by
// the caller.
TEST(jnxComposerPort, LinksOnlyMatchingPorts)
{
    jnxComposerTransmitterEmitter<double> real;
    jnxComposerTransmitterEmitter<long long> integer;
    jnxComposerTransmitterReceiver<double> receiver, other;
    jnxComposerTransmitterVariant variant, typed;
    EXPECT_FALSE(receiver.connect(&integer));
    EXPECT_FALSE(receiver.connect(&other));
    // A variant port without declared types is accepted by a typed receiver; once its types are
    // set, as for typed below, they must match.
    EXPECT_TRUE(receiver.connect(&variant));
    typed.setDataTypes({integer.dataType()});
    EXPECT_FALSE(receiver.connect(&typed));
    EXPECT_TRUE(receiver.connect(&real));
    EXPECT_FALSE(receiver.isEmpty());
    EXPECT_TRUE(receiver.disconnect(&real));
    // The link is already gone, so a second disconnect reports false.
    EXPECT_FALSE(receiver.disconnect(&real));
}

// An untyped variant port lets both receivers link, so the type can only be checked when a value
// is read.
TEST(jnxComposerPort, VariantHandsOutOnlyTheExactType)
{
    long long n = 3;
    jnxComposerTransmitterEmitter<long long> emitter;
    emitter.setData(&n);
    jnxComposerTransmitterVariant variant;
    ASSERT_TRUE(variant.connect(&emitter));
    jnxComposerTransmitterReceiver<long long> integer;
    jnxComposerTransmitterReceiver<double> real;
    ASSERT_TRUE(integer.connect(&variant));
    ASSERT_TRUE(real.connect(&variant));
    // The integer 3 is not converted to 3.0: a receiver of another type reads null, which callers
    // must be ready for.
    EXPECT_EQ(real.data(), nullptr);
    // Two receivers on the variant: each gets a copy, never the source.
    long long *value = integer.data();
    ASSERT_TRUE(value);
    EXPECT_NE(value, &n);
    EXPECT_EQ(*value, 3);
    // With pass-through on and the receiver set to ByReference, the same link that gave a copy
    // above now gives the address of n.
    variant.setPassThrough(true);
    integer.setDataTransmission(jnxComposerTransmitter::ByReference);
    EXPECT_EQ(integer.data(), &n);
}

namespace {
using Vector = jnxContainerVector<double>;
using IndexList = jnxContainerVector<QVector<long long>>;

Vector vector(std::initializer_list<double> values)
{
    Vector v;
    for (double x : values)
        v << x;
    return v;
}

// The id of the value form, which is what a vector emitter reports as its data type, although its
// variant() carries the pointer form.
int containerType()
{
    return jnxComposerPortType<jnxAbstractContainerWrapper>::valueTypeId();
}
}

// Type names are looked up as strings, so their spelling is part of the contract, down to the
// space before the star that the wrapper's pointer has and the QVector pointers lack.
TEST(jnxComposerPort, PortTypeNamesAreExactAndTheirOwn)
{
    const struct
    {
        int id;
        const char *name;
    } cases[] = {
        {jnxComposerPortType<QVector<double>>::valueTypeId(), "QVectorDouble"},
        {jnxComposerPortType<QVector<double>>::pointerTypeId(), "QVectorDouble*"},
        {jnxComposerPortType<QVector<long long>>::valueTypeId(), "QVectorInt"},
        {jnxComposerPortType<QVector<long long>>::pointerTypeId(), "QVectorInt*"},
        {jnxComposerPortType<jnxAbstractContainerWrapper>::valueTypeId(), "jnxAbstractContainerWrapper"},
        {jnxComposerPortType<jnxAbstractContainerWrapper>::pointerTypeId(), "jnxAbstractContainerWrapper *"},
        {jnxComposerPortType<double>::pointerTypeId(), "qreal*"},
        {jnxComposerPortType<double>::valueTypeId(), "double"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Both directions are needed: a name registered as a mere alias would resolve to an id
        // whose own name is a different one.
        EXPECT_STREQ(QMetaType::typeName(c.id), c.name);
        EXPECT_EQ(QMetaType::type(c.name), c.id);
    }
    // Never an alias of the names Qt gives these types itself.
    EXPECT_NE(jnxComposerPortType<QVector<double>>::valueTypeId(), qMetaTypeId<QVector<double>>());
    // A variant made with QVariant::fromValue() carries Qt's own id for the pointer, so it is not
    // interchangeable with one that carries the port id.
    EXPECT_NE(jnxComposerPortType<jnxAbstractContainerWrapper>::pointerTypeId(), qMetaTypeId<jnxAbstractContainerWrapper *>());
    // A value-form variant is built and copied through its own id.
    const QVector<long long> index{1, 2};
    // This constructor copies the value through the functions registered for the id, so it fails
    // to hold the vector if the value form is registered without them.
    const QVariant v(jnxComposerPortType<QVector<long long>>::valueTypeId(), &index);
    const QVariant copy = v;
    EXPECT_STREQ(copy.typeName(), "QVectorInt");
    EXPECT_EQ(*static_cast<const QVector<long long> *>(copy.constData()), index);
}

// The wrapper belongs to the emitter and is only retargeted by setData(), so a pointer to it stays
// good from one setData() to the next, until resetData().
TEST(jnxComposerPort, VectorEmitterKeepsOneWrapperBetweenResets)
{
    jnxComposerTransmitterEmitterVector<double> emitter;
    EXPECT_EQ(emitter.kind(), 4);
    EXPECT_EQ(emitter.kindLabel(), "EmitterContainer");
    EXPECT_EQ(emitter.dataType(), containerType());
    EXPECT_EQ(emitter.data(), nullptr);
    EXPECT_EQ(emitter.objectData(), nullptr);
    // Before any data the variant is typed but holds a null pointer; after resetData(), further
    // down, it is not valid at all. Code reading it has to cope with both.
    EXPECT_STREQ(emitter.variant().typeName(), "jnxAbstractContainerWrapper *");
    EXPECT_EQ(jnxComposerFromVariant<jnxAbstractContainerWrapper>(emitter.variant()), nullptr);
    EXPECT_EQ(emitter.dataIdentifier(), QString());

    Vector first = vector({1, 2}), second = vector({3});
    emitter.setData(&first);
    jnxAbstractContainerWrapper *wrapper = emitter.container();
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(emitter.objectData(), wrapper);
    EXPECT_EQ(jnxComposerFromVariant<jnxAbstractContainerWrapper>(emitter.variant()), wrapper);
    EXPECT_EQ(emitter.dataIdentifier(), first.identifier());
    emitter.setData(&second);
    // Same wrapper, other vector: whoever kept the wrapper pointer now reads second, whose count
    // is 1.
    EXPECT_EQ(emitter.container(), wrapper);
    EXPECT_EQ(wrapper->vector<double>(), &second);
    // Asking for the wrong element type gives null rather than a miscast pointer.
    EXPECT_EQ(wrapper->vector<QVector<long long>>(), nullptr);
    EXPECT_EQ(wrapper->count(), 1);

    emitter.resetData();
    EXPECT_FALSE(emitter.variant().isValid());
    EXPECT_EQ(emitter.container(), nullptr);
    EXPECT_EQ(emitter.data(), nullptr);
    // Setting data after a reset brings a wrapper back, so a reset emitter can be used again.
    emitter.setData(&first);
    EXPECT_NE(emitter.container(), nullptr);
    EXPECT_EQ(emitter.container()->vector<double>(), &first);
}

// Here the element type is compared at connect time, since both ends know theirs; a variant port
// in between puts that check off until the read.
TEST(jnxComposerPort, VectorReceiverLinksOnlyContainersOfItsElementType)
{
    jnxComposerTransmitterEmitterVector<double> reals;
    jnxComposerTransmitterEmitterVector<QVector<long long>> indexes;
    jnxComposerTransmitterEmitter<QVector<double>> plain;
    jnxComposerTransmitterReceiverVector<double> receiver, other;
    jnxComposerTransmitterReceiver<QVector<double>> plainReceiver;
    EXPECT_EQ(receiver.kind(), 5);
    EXPECT_EQ(receiver.kindLabel(), "ReceiverContainer");
    EXPECT_TRUE(receiver.isEmpty());
    EXPECT_FALSE(receiver.connect(&indexes));
    // A plain QVector<double> is not a container port's type even though the elements agree, and
    // the refusal holds the other way round too.
    EXPECT_FALSE(receiver.connect(&plain));
    EXPECT_FALSE(receiver.connect(&other));
    EXPECT_FALSE(plainReceiver.connect(&reals));
    // Mismatched ports handed to disconnect are checked, not cast.
    EXPECT_FALSE(receiver.disconnect(&other));
    EXPECT_FALSE(plainReceiver.disconnect(&reals));
    EXPECT_TRUE(receiver.isEmpty());
    EXPECT_TRUE(receiver.connect(&reals));
    EXPECT_FALSE(receiver.connect(&reals));
    // The refused second connect must not have left a duplicate entry behind, or the one
    // disconnect below would not empty the list.
    EXPECT_EQ(reals.receivers().size(), 1);
    EXPECT_TRUE(receiver.disconnect(&reals));
    EXPECT_TRUE(reals.receivers().isEmpty());
}

// The two receivers share one emitter, so their modes alone tell them apart: the ByReference one
// sees value itself, the default one a copy.
TEST(jnxComposerPort, VectorReceiverHandsOutTheSourceOrAnUnsharedCopy)
{
    Vector value = vector({1.0, 2.0, 3.0});
    jnxComposerTransmitterEmitterVector<double> emitter;
    emitter.setData(&value);
    jnxComposerTransmitterReceiverVector<double> byReference, shared;
    byReference.setDataTransmission(jnxComposerTransmitter::ByReference);
    // Reading before any link is allowed and gives null.
    EXPECT_EQ(byReference.data(), nullptr);
    EXPECT_EQ(byReference.container(), nullptr);
    ASSERT_TRUE(byReference.connect(&emitter));
    ASSERT_TRUE(shared.connect(&emitter));
    EXPECT_EQ(byReference.data(), &value);

    Vector *copy = shared.data();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, &value);
    EXPECT_EQ(*copy, value);
    EXPECT_EQ(shared.readOnlyData(), &value);
    // The producer writes through its raw storage: the copy must not follow
    // until it is refreshed, and a refresh keeps the copy's address.
    value.array()[0] = 10.0;
    EXPECT_EQ(copy->at(0), 1.0);
    // This call does the refresh: the copy held 1.0 in its first place until now and holds 10.0
    // afterwards, at the same address.
    EXPECT_EQ(shared.data(), copy);
    EXPECT_EQ(copy->at(0), 10.0);

    jnxAbstractContainerWrapper *wrapper = shared.container();
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(shared.container(), wrapper);
    // The receiver's wrapper is put around its copy, not around the source, so writing through it
    // leaves the producer's vector alone.
    EXPECT_EQ(wrapper->vector<double>(), copy);
    EXPECT_EQ(shared.objectData(), wrapper);
    EXPECT_EQ(jnxComposerFromVariant<jnxAbstractContainerWrapper>(shared.variant()), wrapper);
    // A reset drops the receiver's data but not its link, so the next container() call obtains the
    // value again: 10.0, 2.0, 3.0.
    shared.resetData();
    ASSERT_NE(shared.container(), nullptr);
    EXPECT_EQ(*shared.container()->vector<double>(), value);
}

TEST(jnxComposerPort, VectorReceiverUnwrapsAVariantPortsContainer)
{
    Vector reals = vector({4.0, 5.0});
    IndexList indexes;
    indexes << QVector<long long>{1, 2};
    jnxComposerTransmitterEmitterVector<double> realEmitter;
    jnxComposerTransmitterEmitterVector<QVector<long long>> indexEmitter;
    realEmitter.setData(&reals);
    indexEmitter.setData(&indexes);
    jnxComposerTransmitterVariant realPort, indexPort;
    ASSERT_TRUE(realPort.connect(&realEmitter));
    ASSERT_TRUE(indexPort.connect(&indexEmitter));
    jnxComposerTransmitterReceiverVector<double> fromReals, fromIndexes;
    fromReals.setDataTransmission(jnxComposerTransmitter::ByReference);
    ASSERT_TRUE(fromReals.connect(&realPort));
    // This link succeeds although the elements differ, because indexPort does not say what its
    // container holds.
    ASSERT_TRUE(fromIndexes.connect(&indexPort));
    EXPECT_EQ(fromReals.data(), &reals);
    // A container of index vectors is never read as reals.
    EXPECT_EQ(fromIndexes.data(), nullptr);
}

// The ports of a block have several receivers each, and the test never turns on pass-through for
// them; ByReference receivers must still reach the source through them.
TEST(jnxComposerPort, BlockPortsHandTheSourceItselfToByReferenceReceivers)
{
    Vector grid = vector({1.0, 2.0});
    jnxComposerTransmitterEmitterVector<double> emitter;
    emitter.setData(&grid);
    long long count = 5;
    jnxComposerTransmitterEmitter<long long> integer;
    integer.setData(&count);

    jnxComposerNodeComposite block;
    jnxComposerNodeComposite::Port port;
    port.id = 0;
    port.kind = "proxy";
    jnxComposerTransmitterVariant *gridPort = block.addInputPort(port);
    port.id = 1;
    jnxComposerTransmitterVariant *countPort = block.addInputPort(port);
    ASSERT_TRUE(gridPort->connect(&emitter));
    ASSERT_TRUE(countPort->connect(&integer));

    jnxComposerTransmitterReceiverVector<double> schemeA, schemeB, copying, second;
    jnxComposerTransmitterReceiver<long long> first, other, copyingCount;
    // The list names the base type because vector and plain receivers are different classes, from
    // which no common element type could be deduced.
    for (jnxComposerTransmitter *r : std::initializer_list<jnxComposerTransmitter *>{&schemeA, &schemeB, &first, &other})
        r->setDataTransmission(jnxComposerTransmitter::ByReference);
    for (auto *r : {&schemeA, &schemeB, &copying})
        ASSERT_TRUE(r->connect(gridPort));
    for (auto *r : {&first, &other, &copyingCount})
        ASSERT_TRUE(r->connect(countPort));
    // Read twice so that a copy made or kept by the first read would show up as another address in
    // the second.
    for (int read = 0; read < 2; ++read) {
        EXPECT_EQ(schemeA.data(), &grid);
        EXPECT_EQ(schemeB.data(), &grid);
        EXPECT_EQ(first.data(), &count);
        EXPECT_EQ(other.data(), &count);
    }
    // Receivers that copy when shared still get copies of their own.
    ASSERT_NE(copying.data(), nullptr);
    EXPECT_NE(copying.data(), &grid);
    EXPECT_EQ(*copying.data(), grid);
    ASSERT_NE(copyingCount.data(), nullptr);
    EXPECT_NE(copyingCount.data(), &count);
}

// Ports of T show no matrix; a receiver's matrix() still obtains its value
// as data() does (here: makes its copy of a shared source).
TEST(jnxComposerPort, NoPortOfTShowsAMatrix)
{
    QVector<double> value{1.0};
    jnxComposerTransmitterEmitter<QVector<double>> emitter;
    jnxComposerTransmitterReceiver<QVector<double>> first, second;
    emitter.setData(&value);
    ASSERT_TRUE(first.connect(&emitter));
    ASSERT_TRUE(second.connect(&emitter));
    EXPECT_EQ(emitter.matrix(), nullptr);
    EXPECT_EQ(first.matrix(), nullptr);
    QVector<double> *copy = first.data();
    // Were copy the source itself, the comparison at the end would hold without any refresh.
    ASSERT_NE(copy, &value);
    value[0] = 3.0;
    // Called for its effect, not its result: it must bring the copy from 1.0 to 3.0.
    first.matrix();
    EXPECT_EQ(*copy, value);

    jnxContainerVector<double> vector;
    jnxComposerTransmitterEmitterVector<double> vectorEmitter;
    jnxComposerTransmitterReceiverVector<double> vectorReceiver;
    vectorEmitter.setData(&vector);
    ASSERT_TRUE(vectorReceiver.connect(&vectorEmitter));
    EXPECT_EQ(vectorEmitter.matrix(), nullptr);
    EXPECT_EQ(vectorReceiver.matrix(), nullptr);
}

// Links seen from each end: an emitter has none on its left, a receiver none
// on its right; a variant port has both.
TEST(jnxComposerPort, LeftAndRightLinks)
{
    typedef jnxComposerTransmitter::Link Link;
    typedef jnxComposerTransmitter::LinkList Links;
    jnxComposerTransmitterEmitter<double> emitter;
    jnxComposerTransmitterReceiver<double> direct, throughPort;
    jnxComposerTransmitterVariant port;
    ASSERT_TRUE(direct.connect(&emitter));
    ASSERT_TRUE(port.connect(&emitter));
    ASSERT_TRUE(throughPort.connect(&port));

    EXPECT_EQ(emitter.leftLinks(), Links());
    // A link names the port nearer the source first, and the list follows the order of the connect
    // calls, so direct comes before port.
    EXPECT_EQ(emitter.rightLinks(), Links({Link(&emitter, &direct), Link(&emitter, &port)}));
    EXPECT_EQ(direct.leftLinks(), Links({Link(&emitter, &direct)}));
    EXPECT_EQ(direct.rightLinks(), Links());
    EXPECT_EQ(port.leftLinks(), Links({Link(&emitter, &port)}));
    EXPECT_EQ(port.rightLinks(), Links({Link(&port, &throughPort)}));
    EXPECT_EQ(throughPort.leftLinks(), Links({Link(&port, &throughPort)}));

    ASSERT_TRUE(direct.disconnect(&emitter));
    EXPECT_EQ(direct.leftLinks(), Links());
    // Disconnecting takes the link out at both ends and leaves the emitter's other link in place.
    EXPECT_EQ(emitter.rightLinks(), Links({Link(&emitter, &port)}));
}

// Every change made through the wrapper lands in reals, so the checks alternate between the two
// and each step builds on the one before.
TEST(jnxComposerContainerWrapper, BehavesAsTheVectorItWraps)
{
    Vector reals = vector({1.0, 2.0});
    jnxContainerVectorWrapper<double> wrapper(&reals), empty;
    // The text of typeid().name() depends on the compiler, so the expected identifier is built
    // from it instead of being written out.
    const QString name = QString::fromLatin1(typeid(double).name());
    EXPECT_EQ(wrapper.identifier(), "jnxContainerVectorWrapper<" + name + ">");
    EXPECT_EQ(empty.identifier(), wrapper.identifier());
    EXPECT_EQ(empty.description(), "jnxContainerVectorWrapper<" + name + "> is void! It might not be what you expect.");
    EXPECT_EQ(wrapper.description(), reals.description());
    EXPECT_EQ(wrapper.type(), 1);
    EXPECT_EQ(wrapper.containerObject(), &wrapper);

    // The integer variant is converted to the element type and stored as 3.0.
    wrapper.append(QVariant(3));
    EXPECT_EQ(reals.last(), 3.0);
    wrapper.prepend(QVariant(0.5));
    wrapper.insert(QVariant(7.0), 1);
    wrapper.replace(QVariant(8.0), 0);
    // Value comes first and position second in insert and replace. From 1, 2, 3 the prepend gives
    // 0.5, 1, 2, 3, the insert 0.5, 7, 1, 2, 3, and the replace puts 8 in place of 0.5.
    EXPECT_EQ(reals, vector({8.0, 7.0, 1.0, 2.0, 3.0}));
    EXPECT_TRUE(wrapper.contains(QVariant(7.0)));
    EXPECT_EQ(wrapper.indexOf(QVariant(1.0)), 2);
    EXPECT_EQ(wrapper.at(4), QVariant(3.0));
    // Removal goes by value, not by position, and leaves 8, 1, 2, 3.
    wrapper.remove(QVariant(7.0));
    EXPECT_EQ(wrapper.count(), 4);
    // Positions outside the vector change nothing.
    wrapper.insert(QVariant(1.0), 9);
    wrapper.replace(QVariant(1.0), -1);
    wrapper.resize(-3);
    // With four elements left, position 4 is one past the end and yields an invalid variant
    // instead of a default 0.0.
    EXPECT_FALSE(wrapper.at(4).isValid());
    EXPECT_EQ(wrapper.count(), 4);
    wrapper.resize(2);
    EXPECT_EQ(reals, vector({8.0, 1.0}));

    // A wrapper without a vector is empty and changes nothing.
    empty.append(QVariant(1.0));
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(empty.count(), 0);
    EXPECT_FALSE(empty.at(0).isValid());

    // A clone wraps the same vector: appending through it takes the original wrapper's count from
    // 2 to 3. An emptyCopy() starts with no elements. The caller has to delete either one.
    std::unique_ptr<jnxContainerVectorWrapper<double>> clone(wrapper.clone());
    clone->append(QVariant(9.0));
    EXPECT_EQ(wrapper.count(), 3);
    std::unique_ptr<jnxAbstractContainerWrapper> fresh(wrapper.emptyCopy());
    EXPECT_EQ(fresh->count(), 0);
    EXPECT_EQ(fresh->type(), 1);
    fresh->releaseContainer();
}

// Equality compares contents, so wrappers around two separate vectors can be equal, while wrappers
// of different element types are unequal without any conversion.
TEST(jnxComposerContainerWrapper, EqualityAndIndexVectors)
{
    Vector a = vector({1, 2}), b = vector({1, 2}), c = vector({1, 3});
    jnxContainerVectorWrapper<double> wa(&a), wb(&b), wc(&c);
    IndexList indexes;
    indexes << QVector<long long>{1, 2} << QVector<long long>{3};
    jnxContainerVectorWrapper<QVector<long long>> wi(&indexes);
    EXPECT_TRUE(wa.isEqual(wa));
    EXPECT_TRUE(wa.isEqual(wb));
    EXPECT_FALSE(wa.isEqual(wc));
    EXPECT_FALSE(wa.isEqual(wi));
    EXPECT_EQ(wi.identifier(), "jnxContainerVectorWrapper<" + QString::fromLatin1(typeid(QVector<long long>).name()) + ">");

    const QVariant second = wi.at(1);
    // An element that is itself a vector leaves in a variant with the port type name, and append()
    // takes that same form back.
    EXPECT_STREQ(second.typeName(), "QVectorInt");
    EXPECT_EQ(*static_cast<const QVector<long long> *>(second.constData()), QVector<long long>{3});
    wi.append(second);
    // An integer cannot become an index vector, yet an element is still added, an empty one, which
    // brings the count to 4.
    wi.append(QVariant(5));
    EXPECT_EQ(indexes.count(), 4);
    EXPECT_EQ(indexes.at(2), QVector<long long>{3});
    EXPECT_TRUE(indexes.at(3).isEmpty());
}

namespace {
// Counts the element reads that a copy makes through the variant interface.
class CountingWrapper : public jnxContainerVectorWrapper<double>
{
public:
    using jnxContainerVectorWrapper<double>::jnxContainerVectorWrapper;
    // Counts the call, then answers as the base class does, so the copy under test sees ordinary
    // values.
    QVariant at(long long index) const override
    {
        ++reads;
        return jnxContainerVectorWrapper<double>::at(index);
    }
    // Mutable because at() is const.
    mutable int reads = 0;
};
}

// Copies twice into the same variant: the first call finds it invalid and has to create the copy,
// the second finds that copy and must reuse it.
TEST(jnxComposerContainerWrapper, LoopCopiesAssignTheWholeVectorTyped)
{
    Vector source = vector({1.0, 2.0, 3.0});
    CountingWrapper wrapper(&source);
    QVariant owned;
    ASSERT_TRUE(jnxComposerValueCopier::copy(jnxComposerToVariant<jnxAbstractContainerWrapper>(&wrapper), owned));
    auto *copy = jnxComposerFromVariant<jnxAbstractContainerWrapper>(owned);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->vector<double>(), nullptr);
    EXPECT_NE(copy->vector<double>(), &source);
    EXPECT_EQ(*copy->vector<double>(), source);
    source[1] = 20.0;
    ASSERT_TRUE(jnxComposerValueCopier::copy(jnxComposerToVariant<jnxAbstractContainerWrapper>(&wrapper), owned));
    // The address is unchanged while the second element went from 2.0 to 20.0, so pointers taken
    // after the first copy stay usable.
    EXPECT_EQ(jnxComposerFromVariant<jnxAbstractContainerWrapper>(owned), copy);
    EXPECT_EQ(copy->vector<double>()->at(1), 20.0);
    // No element of the source was read through at() in either copy; going element by element
    // would have counted three reads each time.
    EXPECT_EQ(wrapper.reads, 0);
    // QVariant does not delete what a stored pointer refers to, so the copy goes back to the
    // copier, after the last use of it.
    jnxComposerValueCopier::release(owned);
}
