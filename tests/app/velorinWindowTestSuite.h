#pragma once

#include "guimarketTestSupport.h"
#include "velorinHJBTab.h"
#include "velorinMainWindow.h"
#include "velorinPDFTab.h"
#include "velorinPluginTestSuite.h"
#include "velorinPlotViewInspectorSettings.h"
#include "velorinPortfolioTab.h"
#include "velorinSpotTab.h"
#include "velorinViewLayout.h"
#include "velorinViewSettings.h"
#include "velorinViewSidePane.h"
#include "velorinWaitUntil.h"

#include <jnxFile.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileDialog>
#include <QGLWidget>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

// Whether the boxes of a run are the warning alone of its measured error,
// which runs on grids too coarse for exp(elasticity x tax x e) end with.
inline bool warnsOfTheCoarseGridAlone(const QStringList &messages)
{
    return messages.size() == 1
           && messages.first().startsWith(
               QStringLiteral("The run ended with these warnings:\nAs measured against a companion run"))
           && messages.first().count(QLatin1Char('\n')) == 1;
}

// Answers the project "Save as" dialog with a file and one of its name
// filters, then calls accepted; gives up when no dialog opened, or none took
// the answer, by the deadline.
inline void answerSaveDialog(const QString &file, const QString &filter, std::function<void()> accepted = {},
                             QDeadlineTimer deadline = QDeadlineTimer(velorinWaitDeadlineMs))
{
    QTimer::singleShot(20, [file, filter, accepted, deadline]() {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            if (!deadline.hasExpired())
                answerSaveDialog(file, filter, accepted, deadline);
            return;
        }
        dialog->selectNameFilter(filter);
        // The file name field takes no name given while it has the focus,
        // which it gets once the dialog's window is active.
        if (QWidget *focus = dialog->focusWidget())
            focus->clearFocus();
        dialog->selectFile(file);
        static_cast<QDialog *>(dialog)->accept();
        // Declined all the same: given again on the next tick; at the
        // deadline the dialog is closed, so that the test fails, not hangs.
        if (dialog->isVisible()) {
            if (deadline.hasExpired())
                static_cast<QDialog *>(dialog)->reject();
            else
                answerSaveDialog(file, filter, accepted, deadline);
            return;
        }
        if (accepted)
            accepted();
    });
}

// The action of owner (or of its children) with that text, or null.
inline QAction *actionNamed(QObject *owner, const QString &text)
{
    for (QAction *action : owner->findChildren<QAction *>())
        if (action->text() == text)
            return action;
    return nullptr;
}

// Opens the settings pane beside the view of the layout by a click on its
// "Setting..." button; the pane's plot form once it has slid open to its
// width, or null.
inline velorinPlotViewInspectorSettings *openPlotInspector(velorinViewLayout *layout)
{
    auto *pane = layout ? layout->findChild<velorinViewSidePane *>() : nullptr;
    if (!pane)
        return nullptr;
    for (QAction *action : pane->actions())
        if (action->text() == "Setting...")
            QTest::mouseClick(pane->widgetForAction(action), Qt::LeftButton);
    auto *settings = layout->findChild<velorinViewSettings *>();
    velorinPlotViewInspectorSettings *form = nullptr;
    const bool open = settings && velorinWaitUntil([&] {
        form = layout->findChild<velorinPlotViewInspectorSettings *>();
        return form && form->isVisible() && settings->width() == 25 + form->sizeHint().width() + 10;
    });
    return open ? form : nullptr;
}

