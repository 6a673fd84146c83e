/*
 * Checks the help of a group box from the resource page to the document its link opens. The pages
 * are read as text, then one is shown in What's-This mode, its link is found by moving the mouse
 * over the pop-up, and the click ends in a UrlRecorder instead of the desktop. Further tests send
 * link targets straight to the box, and run the pop-up test again in a copy of this program, to
 * see that special characters in file or folder names survive.
 */
#include "guiToolkitTestSupport.h"
#include "jnxFile.h"
#include "velorinDateEdit.h"
#include "velorinGroupBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWhatsThis>
#include <QWhatsThisClickedEvent>

namespace {
const QString referencePeriodPage = ":velorinGui/doc/spotTabReferencePeriod.html";

// The What's-This pop-up shown by the application, if any.
QWidget *whatsThisPopup()
{
    // The pop-up's class is private to Qt, so it can only be told by its class name among the
    // visible top-level widgets.
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && QString(widget->metaObject()->className()) == "QWhatsThat")
            return widget;
    return nullptr;
}

// Moves the mouse over the pop-up until the cursor turns into a hand: a link.
QPoint findLink(QWidget *popup)
{
    // The grid of 4 by 3 pixels is finer than a line of text, which keeps the number of mouse
    // moves low without stepping over a link. If no point gives the hand, the result is (-1, -1),
    // which callers test by x.
    for (int y = 2; y < popup->height(); y += 3)
        for (int x = 2; x < popup->width(); x += 4) {
            QTest::mouseMove(popup, QPoint(x, y));
            if (popup->cursor().shape() == Qt::PointingHandCursor)
                return QPoint(x, y);
        }
    return QPoint(-1, -1);
}

QUrl besideApplication(const QString &document)
{
    // fromLocalFile takes the text as a path, so '#', '?' and '%' are not read as URL syntax. The
    // ".." stays in the path, and the expected URLs compare equal only with it.
    return QUrl::fromLocalFile(QCoreApplication::applicationDirPath() + "/../doc/" + document);
}
} // namespace

TEST(GroupBoxHelp, referencePeriodPageListsTheFieldsAndLinksToItsDocument)
{
    const QString page = jnxReadFile(referencePeriodPage);
    EXPECT_TRUE(page.contains("<title>Reference Period</title>"));
    EXPECT_TRUE(page.contains("<h1>Reference Period</h1>"));
    // Each field must open a list entry, for example "<li><b>startDate</b> :".
    for (const char *field : {"startDate", "startHour", "endDate", "endHour", "unitOfTime"})
        EXPECT_TRUE(page.contains(QString("<li><b>%1</b> :").arg(field))) << field;
    EXPECT_TRUE(page.contains("<br><a href=\"referencePeriod.pdf\">More details...</a>"));
}

TEST(GroupBoxHelp, pageShownInWhatsThisModeAndItsLinkOpensBesideTheApplication)
{
    // The recorder has to exist before the click on the link, or the document would go to the
    // desktop's own viewer.
    UrlRecorder desktop("file");
    velorinGroupBox box("Reference period for the simulation", 2);
    auto *startDate = new velorinDateEdit(QDate(2010, 1, 1));
    box.addRow("Start date", startDate);
    box.setWhatsThis(jnxReadFile(referencePeriodPage));
    ASSERT_FALSE(box.whatsThis().isEmpty());
    ASSERT_TRUE(showActive(&box));

    // A What's-This click on a label without help of its own shows the box's page.
    QWhatsThis::enterWhatsThisMode();
    QTest::mouseClick(box.labelFromWidget(startDate), Qt::LeftButton);
    QWidget *popup = whatsThisPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(QWhatsThis::inWhatsThisMode());

    const QPoint link = findLink(popup);
    ASSERT_GE(link.x(), 0) << "no link in the help pop-up";
    QTest::mouseClick(popup, Qt::LeftButton, Qt::NoModifier, link);

    // Exactly one request: a second one would mean the link was opened twice, and first() needs a
    // list that is not empty.
    ASSERT_EQ(desktop.urls.size(), 1);
    const QUrl url = desktop.urls.first();
    EXPECT_EQ(url, besideApplication("referencePeriod.pdf"));
    EXPECT_EQ(url.toLocalFile(), QCoreApplication::applicationDirPath() + "/../doc/referencePeriod.pdf");
    // The pop-up is a top-level widget of its own, so it is closed here and cannot be found by a
    // later search.
    QWhatsThis::hideText();
}

