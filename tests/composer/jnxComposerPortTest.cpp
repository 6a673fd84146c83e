#include "jnxComposerTransmitterEmitter.h"
#include "jnxComposerTransmitterReceiver.h"
#include "jnxComposerTransmitterVariant.h"

#include <gtest/gtest.h>

TEST(jnxComposerPort, ReceiverHandsOutSourceOrOwnCopyByMode)
{
    QVector<double> value{1.0, 2.0};
    jnxComposerTransmitterEmitter<QVector<double>> emitter;
    jnxComposerTransmitterReceiver<QVector<double>> first, second;
    emitter.setData(&value);
    ASSERT_TRUE(first.connect(&emitter));
    EXPECT_FALSE(first.connect(&emitter));
    EXPECT_EQ(first.data(), &value);
    ASSERT_TRUE(second.connect(&emitter));
    QVector<double> *copy = first.data();
    EXPECT_NE(copy, &value);
    value[0] = 5.0;
    EXPECT_EQ(first.data(), copy);
    EXPECT_EQ(*copy, value);
    EXPECT_EQ(first.readOnlyData(), &value);
    second.setDataTransmission(jnxComposerTransmitter::ByReference);
    EXPECT_EQ(second.data(), &value);
}

TEST(jnxComposerPort, LinksOnlyMatchingPorts)
{
    jnxComposerTransmitterEmitter<double> real;
    jnxComposerTransmitterEmitter<long long> integer;
    jnxComposerTransmitterReceiver<double> receiver, other;
    jnxComposerTransmitterVariant variant, typed;
    EXPECT_FALSE(receiver.connect(&integer));
    EXPECT_FALSE(receiver.connect(&other));
    EXPECT_TRUE(receiver.connect(&variant));
    typed.setDataTypes({integer.dataType()});
    EXPECT_FALSE(receiver.connect(&typed));
    EXPECT_TRUE(receiver.connect(&real));
    EXPECT_FALSE(receiver.isEmpty());
    EXPECT_TRUE(receiver.disconnect(&real));
    EXPECT_FALSE(receiver.disconnect(&real));
}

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
    EXPECT_EQ(real.data(), nullptr);
    // Two receivers on the variant: each gets a copy, never the source.
    long long *value = integer.data();
    ASSERT_TRUE(value);
    EXPECT_NE(value, &n);
    EXPECT_EQ(*value, 3);
    variant.setPassThrough(true);
    integer.setDataTransmission(jnxComposerTransmitter::ByReference);
    EXPECT_EQ(integer.data(), &n);
}
