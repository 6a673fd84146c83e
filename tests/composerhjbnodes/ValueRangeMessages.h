#pragma once

// The messages a node gives when a slice of the value function leaves the
// range of a double or holds values the scheme cannot carry, and a run of
// slices checked against them, each told once a run.

#include "MessageCapture.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class ValueRangeMessages
{
public:
    // Of the node named, whose runs have steps time steps of values values.
    ValueRangeMessages(const QString &node, long long steps, long long values)
        : m_node(node), m_steps(steps), m_values(values)
    {
    }

    // count positive values below the smallest normal double at time step t.
    QString below(long long t, long long count) const
    {
        return QStringLiteral("The value function leaves the range of a double at time step %1 of %2: %3 of its %4 "
                              "values lie below the smallest normal double (2.2e-308), so the slices from there on "
                              "are not right. Shorten the horizon, or lower the utility's elasticity (%5 node).")
            .arg(t)
            .arg(m_steps)
            .arg(count)
            .arg(m_values)
            .arg(m_node);
    }

    // At time step t, negative values (lowest the text after their count),
    // zero ones and nonFinite ones, with the cause given.
    QString notCarried(long long t, long long negative, const QString &lowest, long long zero, long long nonFinite,
                       const QString &cause) const
    {
        return QStringLiteral("The value function holds values the scheme cannot carry at time step %1 of %2: %3 "
                              "of its %4 values are negative%5, %6 are zero and %7 are infinite or not a number, "
                              "though the expected utility it stands for is positive, so the slices from there on "
                              "are no result. %8 (%9 node).")
            .arg(t)
            .arg(m_steps)
            .arg(negative)
            .arg(m_values)
            .arg(lowest)
            .arg(zero)
            .arg(nonFinite)
            .arg(cause, m_node);
    }

    // The causes named: a negative value (where the values lie unknown, or
    // at every emission of the spots given), one not finite, and zeros alone.
    static QString growth()
    {
        return QStringLiteral("A step longer than the scheme's rows hold flips their sign: the explicit part of a "
                              "theta above 0 beyond its CFL bound, or a growth of the value function, such as the "
                              "wealth rate of an OTC contract paid less than the spot price, beyond what the "
                              "implicit part holds: shorten the time step, or lower the CFL number");
    }
    static QString atEveryEmission(const QString &spots)
    {
        return QStringLiteral("They lie at every emission of %1, a cause that does not depend on the emission: the "
                              "rates of these prices, the growth that the wealth rate of an OTC contract paid less "
                              "than the spot price gives, or the spot's drift and diffusion in the explicit part of "
                              "a theta above 0, call for a shorter step than the run took; lower the OTC production, "
                              "shorten the time step, or lower the CFL number")
            .arg(spots);
    }
    static QString overflow()
    {
        return QStringLiteral("Its sums grew beyond the largest double (1.8e308): lower the utility's elasticity, "
                              "the tax rate or the largest emission, or shorten the horizon");
    }
    static QString underflow()
    {
        return QStringLiteral("Its values fell below the range of a double: shorten the horizon, or lower the "
                              "utility's elasticity");
    }
    // Zeros beside a largest value so far above them that the linear solver
    // rounds values below `rounded`, normal doubles, to zero.
    static QString spread(const QString &largest, const QString &rounded)
    {
        return QStringLiteral("Its values spread wider than the linear solver carries: it takes the values far "
                              "below the largest one, %1, at that one's scale, so values below %2 come out zero, "
                              "though a double holds values down to 2.2e-308. Narrow the spread: take more time "
                              "steps, shorten the horizon, or "
                              "lower the utility's elasticity, the OTC production or the upper spot price")
            .arg(largest, rounded);
    }

    // A slice given at a time step, and what the node tells of it (nothing
    // when empty): a warning, or a failure.
    struct Step
    {
        long long time;
        std::vector<double> values;
        QString told;
        bool warning;
    };

    // Runs the node on each step in turn (run sets the step's time and
    // values, then runs it) and checks what it told.
    static void expectTold(const std::vector<Step> &steps, const std::function<void(const Step &)> &run)
    {
        for (const Step &step : steps) {
            SCOPED_TRACE(step.time);
            MessageCapture capture(1);
            run(step);
            if (step.told.isEmpty()) {
                EXPECT_EQ(capture.messages(), QStringList());
                continue;
            }
            EXPECT_EQ(capture.messages(), QStringList(step.told));
            EXPECT_EQ(capture.warnings(), QList<bool>{step.warning});
        }
    }

private:
    QString m_node;
    long long m_steps;
    long long m_values;
};
