// Typed emitters and receivers of the program's value types: port kinds,
// links, active sources and the three data transmission modes.
#include "velorinComposerPortTypes.h"

#include <gtest/gtest.h>

#include <QTextStream>

TEST(velorinComposerEmitter, FreshEmitterPublishesATypedNull)
{
    // Before any setData() the variant is already valid and holds a null Spot*, so a port without
    // data still tells its type.
    jnxComposerTransmitterEmitter<Spot> emitter;
    EXPECT_EQ(emitter.data(), nullptr);
    EXPECT_EQ(emitter.kind(), 0);
    EXPECT_EQ(emitter.kindLabel(), "Emitter");
    EXPECT_EQ(emitter.dataType(), jnxComposerPortType<Spot>::valueTypeId());
    ASSERT_TRUE(emitter.variant().isValid());
    EXPECT_STREQ(emitter.variant().typeName(), "Spot*");
    EXPECT_EQ(jnxComposerFromVariant<Spot>(emitter.variant()), nullptr);
    EXPECT_EQ(emitter.container(), nullptr);

    Spot spot;
    emitter.setData(&spot);
    EXPECT_EQ(jnxComposerFromVariant<Spot>(emitter.variant()), &spot);
    // Reset does not go back to the fresh state: the variant, valid at the start, is now invalid,
    // while data() is null in both cases.
    emitter.resetData();
    EXPECT_FALSE(emitter.variant().isValid());
    EXPECT_EQ(emitter.data(), nullptr);
}

namespace {
// An emitter with its kind, label and receivers of its own kind.
struct EmitterCase
{
    const char *what;
    jnxComposerTransmitter *emitter;
    // Linked one after the other, so the same emitter is seen with no, one and two receivers.
    jnxComposerTransmitter *receivers[2];
    int kind;
    const char *label;
};
} // namespace

TEST(velorinComposerEmitter, KindsLabelsAndMustCopyForZeroOneTwoReceivers)
{
    jnxComposerTransmitterEmitter<Tax> tax;
    // Each receiver repeats the value type of its emitter, because connect() refuses an emitter of
    // another type. The table below only points to these locals.
    jnxComposerTransmitterReceiver<Tax> taxReceivers[2];
    jnxComposerTransmitterEmitter<velorinData> data;
    jnxComposerTransmitterReceiver<velorinData> dataReceivers[2];
    jnxComposerTransmitterEmitterVector<double> reals;
    jnxComposerTransmitterReceiverVector<double> realReceivers[2];
    jnxComposerTransmitterEmitterVector<QVector<long long>> indexes;
    jnxComposerTransmitterReceiverVector<QVector<long long>> indexReceivers[2];
    const EmitterCase cases[] = {
        {"plain", &tax, {&taxReceivers[0], &taxReceivers[1]}, 0, "Emitter"},
        {"object-valued", &data, {&dataReceivers[0], &dataReceivers[1]}, 0, "Emitter"},
        {"vector of doubles", &reals, {&realReceivers[0], &realReceivers[1]}, 4, "EmitterContainer"},
        {"vector of index vectors", &indexes, {&indexReceivers[0], &indexReceivers[1]}, 4, "EmitterContainer"},
    };
    for (const EmitterCase &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.emitter->kind(), c.kind);
        EXPECT_EQ(c.emitter->kindLabel(), c.label);
        EXPECT_FALSE(c.emitter->mustCopy());
        ASSERT_TRUE(c.receivers[0]->connect(c.emitter));
        EXPECT_FALSE(c.emitter->mustCopy());
        ASSERT_TRUE(c.receivers[1]->connect(c.emitter));
        // The second link makes the object shared, and the flag turns true. The receiver reports
        // the same as its source, and removing either link clears the flag again: 0, 1, 2, 1
        // receivers give false, false, true, false.
        EXPECT_TRUE(c.emitter->mustCopy());
        EXPECT_TRUE(c.receivers[1]->mustCopy());
        EXPECT_TRUE(c.receivers[0]->disconnect(c.emitter));
        EXPECT_FALSE(c.emitter->mustCopy());
    }
}

