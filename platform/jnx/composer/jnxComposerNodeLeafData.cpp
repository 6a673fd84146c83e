/*
 * Supplies the defaults of data leaves: not abstract, with the node's own type() standing as the
 * data type.
 */
#include "jnxComposerNodeLeafData.h"

jnxComposerNodeLeafData::jnxComposerNodeLeafData() = default;

jnxComposerNodeLeafData::~jnxComposerNodeLeafData() = default;

bool jnxComposerNodeLeafData::isAbstractData() const
{
    return false;
}

QString jnxComposerNodeLeafData::abstractDataType() const
{
    return type();
}