// The program's window with the plug-ins, driven as a user drives it: pages
// chosen by a click on their tab, form buttons clicked with the message boxes
// they show recorded, pictures of the window kept in the build tree. Each
// test opens the window with its own folder as working directory (the runs'
// work files go to the program's cache folder).
class velorinWindowTestSuite : public velorinPluginTestSuite
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(directory.isValid());
        previous = QDir::currentPath();
        QDir::setCurrent(directory.path());
        openWindow();
    }
    void TearDown() override
    {
        window.reset();
        QDir::setCurrent(previous);
    }

    // A fresh window; the views of a window are found by name, so the one
    // before is closed first.
    void openWindow()
    {
        window.reset();
        window.reset(new velorinMainWindow);
        window->resize(1400, 900);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), velorinWaitDeadlineMs));
        spot = window->findChild<velorinSpotTab *>();
        portfolio = window->findChild<velorinPortfolioTab *>();
        pdf = window->findChild<velorinPDFTab *>();
        hjb = window->findChild<velorinHJBTab *>();
        pages = window->findChild<QTabWidget *>();
        ASSERT_TRUE(spot && portfolio && pdf && hjb && pages);
    }

    void choosePage(int index)
    {
        QTabBar *bar = pages->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
        ASSERT_EQ(pages->currentIndex(), index);
    }
    void choosePage(QWidget *tab)
    {
        const int index = pages->indexOf(tab);
        ASSERT_GE(index, 0);
        choosePage(index);
    }

    // Types a number of bins into the distribution page, as a user does: the
    // project has changed.
    void editField()
    {
        choosePage(pdf);
        auto *bins = qobject_cast<QLineEdit *>(formField(pdf, "Parameters", "Number of bins"));
        ASSERT_TRUE(bins);
        bins->selectAll();
        QTest::keyClicks(bins, "37");
    }

    // Clicks the button of that row in that box of the tab; the message boxes shown.
    QStringList click(QWidget *tab, const QString &box, const QString &row, const QStringList &files = {})
    {
        auto *button = qobject_cast<QAbstractButton *>(formField(tab, box, row));
        EXPECT_TRUE(button) << box.toStdString() << " / " << row.toStdString();
        if (!button)
            return {"no button"};
        DialogAnswerer answerer(files);
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
        return answerer.messages();
    }

    // Opens the project through the window; the messages it showed.
    QStringList openProject(const QString &file)
    {
        DialogAnswerer answerer;
        window->openProject(file);
        return answerer.messages();
    }

    // Saves the project through the "Save as" dialog in that form ("Ascii
    // project (*.vmq)" or "Binary project (*.vmq)").
    bool saveProjectAs(const QString &file, const QString &filter)
    {
        answerSaveDialog(file, filter);
        return window->saveProjectAs();
    }

    // Saves the project through the "Save as" dialog, with no message, in the
    // test's folder as "<name>.vmq" in the Ascii form and "<name>-binary.vmq"
    // in the Binary form; the two files.
    QStringList saveInBothForms(const QString &name)
    {
        const struct
        {
            QString file;
            const char *filter;
            bool binary;
        } forms[] = {{directory.filePath(name + ".vmq"), "Ascii project (*.vmq)", false},
                     {directory.filePath(name + "-binary.vmq"), "Binary project (*.vmq)", true}};
        QStringList files;
        for (const auto &form : forms) {
            const std::string trace = form.file.toStdString();
            std::unique_ptr<DialogAnswerer> messages;
            answerSaveDialog(form.file, form.filter, [&messages] { messages.reset(new DialogAnswerer); });
            EXPECT_TRUE(window->saveProjectAs()) << trace;
            EXPECT_TRUE(messages && messages->messages().isEmpty()) << trace;
            EXPECT_EQ(jnxIsBinary(form.file), form.binary) << trace;
            files << form.file;
        }
        return files;
    }

    // A picture of the window saved as <build>/tests/screenshots/<name>.png;
    // it must not be one flat colour.
    void saveScreenshot(const QString &name)
    {
        QTest::qWait(50);
        QImage image = window->grab().toImage();
        // A grab leaves OpenGL views black: their frame buffers are laid over.
        {
            QPainter painter(&image);
            for (QGLWidget *gl : window->findChildren<QGLWidget *>())
                if (gl->isVisible())
                    painter.drawImage(gl->mapTo(window.get(), QPoint(0, 0)), gl->grabFrameBuffer(false));
        }
        keepScreenshot(image, name);
    }

    // Saves the picture as <build>/tests/screenshots/<name>.png; it must not
    // be one flat colour.
    static void keepScreenshot(const QImage &image, const QString &name)
    {
        const QString folder = qEnvironmentVariable("VELORIN_BUILD_DIR", QDir::tempPath()) + "/tests/screenshots";
        QDir().mkpath(folder);
        EXPECT_TRUE(image.save(folder + "/" + name + ".png")) << name.toStdString();
        QSet<QRgb> colors;
        for (int y = 0; y < image.height(); y += 3)
            for (int x = 0; x < image.width(); x += 3)
                colors.insert(image.pixel(x, y));
        EXPECT_GT(colors.size(), 16) << name.toStdString() << ": blank picture";
    }

    QTemporaryDir directory;
    QString previous;
    std::unique_ptr<velorinMainWindow> window;
    velorinSpotTab *spot = nullptr;
    velorinPortfolioTab *portfolio = nullptr;
    velorinPDFTab *pdf = nullptr;
    velorinHJBTab *hjb = nullptr;
    QTabWidget *pages = nullptr;
};
