// Container ports of the program's vectors: the vector wrapper, the vector
// emitters and receivers of double and index vectors, and links with the
// framework's array nodes by reference.
#include "velorinComposerPortTypes.h"

#include <jnxComposerNodeArrayScalar.h>

#include <gtest/gtest.h>

#include <typeinfo>

// Follows vectors of doubles and of index lists from wrapper to emitter to receiver, and checks at
// both ends whether the same object arrives or a copy. The tests own the vectors. An emitter is
// given a pointer with setData(), connect() links the ports, setDataTransmission() chooses between
// source and copy, and data() or container() on the receiver does the reading. Many checks compare
// addresses rather than contents, because a stable address is what later readers rely on. The
// transmission tests share a fixture with one link already made; the others build their own ports.
typedef QVector<long long> Index;

namespace {
// The text of typeid().name() depends on the compiler, so the expected identifiers are built from
// it at run time instead of being written out.
template <typename T>
QString typeName()
{
    return QString::fromLatin1(typeid(T).name());
}
} // namespace

TEST(velorinComposerVectorWrapper, IdentifierAndDescriptionTexts)
{
    // A wrapper without a vector still knows its element type, so the identifier is complete while
    // the description falls back to a warning text.
    jnxContainerVectorWrapper<double> empty;
    const QString expected = "jnxContainerVectorWrapper<" + typeName<double>() + ">";
    EXPECT_EQ(empty.identifier(), expected);
    EXPECT_EQ(empty.description(), "jnxContainerVectorWrapper<" + typeName<double>()
                                       + "> is void! It might not be what you expect.");
    jnxContainerVector<double> vector(3, 1.5);
    jnxContainerVectorWrapper<double> wrapper(&vector);
    EXPECT_EQ(wrapper.identifier(), expected);
    // With a vector behind it, the wrapper passes on the vector's own description.
    EXPECT_EQ(wrapper.description(), vector.description());
    EXPECT_EQ(jnxContainerVectorWrapper<Index>().identifier(), "jnxContainerVectorWrapper<" + typeName<Index>() + ">");
}

