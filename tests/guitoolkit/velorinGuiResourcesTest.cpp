/*
 * Checks that the images and the style sheet compiled into the GUI library's resources can be
 * reached at run time. One test gathers resource paths from the application's style sheets on
 * disk, the other goes through a fixed list of icons and reads the composer's style sheet. Both
 * count an image as present only if QImage decodes it, so a wrong path and an unreadable picture
 * fail alike.
 */
#include "jnxFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QSet>

// Every GUI-library image that the program's style sheets name is a resource
// of the library and loads as a picture.
TEST(GuiResources, holdEveryImageTheApplicationStyleSheetsName)
{
    // The sheets come from the source tree; with VELORIN_SOURCE_DIR unset the path shrinks to
    // /app/resources/ and the emptiness check below ends the test.
    const QString sheets = qEnvironmentVariable("VELORIN_SOURCE_DIR") + "/app/resources/";
    QSet<QString> named;
    for (const char *sheet : {"velorin.qss", "velorinApple.qss"}) {
        const QString text = jnxReadFile(sheets + sheet);
        ASSERT_FALSE(text.isEmpty()) << sheet;
        // The capture drops the wrapping: url(:velorinGui/pixmaps/a.png) yields
        // :velorinGui/pixmaps/a.png. A quoted path does not match.
        QRegularExpression url(R"(url\((:velorinGui/[^)]+)\))");
        for (auto it = url.globalMatch(text); it.hasNext();)
            named << it.next().captured(1);
    }
    // Without a lower bound the loop below would pass on an empty set, for instance after the
    // pattern stops matching. The set counts a path named in both sheets once.
    EXPECT_GE(named.size(), 15);
    for (const QString &path : named)
        EXPECT_FALSE(QImage(path).isNull()) << path.toStdString();
}

TEST(GuiResources, holdTheSidePaneAndComposerIconsAndTheComposerStyleSheet)
{
    for (const char *path : {":velorinGui/pixmaps/settings_icon.png", ":velorinGui/pixmaps/graphexport.png",
                             ":velorinGui/pixmaps/run_active.png", ":velorinGui/pixmaps/step_active.png",
                             ":velorinGui/pixmaps/continue_active.png", ":velorinGui/pixmaps/stop_active.png",
                             ":velorinGui/pixmaps/powerPlant.png"}) {
        const QImage image(path);
        ASSERT_FALSE(image.isNull()) << path;
        EXPECT_GE(image.width(), 24) << path;
    }
    const QString sheet = jnxReadFile(":velorinGui/velorinComposerTab.qss");
    EXPECT_TRUE(sheet.contains("QPushButton#mainWindowSegmentedButtonLeft"));
    EXPECT_TRUE(sheet.contains("mainWindowSegmentedButtons"));
}