TEST(velorinComposerEmitter, IdentifiersAndDescriptions)
{
    jnxComposerTransmitterEmitter<Spot> spotEmitter;
    // A plain value type is named from the type alone, so the name is there before any data and
    // does not change with it.
    EXPECT_EQ(spotEmitter.dataIdentifier(), "Spot");
    Spot spot, other;
    spotEmitter.setData(&spot);
    EXPECT_EQ(spotEmitter.dataIdentifier(), "Spot");
    QString address;
    // For a plain type the description is the address as QTextStream writes a pointer. Setting the
    // same object again must therefore give the same text, and another object a different one.
    QTextStream(&address) << static_cast<const void *>(&spot);
    EXPECT_EQ(spotEmitter.dataDescription(), address);
    EXPECT_TRUE(address.startsWith("0x"));
    spotEmitter.setData(&spot);
    EXPECT_EQ(spotEmitter.dataDescription(), address);
    spotEmitter.setData(&other);
    EXPECT_NE(spotEmitter.dataDescription(), address);

    jnxComposerTransmitterEmitter<double> realEmitter;
    EXPECT_EQ(realEmitter.dataIdentifier(), QString::fromLatin1(QMetaType::typeName(QMetaType::Double)));

    // Object-valued ports ask the object itself, and never dereference an empty port.
    jnxComposerTransmitterEmitter<velorinStructuredGrid> gridEmitter;
    // Unlike the Spot port above, which names its type without data, this port has only empty
    // texts until an object is set.
    EXPECT_TRUE(gridEmitter.dataIdentifier().isEmpty());
    EXPECT_TRUE(gridEmitter.dataDescription().isEmpty());
    EXPECT_EQ(gridEmitter.objectData(), nullptr);
    velorinStructuredGrid grid;
    gridEmitter.setData(&grid);
    EXPECT_EQ(gridEmitter.dataIdentifier(), "velorinStructuredGrid");
    EXPECT_EQ(gridEmitter.dataDescription(), grid.description());
    EXPECT_EQ(gridEmitter.objectData(), &grid);
}

TEST(velorinComposerEmitter, ConstAndMutablePointersPublishTheSame)
{
    velorinData data;
    jnxComposerTransmitterEmitter<velorinData> a, b;
    a.setData(&data);
    // The cast passes a pointer to const. Constness must not show in what the port publishes:
    // address, variant and object view all match those of the mutable pointer.
    b.setData(static_cast<const velorinData *>(&data));
    EXPECT_EQ(a.data(), b.data());
    EXPECT_EQ(jnxComposerFromVariant<velorinData>(a.variant()), jnxComposerFromVariant<velorinData>(b.variant()));
    EXPECT_EQ(a.objectData(), b.objectData());
}

namespace {
// Shows the stored port variant, which variant() overwrites.
template <typename T>
struct ProbeReceiver : jnxComposerTransmitterReceiver<T>
{
    using jnxComposerTransmitter::storedVariant;
};
} // namespace

TEST(velorinComposerReceiver, FreshReceiverHasNothing)
{
    ProbeReceiver<PowerPlant> receiver;
    EXPECT_TRUE(receiver.isEmpty());
    EXPECT_EQ(receiver.data(), nullptr);
    EXPECT_EQ(receiver.readOnlyData(), nullptr);
    EXPECT_TRUE(receiver.allData().isEmpty());
    EXPECT_EQ(receiver.kind(), 1);
    EXPECT_EQ(receiver.kindLabel(), "Receiver");
    EXPECT_FALSE(receiver.mustCopy());
    EXPECT_EQ(receiver.dataType(), jnxComposerPortType<PowerPlant>::valueTypeId());
    // This check has to come before variant() is called below, since that call fills the stored
    // variant with a typed null.
    EXPECT_FALSE(receiver.storedVariant().isValid());
    const QVariant &v = receiver.variant();
    ASSERT_TRUE(v.isValid());
    EXPECT_STREQ(v.typeName(), "PowerPlant*");
    EXPECT_EQ(jnxComposerFromVariant<PowerPlant>(v), nullptr);
}