TEST(velorinComposerVectorWrapper, EqualityComparesElements)
{
    jnxContainerVector<double> a, b, longer, different;
    for (double x : {1.0, 2.0, 3.0}) {
        a.append(x);
        b.append(x);
        longer.append(x);
        // Gives 1.0, 2.5, 3.0: the count matches a, so this case can fail on an element value
        // alone.
        different.append(x == 2.0 ? 2.5 : x);
    }
    // The first three elements equal those of a, so a comparison that stopped at the shorter
    // length would wrongly accept this one.
    longer.append(4.0);
    jnxContainerVector<Index> indexes;
    jnxContainerVectorWrapper<double> wa(&a), wb(&b), wl(&longer), wd(&different);
    jnxContainerVectorWrapper<Index> wi(&indexes);

    struct Case
    {
        const char *what;
        // Held as a reference to the common base class, so that one table can mix wrappers of
        // different element types.
        const jnxAbstractObject &other;
        bool equal;
    };
    const Case cases[] = {
        {"itself", wa, true},
        {"another vector with equal elements", wb, true},
        {"one more element", wl, false},
        {"one element different", wd, false},
        {"a wrapper of index vectors", wi, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(wa.isEqual(c.other), c.equal);
    }
}

TEST(velorinComposerVectorWrapper, CloneSharesTheVectorEmptyCopyOwnsANewOne)
{
    jnxContainerVector<double> vector(2, 0.0);
    jnxContainerVectorWrapper<double> wrapper(&vector);
    jnxContainerVectorWrapper<double> *clone = wrapper.clone();
    // The variant holds an int; the vector, going from two elements to three, must receive it
    // converted to 3.0.
    clone->append(QVariant(3));
    EXPECT_EQ(wrapper.count(), 3);
    EXPECT_EQ(vector.at(2), 3.0);
    EXPECT_TRUE(wrapper.isEqual(*clone));
    // The clone goes first, so that the next check reads the vector after one of its wrappers has
    // been destroyed.
    delete clone;
    EXPECT_EQ(vector.count(), 3); // the vector outlives its wrappers

    jnxAbstractContainerWrapper *empty = wrapper.emptyCopy();
    EXPECT_EQ(empty->count(), 0);
    EXPECT_EQ(empty->type(), 1);
    ASSERT_TRUE(empty->vector<double>());
    EXPECT_NE(empty->vector<double>(), &vector);
    // Asking for the wrong element type gives null rather than a reinterpreted pointer, so callers
    // can use vector<T>() as a type test.
    EXPECT_EQ(empty->vector<Index>(), nullptr);
    // Deleting a wrapper leaves its vector alone, as the clone showed, so the new vector has to be
    // released through the wrapper before the wrapper itself goes.
    empty->releaseContainer();
    delete empty;
}

TEST(velorinComposerVectorWrapper, ElementsThroughVariants)
{
    jnxContainerVector<Index> indexes;
    indexes.append(Index{1, 2});
    indexes.append(Index{3, 4});
    jnxContainerVectorWrapper<Index> wrapper(&indexes);
    const QVariant second = wrapper.at(1);
    // The variant carries the port's own type name and not Qt's automatic one, which is why the
    // value is read through constData() and a cast.
    EXPECT_STREQ(second.typeName(), "QVectorInt");
    EXPECT_EQ(*static_cast<const Index *>(second.constData()), (Index{3, 4}));
    wrapper.append(second);
    wrapper.append(QVariant(5)); // not an index vector: an empty one
    EXPECT_EQ(indexes.count(), 4);
    EXPECT_EQ(indexes.at(2), (Index{3, 4}));
    EXPECT_TRUE(indexes.at(3).isEmpty());
    // The same value sits at positions 1 and 2. Starting the search at 2 must skip the first
    // match, so a result of 1 would mean the start was ignored.
    EXPECT_EQ(wrapper.indexOf(second, 2), 2);
}

TEST(velorinComposerVectorEmitter, OneWrapperPerPortRepointedByEachRun)
{
    jnxComposerTransmitterEmitterVector<double> emitter;
    EXPECT_EQ(emitter.kind(), 4);
    EXPECT_EQ(emitter.kindLabel(), "EmitterContainer");
    EXPECT_EQ(emitter.dataType(), jnxComposerPortType<jnxAbstractContainerWrapper>::valueTypeId());
    // The type is announced before there is any data: the variant is already a typed pointer, and
    // that pointer is null.
    EXPECT_STREQ(emitter.variant().typeName(), "jnxAbstractContainerWrapper *");
    EXPECT_EQ(jnxComposerFromVariant<jnxAbstractContainerWrapper>(emitter.variant()), nullptr);
    EXPECT_EQ(emitter.objectData(), nullptr);
    EXPECT_TRUE(emitter.dataIdentifier().isEmpty());

    jnxContainerVector<double> first(2, 1.0), second(3, 2.0);
    emitter.setData(&first);
    jnxAbstractContainerWrapper *wrapper = emitter.container();
    ASSERT_TRUE(wrapper);
    EXPECT_EQ(emitter.objectData(), wrapper);
    EXPECT_EQ(jnxComposerFromVariant<jnxAbstractContainerWrapper>(emitter.variant()), wrapper);
    // The identifier comes from the wrapped vector, not from the wrapper that objectData()
    // returns.
    EXPECT_EQ(emitter.dataIdentifier(), first.identifier());
    // A second setData() changes the vector inside the existing wrapper, so a reader that kept the
    // wrapper's address sees the new run's data.
    emitter.setData(&second);
    EXPECT_EQ(emitter.container(), wrapper);
    EXPECT_EQ(wrapper->vector<double>(), &second);
    EXPECT_EQ(emitter.data(), &second);

    // Resetting goes further back than the fresh state: the variant is now invalid, where a new
    // emitter gave a typed null.
    emitter.resetData();
    EXPECT_EQ(emitter.container(), nullptr);
    EXPECT_FALSE(emitter.variant().isValid());
    emitter.setData(&first);
    ASSERT_TRUE(emitter.container());
    // The wrapper's address is not compared with the earlier one, since a reset may lead to a new
    // wrapper; what counts is the vector it points to.
    EXPECT_EQ(emitter.container()->vector<double>(), &first);
}

TEST(velorinComposerVectorReceiver, ConnectRefusesOtherElementTypesAndKinds)
{
    jnxComposerTransmitterEmitterVector<double> reals;
    jnxComposerTransmitterEmitterVector<Index> indexes;
    jnxComposerTransmitterEmitter<QVector<double>> plainVector;
    jnxComposerTransmitterEmitter<Index> plainIndex;
    jnxComposerTransmitterReceiverVector<double> otherReceiver;
    jnxComposerTransmitterVariant untyped;

    struct Case
    {
        const char *what;
        jnxComposerTransmitter *source;
        bool accepted;
    };
    jnxComposerTransmitterReceiverVector<double> receiver;
    EXPECT_EQ(receiver.kind(), 5);
    EXPECT_EQ(receiver.kindLabel(), "ReceiverContainer");
    // The rows run in order against one receiver, so their order matters: the second is refused
    // because the first has already made that link. A variant port is accepted although it
    // declares no element type, which moves the type check to the moment of reading.
    const Case cases[] = {
        {"container emitter of doubles", &reals, true},
        {"the same emitter twice", &reals, false},
        {"container emitter of index vectors", &indexes, false},
        {"plain emitter of a vector of doubles", &plainVector, false},
        {"plain emitter of an index vector", &plainIndex, false},
        {"another container receiver", &otherReceiver, false},
        {"variant port", &untyped, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(receiver.connect(c.source), c.accepted);
    }
    // A refused connection must leave no trace on the source, or the emitter would count a
    // receiver that never reads.
    EXPECT_TRUE(indexes.receivers().isEmpty());
    // Plain receivers never take container emitters.
    jnxComposerTransmitterReceiver<QVector<double>> plain;
    EXPECT_FALSE(plain.connect(&reals));
}

TEST(velorinComposerVectorReceiver, VariantPortOfAnotherElementTypeGivesNothing)
{
    jnxContainerVector<Index> indexes;
    indexes.append(Index{0});
    jnxComposerTransmitterEmitterVector<Index> emitter;
    emitter.setData(&indexes);
    jnxComposerTransmitterVariant block;
    ASSERT_TRUE(block.connect(&emitter));
    // Two receivers will hang on this port, which would otherwise count as sharing; pass-through
    // makes it hand on the source instead of a copy.
    block.setPassThrough(true);
    jnxComposerTransmitterReceiverVector<double> reals;
    jnxComposerTransmitterReceiverVector<Index> lists;
    // The link succeeds although the elements upstream are index vectors. The mismatch shows up
    // later, as null from data() and container().
    ASSERT_TRUE(reals.connect(&block));
    ASSERT_TRUE(lists.connect(&block));
    // Needed for the address check at the end, which holds only if neither port on the way makes a
    // copy.
    lists.setDataTransmission(jnxComposerTransmitter::ByReference);
    EXPECT_EQ(reals.data(), nullptr);
    EXPECT_EQ(reals.container(), nullptr);
    EXPECT_EQ(lists.data(), &indexes);
}

// A vector emitter feeding the container receiver under test.
class velorinComposerVectorTransmission : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so the tests can take the link for
    // granted.
    void SetUp() override
    {
        emitter.setData(&vector);
        ASSERT_TRUE(receiver.connect(&emitter));
    }

    // Declared before the ports and therefore destroyed after them, so they never point to a
    // vector that is already gone.
    jnxContainerVector<double> vector{4, 1.0};
    jnxComposerTransmitterEmitterVector<double> emitter;
    // sibling starts unlinked; connecting it to the emitter is what makes the source shared.
    jnxComposerTransmitterReceiverVector<double> receiver, sibling;
};

TEST_F(velorinComposerVectorTransmission, EachModeReturnsSourceOrStableCopy)
{
    struct Case
    {
        int mode;
        bool shared;
        bool copied;
    };
    // CopyIfShared copies just when a second receiver is linked, CopyAlways even for a single one,
    // and ByReference not even when shared.
    const Case cases[] = {
        {jnxComposerTransmitter::CopyIfShared, false, false}, {jnxComposerTransmitter::CopyIfShared, true, true},
        {jnxComposerTransmitter::CopyAlways, false, true},    {jnxComposerTransmitter::ByReference, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " shared " << c.shared);
        // Starts each row afresh, so that a copy made under the previous mode is not mistaken for
        // this one's.
        receiver.resetData();
        if (c.shared)
            sibling.connect(&emitter);
        else
            sibling.disconnect(&emitter);
        receiver.setDataTransmission(jnxComposerTransmitter::DataTransmission(c.mode));
        // The previous row left 7.0 here; without this the stale-value check below would prove
        // nothing.
        vector[0] = 1.0;
        jnxContainerVector<double> *first = receiver.data();
        ASSERT_TRUE(first);
        EXPECT_EQ(first == &vector, !c.copied);
        // The producer writes through its raw storage, then runs again.
        long long n = 0;
        // Writing through the raw array tells no port about the change, so a copy handed out
        // before must still show 1.0.
        vector.toArray(n)[0] = 7.0;
        if (c.copied) {
            EXPECT_EQ(first->at(0), 1.0);
        }
        emitter.setData(&vector);
        jnxContainerVector<double> *second = receiver.data();
        // The copy is refreshed in place: its address stays while its first element goes from 1.0
        // to 7.0, so a consumer may keep the pointer between runs.
        EXPECT_EQ(second, first);
        EXPECT_EQ(second->at(0), 7.0);
        EXPECT_EQ(second->count(), 4);
    }
}

TEST_F(velorinComposerVectorTransmission, ContainerIsOneWrapperOfTheValueHandedOut)
{
    jnxComposerTransmitterReceiverVector<double> unlinked;
    EXPECT_EQ(unlinked.container(), nullptr);
    receiver.setDataTransmission(jnxComposerTransmitter::ByReference);
    jnxAbstractContainerWrapper *wrapper = receiver.container();
    ASSERT_TRUE(wrapper);
    EXPECT_EQ(receiver.container(), wrapper);
    EXPECT_EQ(wrapper->vector<double>(), &vector);
    EXPECT_EQ(receiver.objectData(), wrapper);
    EXPECT_EQ(jnxComposerFromVariant<jnxAbstractContainerWrapper>(receiver.variant()), wrapper);
    // After a reset the wrapper is built again on demand from the link, which the reset leaves in
    // place.
    receiver.resetData();
    EXPECT_EQ(receiver.container()->vector<double>(), &vector);
}

TEST(velorinComposerVectorPorts, FrameworkArrayNodeAndProgramPortsByReference)
{
    // A program node's right-hand side feeds "array_scalar", which fills it in
    // place and hands it on to another program node: one vector throughout.
    long long size = 6;
    double value = 2.5;
    jnxComposerTransmitterEmitter<long long> sizeSource;
    jnxComposerTransmitterEmitter<double> valueSource;
    sizeSource.setData(&size);
    valueSource.setData(&value);

    // Starts empty; the node must grow this very vector to the six elements asked for.
    jnxContainerVector<double> rhs;
    jnxComposerTransmitterEmitterVector<double> rhsOut;
    rhsOut.setData(&rhs);
    jnxComposerTransmitterReceiverVector<double> consumer;
    consumer.setDataTransmission(jnxComposerTransmitter::ByReference);

    jnxComposerNodeArrayScalar array;
    // The inputs are reached by position: 0 is the vector to fill, 1 the size and 2 the value.
    ASSERT_TRUE(array.receivers().at(0)->connect(&rhsOut));
    ASSERT_TRUE(array.receivers().at(1)->connect(&sizeSource));
    ASSERT_TRUE(array.receivers().at(2)->connect(&valueSource));
    ASSERT_TRUE(consumer.connect(array.emitters().at(0)));
    array.run();
    EXPECT_EQ(consumer.data(), &rhs);
    EXPECT_EQ(rhs.count(), 6);
    EXPECT_EQ(rhs.at(5), 2.5);

    // Without an input the node emits its own array, still by reference.
    jnxComposerNodeArrayScalar own;
    ASSERT_TRUE(own.receivers().at(1)->connect(&sizeSource));
    jnxComposerTransmitterReceiverVector<double> reader;
    ASSERT_TRUE(reader.connect(own.emitters().at(0)));
    reader.setDataTransmission(jnxComposerTransmitter::ByReference);
    own.run();
    jnxContainerVector<double> *array0 = reader.data();
    ASSERT_TRUE(array0);
    // sizeSource holds a pointer to size, so the new value reaches the node without another
    // setData().
    size = 3;
    own.run();
    // The node's own array shrinks from 6 to 3 elements in the same object, so readers by
    // reference stay valid across runs.
    EXPECT_EQ(reader.data(), array0);
    EXPECT_EQ(array0->count(), 3);
}
