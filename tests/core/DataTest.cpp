/*
 * Checks that a velorinData object holds seven model pointers, starts with all of them null and
 * hands them on unchanged. Models supplies distinct addresses, fill() stores them through the
 * setters and expectModels() reads them back, so a setter writing to the wrong slot shows up. The
 * same check then runs after update(), copying, cloning and assignment, which must all carry the
 * pointers and not duplicate the models.
 */
#include "velorinData.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The set never dereferences its pointers: distinct addresses suffice.
struct Models {
    // One byte for each model pointer, left uninitialised since only addresses count. An eighth
    // model needs an eighth byte.
    char bytes[7];
    const Spot *spot() const { return reinterpret_cast<const Spot *>(&bytes[0]); }
    const Emission *emission() const { return reinterpret_cast<const Emission *>(&bytes[1]); }
    const Wealth *wealth() const { return reinterpret_cast<const Wealth *>(&bytes[2]); }
    const Control *control() const { return reinterpret_cast<const Control *>(&bytes[3]); }
    const Utility *utility() const { return reinterpret_cast<const Utility *>(&bytes[4]); }
    const Tax *tax() const { return reinterpret_cast<const Tax *>(&bytes[5]); }
    const PowerArray *powerArray() const { return reinterpret_cast<const PowerArray *>(&bytes[6]); }
};

void fill(velorinData &data, const Models &m)
{
    data.setSpot(m.spot());
    data.setEmission(m.emission());
    data.setWealth(m.wealth());
    data.setControl(m.control());
    data.setUtility(m.utility());
    data.setTax(m.tax());
    data.setPowerArray(m.powerArray());
}

void expectModels(const velorinData &data, const Models &m)
{
    EXPECT_EQ(data.spot(), m.spot());
    EXPECT_EQ(data.emission(), m.emission());
    EXPECT_EQ(data.wealth(), m.wealth());
    EXPECT_EQ(data.control(), m.control());
    EXPECT_EQ(data.utility(), m.utility());
    EXPECT_EQ(data.tax(), m.tax());
    EXPECT_EQ(data.powerArray(), m.powerArray());
}

} // namespace

TEST(Data, NewSetHoldsNullPointers)
{
    std::unique_ptr<jnxAbstractData> created(createVelorinData());
    // The factory returns the base type; the cast gives null unless the object really is a
    // velorinData.
    const velorinData *data = qobject_cast<velorinData *>(created.get());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->spot(), nullptr);
    EXPECT_EQ(data->emission(), nullptr);
    EXPECT_EQ(data->wealth(), nullptr);
    EXPECT_EQ(data->control(), nullptr);
    EXPECT_EQ(data->utility(), nullptr);
    EXPECT_EQ(data->tax(), nullptr);
    EXPECT_EQ(data->powerArray(), nullptr);
    EXPECT_EQ(data->identifier(), "velorinData");
    EXPECT_EQ(data->parent(), nullptr);
}

TEST(Data, SettersCopiesAndAssignmentShareTheModels)
{
    Models first, second;
    velorinData data;
    fill(data, first);
    // Filling twice shows that a setter replaces an earlier pointer.
    fill(data, second);
    data.setObjectName("market");
    expectModels(data, second);
    data.update();
    expectModels(data, second);

    const velorinData copy(data);
    expectModels(copy, second);
    EXPECT_EQ(copy.objectName(), "market");
    EXPECT_EQ(copy.identifier(), "velorinData");

    std::unique_ptr<jnxAbstractObject> cloned(data.clone());
    ASSERT_NE(qobject_cast<velorinData *>(cloned.get()), nullptr);
    expectModels(*qobject_cast<velorinData *>(cloned.get()), second);

    velorinData assigned;
    assigned = data;
    expectModels(assigned, second);
    // Assigning an object to itself must not clear its pointers.
    assigned = assigned;
    expectModels(assigned, second);
    EXPECT_TRUE(assigned == assigned);

    // Only the models are shared, not the slots: clearing one in the source leaves the assigned
    // set as it was.
    data.setSpot(nullptr);
    EXPECT_EQ(data.spot(), nullptr);
    EXPECT_EQ(assigned.spot(), second.spot());
}
