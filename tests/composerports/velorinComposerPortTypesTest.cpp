// Port value types: the 48 metatype names, variants built and read by id,
// and the variant ports' extraction of every program type.
#include "velorinComposerPortTypes.h"

#include <SpotDayNight.h>
#include <OptimizerFactory.h>

#include <gtest/gtest.h>

#include <QMetaType>

#include <functional>
#include <typeinfo>

namespace {
// Pins down the identity of the port types in Qt's metatype system and what a variant port hands
// out for them. A table of expected names and id functions drives the naming test, and further
// tests compare the ids with Qt's own. The rest wrap a pointer with jnxComposerToVariant(), read
// it back directly or through a port's data<T>(), and often change the source between two reads to
// tell the source from a refreshed copy. Sources belong to the tests and must live as long as a
// port reads them.
struct NameCase
{
    const char *valueName;
    const char *pointerName;
    std::function<int()> valueId;
    std::function<int()> pointerId;
};

// The two lambdas capture nothing and carry T in their code, which lets types with nothing in
// common share one vector. The ids are not fetched until a test calls the functions.
template <typename T>
NameCase nameCase(const char *valueName, const char *pointerName)
{
    return {valueName, pointerName, [] { return jnxComposerPortType<T>::valueTypeId(); },
            [] { return jnxComposerPortType<T>::pointerTypeId(); }};
}

std::vector<NameCase> nameCases()
{
    // The spelling is part of the contract, down to the blank before the star that some pointer
    // names have and others lack. A null value name marks a type whose value form is one of Qt's
    // built-in types.
    return {
        nameCase<double>(nullptr, "qreal*"),
        nameCase<long long>(nullptr, "qlonglong*"),
        nameCase<QString>(nullptr, "QString*"),
        nameCase<QStringList>(nullptr, "QStringList*"),
        nameCase<QVector<double>>("QVectorDouble", "QVectorDouble*"),
        nameCase<QVector<long long>>("QVectorInt", "QVectorInt*"),
        nameCase<QVectorDoubleList>("QVectorDoubleList", "QVectorDoubleList*"),
        nameCase<StdMapStringDouble>("StdMapStringDouble", "StdMapStringDouble*"),
        nameCase<velorinPlotCurves>("velorinPlotCurves", "velorinPlotCurves *"),
        nameCase<velorinPlotHistogram>("velorinPlotHistogram", "velorinPlotHistogram *"),
        nameCase<Spot>("Spot", "Spot*"),
        nameCase<Tax>("Tax", "Tax*"),
        nameCase<Utility>("Utility", "Utility*"),
        nameCase<Wealth>("Wealth", "Wealth*"),
        nameCase<Emission>("Emission", "Emission*"),
        nameCase<Control>("Control", "Control*"),
        nameCase<PowerArray>("PowerArray", "PowerArray*"),
        nameCase<PowerPlant>("PowerPlant", "PowerPlant*"),
        nameCase<Optimizer>("Optimizer", "Optimizer*"),
        nameCase<jnxAbstractView>("jnxAbstractView", "jnxAbstractView*"),
        nameCase<velorinData>("velorinData", "velorinData *"),
        nameCase<velorinReferencePeriod>("velorinReferencePeriod", "velorinReferencePeriod *"),
        nameCase<velorinSparseMatrix>("velorinSparseMatrix", "velorinSparseMatrix*"),
        nameCase<velorinStructuredGrid>("velorinStructuredGrid", "velorinStructuredGrid *"),
        nameCase<velorinStructuredGridBoundary>("velorinStructuredGridBoundary", "velorinStructuredGridBoundary *"),
        nameCase<jnxAbstractContainerWrapper>("jnxAbstractContainerWrapper", "jnxAbstractContainerWrapper *"),
    };
}
} // namespace

