#pragma once

#include <QList>

class jnxAbstractView;
class velorinShownViewsPrivate;

// What a set of views shows at one moment, brought back by restore() once a
// run that drew into them was cancelled or failed: a plot view's curves, in
// their order, its title, axis titles and axis ranges; the views held by a
// multiple views; the surface a surface view shows, which is kept alive
// meanwhile (a run's new surfaces free none it keeps) and let go once this
// goes; views of other kinds are left out. The curves and views are not
// owned: one deleted meanwhile is left out.
class velorinShownViews
{
public:
    explicit velorinShownViews(const QList<jnxAbstractView *> &views = {});
    ~velorinShownViews();
    velorinShownViews(const velorinShownViews &) = delete;
    velorinShownViews &operator=(const velorinShownViews &) = delete;

    // True when any view held a curve, a view or a surface.
    bool showsResults() const;
    // Each view shows what it showed then; a view that showed nothing is
    // emptied as a cleared view is, and the views added to a multiple views
    // since are removed from the view factory.
    void restore() const;

private:
    velorinShownViewsPrivate *d;
};