TEST(GroupBoxHelp, linkTargetsWithHashQuestionMarkOrPercentStayPartOfThePath)
{
    UrlRecorder desktop("file");
    velorinGroupBox box("Spot", 2);
    for (const QString &target : {"notes #2.pdf", "what?.pdf", "100%.pdf", "sub dir/page.html"}) {
        // Sending the event directly leaves out the pop-up, so the box gets the target exactly as
        // written here.
        QWhatsThisClickedEvent click(target);
        EXPECT_TRUE(QApplication::sendEvent(&box, &click));
        ASSERT_FALSE(desktop.urls.isEmpty());
        EXPECT_EQ(desktop.urls.last().toLocalFile(), QCoreApplication::applicationDirPath() + "/../doc/" + target);
        // Parsed as a URL, "notes #2.pdf" would end at "notes " with the fragment "2.pdf", and
        // "what?.pdf" would get the query ".pdf".
        EXPECT_TRUE(desktop.urls.last().fragment().isEmpty());
        EXPECT_TRUE(desktop.urls.last().query().isEmpty());
    }
}

// The whole What's-This round again, from a copy of this program in a folder
// whose name holds '#', '?' and '%'.
TEST(GroupBoxHelp, linkOpensFromAnApplicationFolderWithHashQuestionMarkAndPercent)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString folder = root.filePath("Velorin #1 ?50%/bin");
    ASSERT_TRUE(QDir().mkpath(folder));
    // The copy lies in "bin", so its "../doc" is inside the oddly named folder. No document is
    // needed there, as the recorder only notes the URL.
    const QString program = folder + "/" + QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationFilePath(), program));

    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    // The filter names that one test. Without it the copy would run this test too and start a copy
    // of itself in turn.
    run.start(program, {"--gtest_filter=GroupBoxHelp.pageShownInWhatsThisModeAndItsLinkOpensBesideTheApplication"});
    ASSERT_TRUE(run.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(run.readAll());
    EXPECT_EQ(run.exitCode(), 0) << output.toStdString();
    // The exit code alone is not enough: a filter that matches no test, say after a renaming, also
    // ends with 0.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

TEST(GroupBoxHelp, everyFormPageIsAResourceWithAHeading)
{
    const QStringList pages = {
        "spotTabCalibration", "spotTabCalibrationOptimizer", "spotTabCalibrationSpotParameters", "spotTabDayNight",
        "spotTabGraphs", "spotTabModel", "spotTabReferencePeriod", "spotTabSpot", "spotTabSpotParameters",
        "spotTabSpotParametersNight", "portfolioTabContractualShare", "portfolioTabControlPath",
        "portfolioTabFinancialManagment", "portfolioTabPowerPlants", "portfolioTabTax", "PDFTabMonteCarloParameters",
        "PDFTabParameters", "PDFTabSimulation", "HJBTabEmissionInterval", "HJBTabGrid", "HJBTabIndifferencePrice",
        "HJBTabIsolines", "HJBTabParameters", "HJBTabSolver", "HJBTabSpotPriceInterval"};
    // The equal count finds a page that was added to the resources but not to this list; the loop
    // then checks the listed ones by name.
    EXPECT_EQ(QDir(":velorinGui/doc").entryList(QDir::Files).size(), pages.size());
    for (const QString &page : pages) {
        const QString text = jnxReadFile(":velorinGui/doc/" + page + ".html");
        EXPECT_TRUE(text.contains("<h1>") && text.contains("<li><b>")) << page.toStdString();
    }
}
