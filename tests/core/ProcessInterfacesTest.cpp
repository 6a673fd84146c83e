/*
 * Checks what the abstract process classes provide by themselves: default identifiers, Qt
 * meta-objects, casts by class name and assignment. Two stubs make the interfaces instantiable,
 * one keeping the inherited identifier and one with its own identifier and meta-object. As the
 * second stub uses Q_OBJECT inside a source file, the generated .moc has to be included at the
 * end, after the class is defined.
 */
#include "velorinAbstractCalibration.h"
#include "velorinAbstractPDF.h"
#include "velorinAbstractSimulateControlPath.h"
#include "velorinAbstractSimulateSpot.h"

#include <gtest/gtest.h>

#include <QVector>

namespace {

// A spot simulation that keeps the interface's identifier and default.
class SpotStub : public velorinAbstractSimulateSpot
{
public:
    // Empty bodies only make the class concrete. It does not override identifier(), so the test
    // sees the text of the interface.
    void setSpot(Spot *) override {}
    void setReferencePeriod(const velorinReferencePeriod *) override {}
    void setInitialSpotPrice(const double &) override {}
    QVector<double> *time() const override { return nullptr; }
    QVector<double> *price() const override { return nullptr; }
};

// A control-path process with its own meta-object and identifier.
class velorinControlPathStub : public velorinAbstractSimulateControlPath
{
    Q_OBJECT

public:
    velorinControlPathStub() : velorinAbstractSimulateControlPath(nullptr) {}
    // Overridden so that the result differs from the inherited text.
    QString identifier() const override { return "velorinControlPathStub"; }
    void setData(const velorinData *) override {}
    void setReferencePeriod(const velorinReferencePeriod *) override {}
    void setSpotData(const jnxContainerVector<double> *) override {}
    QVector<double> *time() const override { return nullptr; }
    QVector<double> *wealth() const override { return nullptr; }
    QVector<double> *wealthUtility() const override { return nullptr; }
    QVector<double> *cumulatedTotalEmission() const override { return nullptr; }
    QVector<double> *cumulatedTotalProductionCapacityUsed() const override { return nullptr; }
    QVector<double> *totalProductionCapacityUsed() const override { return nullptr; }
    QList<QVector<double> > *powerPlantsProductionCapacityUsed() const override { return nullptr; }
    QVector<double> *meanTimePowerPlantsProductionCapacityUsed() const override { return nullptr; }
};

} // namespace

TEST(ProcessInterfaces, IdentifiersAndMetaCasts)
{
    SpotStub spot;
    // Not defined by the stub, so this call runs the inherited setter.
    spot.setSimulationTimeStep(0.5);
    EXPECT_EQ(spot.identifier(), "velorinAbstractSimulateSpot");
    EXPECT_EQ(spot.parent(), nullptr);

    velorinControlPathStub path;
    path.setValueFunctionHJBFile("ignored");
    EXPECT_EQ(path.identifier(), "velorinControlPathStub");
    // The lookup by name climbs from the stub's own class through its bases. A null name or a
    // class outside that chain gives null.
    EXPECT_EQ(path.qt_metacast("velorinAbstractSimulateControlPath"), &path);
    EXPECT_EQ(path.qt_metacast("velorinControlPathStub"), &path);
    EXPECT_EQ(path.qt_metacast("jnxAbstractProcess"), &path);
    EXPECT_EQ(path.qt_metacast(nullptr), nullptr);
    EXPECT_EQ(path.qt_metacast("velorinAbstractPDF"), nullptr);
    EXPECT_TRUE(path.inherits("velorinAbstractSimulateControlPath"));

    // These two classes have no stub; their static meta-objects can be read without an instance.
    EXPECT_STREQ(velorinAbstractCalibration::staticMetaObject.className(), "velorinAbstractCalibration");
    EXPECT_STREQ(velorinAbstractPDF::staticMetaObject.superClass()->className(), "jnxAbstractProcess");

    velorinControlPathStub copy;
    copy.setObjectName("other");
    // path was never given a name, so the assignment has to replace "other" for the names to
    // match.
    copy = path;
    EXPECT_EQ(copy.objectName(), path.objectName());
}

#include "ProcessInterfacesTest.moc"