TEST(velorinComposerPortTypes, EveryNameIsItsOwnTypeSpelledExactly)
{
    QList<int> ids;
    int names = 0;
    for (const NameCase &c : nameCases()) {
        // Both ids are fetched before the name is looked at, so the id function of a nameless
        // value form is called as well.
        for (const auto &[name, id] : {std::make_pair(c.valueName, c.valueId()), std::make_pair(c.pointerName, c.pointerId())}) {
            if (!name)
                continue;
            SCOPED_TRACE(name);
            ++names;
            EXPECT_STREQ(QMetaType::typeName(id), name);
            // Looks the name up in the other direction. If the name were registered for another
            // type, or were an alias, the id would differ here although the check above passes.
            EXPECT_EQ(QMetaType::type(name), id);
            // Two C++ types sharing one id would let a variant of the one be read as the other.
            EXPECT_FALSE(ids.contains(id));
            ids << id;
        }
    }
    // 26 rows with two names each, less the four null value names, make 48. Adding or dropping a
    // row must change this number too.
    EXPECT_EQ(names, 48);
}

TEST(velorinComposerPortTypes, BuiltInValueFormsStayBuiltIn)
{
    // These four are the rows with a null value name in the table; a port carrying such a value
    // stays readable by ordinary QVariant code.
    EXPECT_EQ(jnxComposerPortType<double>::valueTypeId(), int(QMetaType::Double));
    EXPECT_EQ(jnxComposerPortType<long long>::valueTypeId(), int(QMetaType::LongLong));
    EXPECT_EQ(jnxComposerPortType<QString>::valueTypeId(), int(QMetaType::QString));
    EXPECT_EQ(jnxComposerPortType<QStringList>::valueTypeId(), int(QMetaType::QStringList));
}

TEST(velorinComposerPortTypes, OwnIdsDifferFromQtsAutomaticOnes)
{
    // Qt names these types on its own ("velorinData*", "QVector<double>" ...);
    // the port names are other types, never aliases of Qt's.
    EXPECT_NE(jnxComposerPortType<velorinData>::pointerTypeId(), qMetaTypeId<velorinData *>());
    EXPECT_NE(jnxComposerPortType<velorinPlotHistogram>::pointerTypeId(), qMetaTypeId<velorinPlotHistogram *>());
    // Holds for value forms as well: "QVectorDouble" and Qt's "QVector<double>" are separate ids
    // for one C++ type, so a variant of one is not recognised by its id as the other.
    EXPECT_NE(jnxComposerPortType<QVector<double>>::valueTypeId(), qMetaTypeId<QVector<double>>());
    EXPECT_NE(jnxComposerPortType<velorinPlotCurves>::valueTypeId(), qMetaTypeId<velorinPlotCurves>());
}

TEST(velorinComposerPortTypes, VariantsAreReadOnlyAsTheirExactPointerForm)
{
    velorinData data;
    const QVariant v = jnxComposerToVariant(&data);
    EXPECT_STREQ(v.typeName(), "velorinData *");
    // The pointer itself travels in the variant, so the same address comes out and nothing is
    // copied.
    EXPECT_EQ(jnxComposerFromVariant<velorinData>(v), &data);
    // Another framework-object pointer type, a value form, an invalid variant.
    EXPECT_EQ(jnxComposerFromVariant<velorinReferencePeriod>(v), nullptr);
    // The address and the C++ type are right, but fromValue() uses Qt's automatic id. Variants for
    // the ports therefore have to be made with jnxComposerToVariant().
    EXPECT_EQ(jnxComposerFromVariant<velorinData>(QVariant::fromValue<velorinData *>(&data)), nullptr);
    Spot spot;
    // This constructor copies the Spot into the variant; a value form is refused even though it
    // contains a Spot.
    EXPECT_EQ(jnxComposerFromVariant<Spot>(QVariant(jnxComposerPortType<Spot>::valueTypeId(), &spot)), nullptr);
    EXPECT_EQ(jnxComposerFromVariant<Spot>(QVariant()), nullptr);
    // Here the type does match and the stored pointer is null, so the caller cannot tell this from
    // a wrong type.
    EXPECT_EQ(jnxComposerFromVariant<Spot>(jnxComposerToVariant<Spot>(nullptr)), nullptr);
}

