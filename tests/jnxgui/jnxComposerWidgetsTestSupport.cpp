/*
 * Simulates a user's input on a line edit, and grabs widgets as images whose distinct colours can
 * be counted.
 */
#include "jnxComposerWidgetsTestSupport.h"

#include <QDir>
#include <QLineEdit>
#include <QSet>
#include <QTest>

void typeAndEnter(QLineEdit *field, const QString &text)
{
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    // Needed for an empty text, which types nothing over the selection.
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

QImage saveScreenshot(QWidget *widget, const QString &name)
{
    const QImage image = widget->grab().toImage();
    // Falls back to tests under the working directory when the variable is unset.
    const QDir dir(qEnvironmentVariable("VELORIN_BUILD_DIR", QStringLiteral(".")) + QStringLiteral("/tests"));
    image.save(dir.filePath(name + QStringLiteral(".png")));
    return image;
}

int colourCount(const QImage &image)
{
    // Alpha counts as part of the colour; a null image gives 0.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    return colours.size();
}
