/*
 * Builds the four tool bars of the main window on their own, without the window, and checks their
 * fixed look, their titles and the signals their actions send. The bars keep their actions to
 * themselves, so the tests find them by visible text or by position, trigger them and count or
 * record what is emitted. A trigger may rename an action, so each pointer is fetched first and
 * kept. Icons are compared pixel by pixel with the image resource drawn through the same icon
 * code. The last test loads the images and style sheets straight from the resources, without a
 * bar.
 */
#include "jnxFile.h"
#include "velorinMainWindowBottomBar.h"
#include "velorinMainWindowLeftBar.h"
#include "velorinMainWindowRightBar.h"
#include "velorinMainWindowTitleBar.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QIcon>
#include <QImage>
#include <QSignalSpy>
#include <QWidgetAction>

#include <memory>

namespace {
// The search covers nested children too, so it also reaches actions the bar does not list itself.
// The match is exact and the first hit wins; callers must check for null, as after a rename the
// old text finds nothing.
QAction *actionNamed(QObject *owner, const QString &text)
{
    for (QAction *action : owner->findChildren<QAction *>())
        if (action->text() == text)
            return action;
    return nullptr;
}

QImage iconImage(const QAction *action, const QSize &size)
{
    // One common pixel format on both sides, so that a difference found is one of colour or alpha
    // and not of storage.
    return action->icon().pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
}

// The icon engine's own rendering of an image resource, as the bars' icons are drawn.
QImage resourceIconImage(const QString &path, const QSize &size)
{
    return QIcon(path).pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
}

::testing::AssertionResult samePixels(const QImage &actual, const QImage &expected)
{
    // Sizes come first because the loop reads both images with the coordinates of the first. Two
    // null images are both 0x0 and so count as equal; a caller who needs real pixels must make
    // sure of them separately.
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure() << "size " << actual.width() << "x" << actual.height()
                                             << ", expected " << expected.width() << "x" << expected.height();
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x)
            if (actual.pixel(x, y) != expected.pixel(x, y))
                return ::testing::AssertionFailure()
                       << "first difference at (" << x << ", " << y << "): #" << std::hex << actual.pixel(x, y)
                       << ", expected #" << expected.pixel(x, y);
    return ::testing::AssertionSuccess();
}
}

TEST(velorinMainWindowBars, takeTheirNameOrientationExtentAndIconSize)
{
    // Holds its bar by unique_ptr, so a case cannot be copied: the loop below has to take it by
    // reference.
    struct Case
    {
        std::unique_ptr<QToolBar> bar;
        const char *name;
        Qt::Orientation orientation;
        // Thickness across the bar: height for a horizontal bar, width for a vertical one. Equal
        // minimum and maximum pin it, here to 25.
        int extent;
        // Side of the square icon, independent of the thickness: the bottom bar has 50 in a bar 25
        // high.
        int iconSize;
    };
    Case cases[] = {
        {std::make_unique<velorinMainWindowTitleBar>(), "titleBar", Qt::Horizontal, 25, 25},
        {std::make_unique<velorinMainWindowLeftBar>(), "leftBar", Qt::Vertical, 25, 24},
        {std::make_unique<velorinMainWindowRightBar>(), "rightBar", Qt::Vertical, 25, 24},
        {std::make_unique<velorinMainWindowBottomBar>(), "bottomBar", Qt::Horizontal, 25, 50},
    };
    const QString barStyleSheet = jnxReadFile(":velorin/velorin.qss");
    // Stops the test if the sheet could not be read; otherwise an empty sheet would equal the
    // empty style sheet of an unstyled bar.
    ASSERT_TRUE(barStyleSheet.contains("QToolBar#bottomBar"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.bar->objectName(), c.name);
        EXPECT_EQ(c.bar->orientation(), c.orientation);
        if (c.orientation == Qt::Horizontal) {
            EXPECT_EQ(c.bar->minimumHeight(), c.extent);
            EXPECT_EQ(c.bar->maximumHeight(), c.extent);
        } else {
            EXPECT_EQ(c.bar->minimumWidth(), c.extent);
            EXPECT_EQ(c.bar->maximumWidth(), c.extent);
        }
        EXPECT_EQ(c.bar->iconSize(), QSize(c.iconSize, c.iconSize));
        EXPECT_FALSE(c.bar->isFloatable());
        EXPECT_FALSE(c.bar->isMovable());
        EXPECT_EQ(c.bar->styleSheet(), barStyleSheet);
    }
}

