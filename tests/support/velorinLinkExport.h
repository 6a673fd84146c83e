#pragma once

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// One way of exporting into a folder behind a link of the user's own:
// exportTo answers the file dialog with typed (the path the user types,
// "<folder>/exports/<name>"), exports and checks the dialog was seen;
// written is the name the export gets ("graphs.png").
struct velorinLinkExport
{
    const char *name;
    const char *written;
    std::function<void(const QString &typed)> exportTo;
};

// In folder, "exports" is a link the user made to the folder "other-disk".
// Each export, answered No then Yes, asks the one link question, No by
// default; No writes nothing, Yes writes where the link leads.
inline void velorinExpectLinkExportAskedAndWrittenOnYes(const QString &folder,
                                                        const std::vector<velorinLinkExport> &exports)
{
    const QDir here(QFileInfo(folder).canonicalFilePath());
    ASSERT_TRUE(here.mkdir("other-disk"));
    ASSERT_TRUE(QFile::link(here.filePath("other-disk"), here.filePath("exports")));
    for (const velorinLinkExport &e : exports) {
        for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
            SCOPED_TRACE(std::string(e.name) + (answer == QMessageBox::Yes ? ", Yes" : ", No"));
            QStringList asked;
            QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
            QTimer answering;
            QObject::connect(&answering, &QTimer::timeout, [&] {
                auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                if (!box)
                    return;
                asked << box->text();
                defaultButton = box->standardButton(box->defaultButton());
                box->done(answer);
            });
            answering.start(10);
            e.exportTo(here.filePath("exports/") + e.name);
            answering.stop();
            EXPECT_EQ(asked, QStringList(QStringLiteral("The export file \"%1\" leads through a link: \"%2\" is a link "
                                                        "of yours to \"%3\". Writing it would write \"%4\". Write "
                                                        "through the link?")
                                             .arg(here.filePath("exports/") + e.written, here.filePath("exports"),
                                                  here.filePath("other-disk"),
                                                  here.filePath("other-disk/") + e.written)));
            EXPECT_EQ(defaultButton, QMessageBox::No);
            EXPECT_EQ(QFileInfo::exists(here.filePath("other-disk/") + e.written), answer == QMessageBox::Yes);
        }
    }
}