TEST(velorinComposerReceiver, ConnectRules)
{
    jnxComposerTransmitterEmitter<Wealth> wealth;
    jnxComposerTransmitterEmitter<Emission> emission;
    jnxComposerTransmitterEmitter<velorinData> data;
    jnxComposerTransmitterReceiver<Wealth> otherReceiver;
    jnxComposerTransmitterVariant untyped, typedFor, typedAgainst;
    // The list may hold several types; one match is enough for a Wealth receiver to accept the
    // port.
    typedFor.setDataTypes({jnxComposerPortType<Tax>::valueTypeId(), jnxComposerPortType<Wealth>::valueTypeId()});
    typedAgainst.setDataTypes({jnxComposerPortType<Emission>::valueTypeId()});

    struct Case
    {
        const char *what;
        jnxComposerTransmitter *source;
        bool accepted;
    };
    jnxComposerTransmitterReceiver<Wealth> receiver;
    // The rows depend on their order. The receiver keeps the links made by earlier rows, so
    // "twice" rows are refused because the row before them was accepted.
    const Case cases[] = {
        {"emitter of the same type", &wealth, true},
        {"the same emitter twice", &wealth, false},
        {"emitter of another type", &emission, false},
        {"emitter of a framework object", &data, false},
        {"another receiver", &otherReceiver, false},
        {"variant port without types", &untyped, true},
        {"the same variant port twice", &untyped, false},
        {"variant port listing the type", &typedFor, true},
        {"variant port not listing it", &typedAgainst, false},
        {"nothing", nullptr, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(receiver.connect(c.source), c.accepted);
        if (c.source) {
            // A refusal has two outcomes. A port refused as a duplicate stays in the source's list
            // from its first link, while one refused for its type or kind must never have been
            // entered. Row two, for example, is not accepted, yet wealth still lists the receiver.
            EXPECT_EQ(c.source->receivers().contains(&receiver), c.accepted || c.source == &wealth || c.source == &untyped);
        }
    }
    // The refused second link must not have left a duplicate entry either.
    EXPECT_EQ(wealth.receivers().count(), 1);
}

TEST(velorinComposerReceiver, LastLinkedSourceIsActive)
{
    Control a, b, c;
    jnxComposerTransmitterEmitter<Control> ea, eb, ec;
    ea.setData(&a);
    eb.setData(&b);
    ec.setData(&c);
    jnxComposerTransmitterReceiver<Control> receiver;
    // By reference, data() returns the source's own pointer, so comparing addresses tells which
    // source is active.
    receiver.setDataTransmission(jnxComposerTransmitter::ByReference);

    ASSERT_TRUE(receiver.connect(&ea));
    ASSERT_TRUE(receiver.connect(&eb));
    EXPECT_EQ(receiver.data(), &b);
    receiver.activateEmitter(&ea);
    EXPECT_EQ(receiver.data(), &a);
    receiver.activateEmitter(&ec); // not linked: no active source
    // isEmpty() is about links, not data: two sources are still linked although none is active.
    EXPECT_FALSE(receiver.isEmpty());
    EXPECT_EQ(receiver.data(), nullptr);

    ASSERT_TRUE(receiver.connect(&ec));
    EXPECT_EQ(receiver.data(), &c);
    // Unlinking another source keeps the active one.
    EXPECT_TRUE(receiver.disconnect(&ea));
    EXPECT_EQ(receiver.data(), &c);
    // Linking ea again puts it behind the others, so the order is now eb, ec, ea, and ea becomes
    // active. The next line therefore has to choose ec by hand.
    ASSERT_TRUE(receiver.connect(&ea));
    receiver.activateEmitter(&ec);
    // Unlinking the active one hands over to the last source flagged active.
    eb.setActive(true);
    // Once ec is gone the links are eb, ea. As ea is the later one, it would be picked if its flag
    // were still set; clearing it makes the choice fall on eb.
    ea.setActive(false);
    EXPECT_TRUE(receiver.disconnect(&ec));
    EXPECT_EQ(receiver.data(), &b);
    // With no source flagged active, nothing is active.
    eb.setActive(false);
    // Only ea is left after this, and its flag was cleared above. The receiver thus has a link but
    // no data.
    EXPECT_TRUE(receiver.disconnect(&eb));
    EXPECT_EQ(receiver.data(), nullptr);
    EXPECT_FALSE(receiver.isEmpty());
}

TEST(velorinComposerReceiver, UnlinkingAPortNeverLinked)
{
    jnxComposerTransmitterEmitter<Utility> linked, never;
    jnxComposerTransmitterReceiver<Utility> receiver, other;
    ASSERT_TRUE(receiver.connect(&linked));
    // A second, regular link to the same port shows that the call below removes only the receiver
    // it concerns.
    ASSERT_TRUE(other.connect(&never));
    // The port drops this receiver from its list all the same.
    never.appendReceiver(&receiver);
    // The result is false because this receiver holds no link to the port. The port's list is
    // cleaned before or despite that answer, and the link to the other emitter stays.
    EXPECT_FALSE(receiver.disconnect(&never));
    EXPECT_FALSE(never.receivers().contains(&receiver));
    EXPECT_TRUE(never.receivers().contains(&other));
    EXPECT_FALSE(receiver.isEmpty());
}

TEST(velorinComposerReceiver, VariantSourceBehindAReceiver)
{
    Spot spot(Spot::OU);
    jnxComposerTransmitterEmitter<Spot> emitter;
    emitter.setData(&spot);
    jnxComposerTransmitterVariant block;
    ASSERT_TRUE(block.connect(&emitter));
    // With pass-through on, the block hands on what its own source holds, so the receiver behind
    // it gets the address of spot.
    block.setPassThrough(true);
    jnxComposerTransmitterReceiver<Spot> receiver;
    jnxComposerTransmitterReceiver<Tax> wrongType;
    ASSERT_TRUE(receiver.connect(&block));
    // The block lists no types, so the link itself is accepted. The mismatch shows only on
    // reading: data() is null although the receiver is linked.
    ASSERT_TRUE(wrongType.connect(&block));
    receiver.setDataTransmission(jnxComposerTransmitter::ByReference);
    EXPECT_EQ(receiver.data(), &spot);
    EXPECT_EQ(wrongType.data(), nullptr);
    EXPECT_FALSE(wrongType.isEmpty());
}

// One emitter feeding the receiver under test, optionally a second receiver.
class velorinComposerTransmission : public ::testing::Test
{
protected:
    // Each test starts with one link, hence an unshared source, and a grid of 5 points in its
    // single dimension.
    void SetUp() override
    {
        grid.setNumberOfDimensions(1);
        grid.setNumberOfPoints(0, 5);
        emitter.setData(&grid);
        ASSERT_TRUE(receiver.connect(&emitter));
    }
    // The second link makes the source shared. Calling this while sibling is already linked fails,
    // since connect() refuses a repeated link.
    void share() { ASSERT_TRUE(sibling.connect(&emitter)); }
    // What a later run of the emitting node does: changes its object in place.
    void rerun(long long points)
    {
        // The grid changes but its address does not, so a receiver cannot recognise a new run by
        // comparing pointers.
        grid.setNumberOfPoints(0, points);
        emitter.setData(&grid);
    }

    // Declared first and so destroyed last: the ports below hand out its address.
    velorinStructuredGrid grid;
    jnxComposerTransmitterEmitter<velorinStructuredGrid> emitter;
    ProbeReceiver<velorinStructuredGrid> receiver;
    jnxComposerTransmitterReceiver<velorinStructuredGrid> sibling;
};

TEST_F(velorinComposerTransmission, EachModeReturnsSourceOrStableCopy)
{
    struct Case
    {
        int mode;
        bool shared;
        // Whether data(), and in the next field readOnlyData(), returns something other than the
        // address of the source.
        bool dataCopied;
        bool readOnlyCopied;
    };
    // Sharing matters only to data() in CopyIfShared mode; readOnlyData() copies in CopyAlways
    // mode alone. Shared and unshared rows alternate because share() needs sibling to be unlinked.
    const Case cases[] = {
        {jnxComposerTransmitter::CopyIfShared, false, false, false},
        {jnxComposerTransmitter::CopyIfShared, true, true, false},
        {jnxComposerTransmitter::CopyAlways, false, true, true},
        {jnxComposerTransmitter::CopyAlways, true, true, true},
        {jnxComposerTransmitter::ByReference, false, false, false},
        {jnxComposerTransmitter::ByReference, true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " shared " << c.shared);
        // Drops the copy of the previous row, so that each row has to make its own.
        receiver.resetData();
        if (c.shared)
            share();
        else
            sibling.disconnect(&emitter);
        receiver.setDataTransmission(jnxComposerTransmitter::DataTransmission(c.mode));

        rerun(5);
        velorinStructuredGrid *first = receiver.data();
        ASSERT_TRUE(first);
        EXPECT_EQ(first == &grid, !c.dataCopied);
        const velorinStructuredGrid *readOnly = receiver.readOnlyData();
        EXPECT_EQ(readOnly == &grid, !c.readOnlyCopied);
        if (c.readOnlyCopied) {
            // Both accessors hand out one and the same copy, not one each.
            EXPECT_EQ(readOnly, first);
        }

        // In the second row, for example, first is a copy with 5 points. After this run data()
        // returns that same address with 9 points, so the copy is refilled in place. In rows
        // without a copy both pointers are the grid itself.
        rerun(9);
        velorinStructuredGrid *second = receiver.data();
        EXPECT_EQ(second, first); // a copy keeps its address from run to run
        EXPECT_EQ(second->numberOfPoints(0), 9);
    }
}

TEST_F(velorinComposerTransmission, CopyStaysWhenTheSourceIsHandedOutAgain)
{
    share();
    velorinStructuredGrid *copy = receiver.data();
    ASSERT_NE(copy, &grid);
    // With one receiver left nothing is shared, so data() returns the source again. The receiver
    // still keeps its copy, which is why the pointer can be read below.
    sibling.disconnect(&emitter);
    EXPECT_EQ(receiver.data(), &grid);
    rerun(7);
    EXPECT_EQ(copy->numberOfPoints(0), 5); // not refreshed while unused
    share();
    // Sharing again brings back the old copy instead of a new one, and its 5 points become the 7
    // of the source on this call.
    EXPECT_EQ(receiver.data(), copy);
    EXPECT_EQ(copy->numberOfPoints(0), 7);
}

TEST_F(velorinComposerTransmission, UnknownModeGivesNoValueButReadOnlyTheSource)
{
    // The value 5 is none of the three modes. data() does not fall back to one of them, while
    // readOnlyData() copies only for CopyAlways and so returns the source.
    receiver.setDataTransmission(jnxComposerTransmitter::DataTransmission(5));
    EXPECT_EQ(receiver.data(), nullptr);
    EXPECT_EQ(receiver.readOnlyData(), &grid);
}

TEST_F(velorinComposerTransmission, ResetDropsTheCopyAndTheVariant)
{
    receiver.setDataTransmission(jnxComposerTransmitter::CopyAlways);
    // Fills the stored variant first; otherwise finding it invalid after the reset would prove
    // nothing.
    receiver.variant();
    velorinStructuredGrid *copy = receiver.data();
    ASSERT_NE(copy, &grid);
    receiver.resetData();
    EXPECT_FALSE(receiver.storedVariant().isValid());
    // A fresh copy equal to the source; the source itself is untouched.
    velorinStructuredGrid *again = receiver.data();
    // Not compared with the old pointer: that copy has been dropped, and a new object may be given
    // the same address.
    ASSERT_TRUE(again);
    EXPECT_NE(again, &grid);
    EXPECT_EQ(again->numberOfPoints(0), 5);
    EXPECT_EQ(receiver.objectData(), again);
}

TEST_F(velorinComposerTransmission, NullSourceKeepsTheCopy)
{
    receiver.setDataTransmission(jnxComposerTransmitter::CopyAlways);
    velorinStructuredGrid *copy = receiver.data();
    emitter.setData(static_cast<velorinStructuredGrid *>(nullptr));
    // The null of the source wins over the copy held from before. The copy is not released, so the
    // same address returns once the source has data again.
    EXPECT_EQ(receiver.data(), nullptr);
    emitter.setData(&grid);
    EXPECT_EQ(receiver.data(), copy);
}

TEST(velorinComposerReceiver, ObjectViewOnlyForFrameworkObjects)
{
    Spot spot;
    jnxComposerTransmitterEmitter<Spot> spotEmitter;
    spotEmitter.setData(&spot);
    jnxComposerTransmitterReceiver<Spot> spotReceiver;
    ASSERT_TRUE(spotReceiver.connect(&spotEmitter));
    // The link and the data are there, but a Spot is no framework object, so this view stays null.
    EXPECT_EQ(spotReceiver.objectData(), nullptr);

    velorinData data;
    jnxComposerTransmitterEmitter<velorinData> dataEmitter;
    dataEmitter.setData(&data);
    jnxComposerTransmitterReceiver<velorinData> dataReceiver;
    EXPECT_EQ(dataReceiver.objectData(), nullptr);
    ASSERT_TRUE(dataReceiver.connect(&dataEmitter));
    EXPECT_EQ(dataReceiver.objectData(), &data);
    EXPECT_EQ(jnxComposerFromVariant<velorinData>(dataReceiver.variant()), &data);
}

TEST(velorinComposerReceiver, AllDataOfActiveSourcesWithoutCopies)
{
    PowerPlant one(1.0, 2.0, 3.0, "one"), two(4.0, 5.0, 6.0, "two");
    // The third emitter never gets data; it stands for a linked source that contributes a null
    // entry.
    jnxComposerTransmitterEmitter<PowerPlant> a, b, empty;
    a.setData(&one);
    b.setData(&two);
    jnxComposerTransmitterVariant block;
    ASSERT_TRUE(block.connect(&b));
    block.setPassThrough(true);
    jnxComposerTransmitterReceiver<PowerPlant> plants, sibling;
    ASSERT_TRUE(plants.connect(&a));
    ASSERT_TRUE(sibling.connect(&a)); // shared: data() would copy, allData() does not
    ASSERT_TRUE(plants.connect(&b));
    ASSERT_TRUE(plants.connect(&empty));
    ASSERT_TRUE(plants.connect(&block));
    // The list follows the order of the links and leaves out neither nulls nor duplicates: two
    // comes once from b and once through the block.
    EXPECT_EQ(plants.allData(), (QList<PowerPlant *>{&one, &two, nullptr, &two}));
    // The flag removes only the direct entry of b. The block is a source with its own flag and
    // still passes two on, so four entries become three.
    b.setActive(false);
    EXPECT_EQ(plants.allData(), (QList<PowerPlant *>{&one, nullptr, &two}));
}