// Names that differ only after their first dot stay apart; a changed
// document is marked.
TEST(velorinMainWindowTitleBar, showsTheFileNameWithoutItsLastSuffix)
{
    velorinMainWindowTitleBar bar;
    // The title before any document is set is the same as for an empty file name.
    EXPECT_EQ(bar.title(), "untitled");
    const struct
    {
        const char *fileName;
        bool composition;
        bool changed;
        // The parts come in a fixed order: name, then the star of a change, then the composition
        // mark, as in "market.v2* (composition)". Folders are dropped with their dots, and a name
        // with nothing before its only dot, ".vmq", stays whole.
        const char *title;
    } cases[] = {
        {"a.b.vmq", false, false, "a.b"},
        {"/home/user/run.2011/project.final.vmq", false, false, "project.final"},
        {"report.2025.v2.vmq", false, false, "report.2025.v2"},
        {"report.2025.v3.vmq", false, true, "report.2025.v3*"},
        {"relative/dir/noExtension", false, false, "noExtension"},
        {"/tmp/.vmq", false, false, ".vmq"},
        {"", false, false, "untitled"},
        {"", false, true, "untitled*"},
        {"/home/user/run.2011/market.v2.vmq", true, false, "market.v2 (composition)"},
        {"/home/user/run.2011/market.v2.vmq", true, true, "market.v2* (composition)"},
        {"", true, false, "untitled (composition)"},
    };
    // One bar goes through all cases, so each call must replace the whole title: the star of
    // "report.2025.v3*" must be gone for "noExtension".
    for (const auto &c : cases) {
        bar.setDocumentTitle(c.fileName, c.composition, c.changed);
        EXPECT_EQ(bar.title(), c.title) << c.fileName << " " << c.composition << " " << c.changed;
    }
}

TEST(velorinMainWindowTitleBar, windowActionsEmitTheirSignalsAndMaximizeAlternates)
{
    velorinMainWindowTitleBar bar;
    QAction *minimize = actionNamed(&bar, "Minimize");
    QAction *maximize = actionNamed(&bar, "Maximize");
    QAction *quit = actionNamed(&bar, "Quit");
    ASSERT_TRUE(minimize && maximize && quit);
    // The action is found among the bar's descendants but is not added to the bar directly.
    EXPECT_FALSE(bar.actions().contains(maximize));

    QSignalSpy minimized(&bar, &velorinMainWindowTitleBar::switchMinimizedScreen);
    QSignalSpy maximized(&bar, &velorinMainWindowTitleBar::switchMaximizedScreen);
    QSignalSpy quitted(&bar, &velorinMainWindowTitleBar::quitMainWindow);
    minimize->trigger();
    quit->trigger();
    maximize->trigger();
    EXPECT_EQ(minimized.count(), 1);
    EXPECT_EQ(quitted.count(), 1);
    EXPECT_EQ(maximized.count(), 1);
    EXPECT_EQ(maximize->text(), "Unmaximize");
    // The renamed action sends the same signal again, which brings the count to 2; the receiver
    // gets no separate signal for going back.
    maximize->trigger();
    EXPECT_EQ(maximize->text(), "Maximize");
    EXPECT_EQ(maximized.count(), 2);
}

