#pragma once

#include "velorinComposerTab.h"

#include <QString>

class QWidget;
class velorinTabView;

// The graphs-data files of the analysis tabs. Each tab passes its graphs-data
// composition kind, which also selects the name filters and the suffix of
// its dialogs; the composer tab builds, writes, opens and runs the files.
class velorinTabGraphsData
{
public:
    // Runs the save dialog of the kind; the chosen path, or an empty text when
    // cancelled. When no plot of the tab's view shows data, the user is told
    // there is nothing to export instead, and the text is empty.
    static QString saveFileName(QWidget *tab, const velorinTabView *view, velorinComposerTab::CompositionType kind);
    // Opens the open dialog of the kind window-modally and returns at once;
    // once an accepted dialog has closed, the tab's slot member (const
    // QString&, given by SLOT()) is called with the path.
    static void openFileName(QWidget *tab, velorinComposerTab::CompositionType kind, const char *member);

    // Writes the graphs-data composition of the kind to path (see
    // jnxComposerWriter::write); false without a composer tab or when it
    // was not written, which a warning tells, with why, unless the user
    // cancelled the write.
    static bool save(velorinComposerTab *composer, const QString &path, velorinComposerTab::CompositionType kind);
    // Opens path as a graphs-data composition of the kind and runs it into the views.
    static void add(velorinComposerTab *composer, const QString &path, velorinComposerTab::CompositionType kind);
};
