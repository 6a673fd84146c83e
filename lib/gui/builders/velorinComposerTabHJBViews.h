#pragma once

#include "velorinHJBTab.h"
#include "velorinHJBView.h"

#include <jnxAbstractView.h>

// The view of the HJB tab's result area registered under that key, or null.
inline const jnxAbstractView *hjbTabView(const velorinHJBTab *tab, const QString &key)
{
    return tab->hjbView()->views().value(key);
}

// The object name of that view; empty when there is none.
inline QString hjbTabViewName(const velorinHJBTab *tab, const QString &key)
{
    const jnxAbstractView *view = hjbTabView(tab, key);
    return view ? view->objectName() : QString();
}