TEST(velorinMainWindowBottomBar, fullScreenActionSwitchesTextAndIconBeforeSignalling)
{
    velorinMainWindowBottomBar bar;
    QAction *fullScreen = actionNamed(&bar, "Show fullscreen");
    ASSERT_TRUE(fullScreen);
    EXPECT_EQ(fullScreen->shortcut(), QKeySequence("Ctrl+F"));
    ASSERT_TRUE(actionNamed(&bar, "Velorin"));
    EXPECT_FALSE(actionNamed(&bar, "Velorin")->icon().isNull());

    // The images' own size, as the resource test below states it, so the comparison needs no
    // scaling.
    const QSize iconSize(132, 134);
    const QImage fullScreenImage = resourceIconImage(":velorin/pixmaps/fullscreen.png", iconSize);
    const QImage restoreImage = resourceIconImage(":velorin/pixmaps/restore.png", iconSize);
    // Without this, two equal or two missing images would let the icon checks below pass whether
    // or not the icon switches.
    ASSERT_FALSE(samePixels(fullScreenImage, restoreImage));
    EXPECT_TRUE(samePixels(iconImage(fullScreen, iconSize), fullScreenImage));

    QStringList textsWhenSignalled;
    // Records the text at the moment of the signal. The first entry is "Restore view", which shows
    // that the text changes before receivers are told.
    QObject::connect(&bar, &velorinMainWindowBottomBar::switchFullScreen,
                     [&]() { textsWhenSignalled << fullScreen->text(); });
    fullScreen->trigger();
    EXPECT_TRUE(samePixels(iconImage(fullScreen, iconSize), restoreImage));
    fullScreen->trigger();
    EXPECT_EQ(textsWhenSignalled, QStringList({"Restore view", "Show fullscreen"}));
    EXPECT_TRUE(samePixels(iconImage(fullScreen, iconSize), fullScreenImage));
}

TEST(velorinMainWindowLeftBar, holdsOpenSaveAndWhatsThisLast)
{
    velorinMainWindowLeftBar bar;
    const QList<QAction *> items = bar.actions();
    // Must hold before the items are read by index.
    ASSERT_EQ(items.count(), 5);
    EXPECT_EQ(items[1]->text(), "Open project");
    EXPECT_EQ(items[2]->text(), "Save project");
    // The gap is a widget in the bar, not a button; its limited height keeps the last item close
    // below the others.
    auto *gap = qobject_cast<QWidgetAction *>(items[3]);
    ASSERT_TRUE(gap);
    EXPECT_EQ(gap->defaultWidget()->maximumHeight(), 10);
    EXPECT_TRUE(samePixels(iconImage(items[4], QSize(32, 32)),
                           resourceIconImage(":velorin/pixmaps/whatsthis.png", QSize(32, 32))));
    EXPECT_TRUE(items[4]->text().contains("What"));

    QSignalSpy opened(&bar, &velorinMainWindowLeftBar::openProject);
    QSignalSpy saved(&bar, &velorinMainWindowLeftBar::saveProject);
    items[1]->trigger();
    items[2]->trigger();
    // Saving twice tells the two signals apart: 1 open against 2 saves.
    items[2]->trigger();
    EXPECT_EQ(opened.count(), 1);
    EXPECT_EQ(saved.count(), 2);
}

TEST(velorinResources, holdTheImagesAndStyleSheetsOfTheWindow)
{
    const struct
    {
        const char *path;
        QSize size;
    } images[] = {
        {":velorin/icons/velorin.png", {400, 400}},     {":/velorin/icons/velorin.ico", {200, 200}},
        {":velorin/pixmaps/fullscreen.png", {132, 134}}, {":velorin/pixmaps/restore.png", {132, 134}},
        {":velorin/pixmaps/open.png", {256, 256}},       {":velorin/pixmaps/save.png", {256, 256}},
        {":velorin/pixmaps/whatsthis.png", {32, 32}},
    };
    for (const auto &image : images) {
        // An image that cannot be loaded is null and has size 0x0, so the size check also catches
        // a missing resource.
        const QImage loaded(image.path);
        EXPECT_EQ(loaded.size(), image.size) << image.path;
        EXPECT_TRUE(loaded.hasAlphaChannel()) << image.path;
    }
    // This path must not resolve to an image.
    EXPECT_TRUE(QImage(":velorin/pixmaps/maximize.png").isNull());

    const QString window = jnxReadFile(":velorin/velorinApple.qss");
    const QString bars = jnxReadFile(":velorin/velorin.qss");
    // Also shows that the text was read: an empty one would count as the start of any sheet in the
    // next check.
    EXPECT_TRUE(window.contains("QToolBar#titleBar"));
    // The larger sheet repeats the smaller one in full at its beginning, so an edit to the shared
    // rules has to reach both.
    EXPECT_TRUE(bars.startsWith(window));
    EXPECT_TRUE(bars.contains("QPushButton#run"));
    EXPECT_FALSE(QImage(":velorinGui/pixmaps/backgroundGray.png").isNull());
}