// A variant port whose value is set, read by typed requests.
class velorinComposerVariantData : public ::testing::Test
{
protected:
    // T is the static type of the argument, and it decides the variant's type name. Only the
    // pointer is stored, so the caller keeps ownership.
    template <typename T>
    void hold(T *value)
    {
        port.setValue(jnxComposerToVariant(value));
    }
    // Two receivers linked make the port's mustCopy() true.
    void share()
    {
        port.appendReceiver(&first);
        port.appendReceiver(&second);
    }

    jnxComposerTransmitterVariant port;
    // They serve to be counted as receivers and are never read, so Spot ports will do even where
    // the port holds another type.
    jnxComposerTransmitterReceiver<Spot> first, second;
};

TEST_F(velorinComposerVariantData, GivesOnlyTheTypeItHolds)
{
    Spot spot(Spot::OU);
    hold(&spot);
    port.setDataTransmission(jnxComposerTransmitter::ByReference);
    EXPECT_EQ(port.data<Spot>(), &spot);
    // A port with a value of another type answers null; it does not try to convert.
    EXPECT_EQ(port.data<Tax>(), nullptr);
    EXPECT_EQ(port.data<velorinData>(), nullptr);
    // Setting the value form replaces the pointer held before, and the port then gives nothing
    // even for the matching class.
    port.setValue(QVariant(jnxComposerPortType<Spot>::valueTypeId(), &spot));
    EXPECT_EQ(port.data<Spot>(), nullptr);
}

TEST_F(velorinComposerVariantData, ModesHandOutSourceOrOneRefreshedCopy)
{
    Tax tax(10.0, 0.5);
    hold(&tax);

    struct Case
    {
        jnxComposerTransmitter::DataTransmission mode;
        bool shared;
        bool passThrough;
        bool copied;
    };
    // The last row settles precedence: pass-through hands out the source although both CopyAlways
    // and sharing ask for a copy.
    const Case cases[] = {
        {jnxComposerTransmitter::CopyIfShared, false, false, false},
        {jnxComposerTransmitter::CopyIfShared, true, false, true},
        {jnxComposerTransmitter::CopyAlways, false, false, true},
        {jnxComposerTransmitter::ByReference, true, false, false},
        {jnxComposerTransmitter::CopyAlways, true, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " shared " << c.shared << " pass " << c.passThrough);
        // A new port for each row, so that no copy or receiver is carried over from the row
        // before.
        jnxComposerTransmitterVariant variant;
        variant.setValue(jnxComposerToVariant(&tax));
        variant.setDataTransmission(c.mode);
        variant.setPassThrough(c.passThrough);
        if (c.shared) {
            variant.appendReceiver(&first);
            variant.appendReceiver(&second);
        }
        // Undoes the 0.75 set by the previous row, since all rows work on one tax object.
        tax.setTaxRate(0.5);
        Tax *one = variant.data<Tax>();
        ASSERT_TRUE(one);
        EXPECT_EQ(one == &tax, !c.copied);
        // The source changes without a new setValue(), so the 0.75 read below shows that data()
        // refreshes its copy on each call.
        tax.setTaxRate(0.75);
        Tax *two = variant.data<Tax>();
        // Source or copy, the address must not change between two reads, or a pointer taken
        // earlier would go stale.
        EXPECT_EQ(two, one);
        EXPECT_DOUBLE_EQ(two->getTaxRate(), 0.75);
        // The field that was not changed shows that the copy holds the whole object and not just
        // the new rate.
        EXPECT_DOUBLE_EQ(two->getInitialAllocation(), 10.0);
    }
}

TEST_F(velorinComposerVariantData, UnknownModeGivesNothing)
{
    Utility utility(2.0);
    hold(&utility);
    // Seven is none of the three modes used here. The port answers null instead of falling back to
    // the source or a copy.
    port.setDataTransmission(jnxComposerTransmitter::DataTransmission(7));
    EXPECT_EQ(port.data<Utility>(), nullptr);
}

