#pragma once

#include <jnxComposerMemoryBudget.h>

// Holds all of the run budget but freeBytes while it lives, so that a test
// sees what the budget refuses; released when it goes, also when an
// assertion ends the test early. reserved() tells whether it took its share.
class velorinBudgetFiller
{
public:
    explicit velorinBudgetFiller(qint64 freeBytes)
        : m_reserved(jnxComposerMemoryBudget::reserve(
              this, jnxComposerMemoryBudget::maximumBytes - jnxComposerMemoryBudget::held() - freeBytes, "filler",
              "test"))
    {
    }
    ~velorinBudgetFiller() { jnxComposerMemoryBudget::release(this); }
    velorinBudgetFiller(const velorinBudgetFiller &) = delete;
    velorinBudgetFiller &operator=(const velorinBudgetFiller &) = delete;

    bool reserved() const { return m_reserved; }

private:
    const bool m_reserved;
};
