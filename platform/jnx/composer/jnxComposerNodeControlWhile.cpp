/*
 * Repeats a body for as long as a condition block yields a nonzero number; entry and feedback of
 * the loop variables are left to the base class. test() only reads the condition's output, so that
 * block must have run since the last pass.
 */
#include "jnxComposerNodeControlWhile.h"

#include "jnxComposerNodeComposite.h"
#include "jnxComposerScalar.h"
#include "jnxComposerTransmitterVariant.h"

jnxComposerNodeControlWhile::jnxComposerNodeControlWhile() = default;

jnxComposerNodeControlWhile::~jnxComposerNodeControlWhile() = default;

QString jnxComposerNodeControlWhile::type() const
{
    return QStringLiteral("while");
}

void jnxComposerNodeControlWhile::setupPorts()
{
    jnxComposerNodeComposite *condition = conditionBlock();
    if (condition && !condition->outputPort(0)) {
        jnxComposerNodeComposite::Port port;
        port.id = 0;
        port.label = QStringLiteral("condition");
        port.implicit = true;
        condition->addOutputPort(port);
    }
}

jnxComposerNodeComposite *jnxComposerNodeControlWhile::conditionBlock() const
{
    return blocks().value(0);
}

jnxComposerNodeComposite *jnxComposerNodeControlWhile::bodyBlock() const
{
    return blocks().value(1);
}

bool jnxComposerNodeControlWhile::test()
{
    jnxComposerNodeComposite *condition = conditionBlock();
    jnxComposerTransmitterVariant *result = condition ? condition->outputPort(0) : nullptr;
    double value = 0.0;
    // Values such as 0.5 and -1 continue the loop; 0, an unreadable value or a missing condition
    // block ends it.
    return result && jnxComposerScalar::read(result->variant(), value) && value != 0.0;
}