TEST_F(velorinComposerVariantData, ObjectValuesAreClonedThenAssigned)
{
    velorinStructuredGrid grid;
    grid.setNumberOfDimensions(1);
    grid.setNumberOfPoints(0, 3);
    hold(&grid);
    port.setDataTransmission(jnxComposerTransmitter::CopyAlways);
    velorinStructuredGrid *copy = port.data<velorinStructuredGrid>();
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, &grid);
    EXPECT_EQ(copy->numberOfPoints(0), 3);
    // Changes the shape and not just a value: the copy must grow from one dimension of 3 points to
    // 3 times 4, the 12 checked below.
    grid.setNumberOfDimensions(2);
    grid.setNumberOfPoints(1, 4);
    // The same object comes back with the new shape, so the second read assigned into the first
    // clone rather than making another.
    EXPECT_EQ(port.data<velorinStructuredGrid>(), copy);
    EXPECT_EQ(copy->numberOfDimensions(), 2);
    EXPECT_EQ(copy->totalNumberOfPoints(), 12);
    // The object view is read first, and only as its own class.
    EXPECT_EQ(port.data<velorinReferencePeriod>(), nullptr);
}

TEST_F(velorinComposerVariantData, PlainCopiesAreOfTheDeclaredClass)
{
    // Copies of plain types are made by the declared type's copy constructor,
    // whatever the class of the source object.
    Spot day(Spot::OU), night(Spot::CIR);
    SpotDayNight dayNight(&day, &night, 8, 20);
    // Narrows the static type, so that the variant is typed as a pointer to Spot and not to the
    // derived class.
    Spot *asSpot = &dayNight;
    hold(asSpot);
    port.setDataTransmission(jnxComposerTransmitter::CopyAlways);
    Spot *copy = port.data<Spot>();
    ASSERT_TRUE(copy);
    // On a dereferenced pointer typeid gives the dynamic type, so this shows that the derived part
    // was cut off in the copy.
    EXPECT_EQ(typeid(*copy), typeid(Spot));
    EXPECT_EQ(copy->model_type(), Spot::DAY_NIGHT);
    // The base part is copied with its pointers as they are: the copy refers to the original day
    // spot, which must therefore outlive it.
    EXPECT_EQ(copy->get_spot_day(), &day);

    Optimizer *optimizer = OptimizerFactory::optimizerCreate(Optimizer::ES, 1e-6, 10, 1.0, 4);
    ASSERT_TRUE(optimizer);
    jnxComposerTransmitterVariant other;
    other.setValue(jnxComposerToVariant(optimizer));
    other.setDataTransmission(jnxComposerTransmitter::CopyAlways);
    Optimizer *copied = other.data<Optimizer>();
    ASSERT_TRUE(copied);
    EXPECT_EQ(typeid(*copied), typeid(Optimizer));
    // Empties the port while its source still exists, so that it is not left holding a pointer to
    // the deleted optimizer.
    other.resetData();
    delete optimizer;
}

TEST_F(velorinComposerVariantData, CurveListCopiesShareTheCurves)
{
    velorinPlotCurve a(QStringLiteral("a")), b(QStringLiteral("b"));
    velorinPlotCurves curves{&a};
    hold(&curves);
    port.setDataTransmission(jnxComposerTransmitter::CopyAlways);
    velorinPlotCurves *copy = port.data<velorinPlotCurves>();
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, &curves);
    curves << &b;
    EXPECT_EQ(port.data<velorinPlotCurves>(), copy);
    // The list is compared by pointers: the copy has its own list but refers to the same curve
    // objects, so these must outlive both lists.
    EXPECT_EQ(*copy, (velorinPlotCurves{&a, &b}));
}

TEST_F(velorinComposerVariantData, CopyOfAnotherTypeReplacesTheSlot)
{
    Tax tax(1.0, 2.0);
    Utility utility(3.0);
    port.setDataTransmission(jnxComposerTransmitter::CopyAlways);
    hold(&tax);
    ASSERT_TRUE(port.data<Tax>());
    hold(&utility);
    Utility *copy = port.data<Utility>();
    ASSERT_TRUE(copy);
    EXPECT_DOUBLE_EQ(copy->getElasticity(), 3.0);
    // A port has one slot for its copy, and its type follows the latest request. The Tax pointer
    // from the earlier read must not be used after this point.
    EXPECT_STREQ(port.copySlot().typeName(), "Utility*");
}
