/*
 * Drives widgets of a shown window with synthetic mouse and key events, so that a form is changed
 * through the signals a user would set off. A test calls showActive first, because key focus and
 * painting need an exposed window, then looks a field up by box title and row label and hands it
 * to a clicking or typing helper. Pictures of the result come from saveScreenshot and are judged
 * by isBlank. The helpers keep no state between calls, and the acting ones return nothing, so the
 * caller checks the effect.
 */
#include "inspectorTestSupport.h"
#include "velorinWaitUntil.h"

#include "velorinCheckBoxGroup.h"
#include "velorinGroupBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QGLWidget>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOption>
#include <QTest>
#include <QTimer>

bool showActive(QWidget *widget)
{
    widget->show();
    if (!QTest::qWaitForWindowExposed(widget, velorinWaitDeadlineMs))
        return false;
    // Without a window manager (Xvfb) nobody else gives the window the focus.
    widget->activateWindow();
    QApplication::setActiveWindow(widget);
    // True also means that the window became active, which checks of the keyboard focus rely on.
    return QTest::qWaitForWindowActive(widget, velorinWaitDeadlineMs);
}

QImage saveScreenshot(QWidget *widget, const QString &name)
{
    QImage image = widget->grab().toImage();
    // A widget grab leaves OpenGL drawings out: their frame buffers are painted in.
    QPainter painter(&image);
    // Surfaces are found at any depth, so their corners are mapped into the grabbed widget's
    // coordinates.
    for (QGLWidget *surface : widget->findChildren<QGLWidget *>())
        if (surface->isVisible())
            painter.drawImage(surface->mapTo(widget, QPoint(0, 0)), surface->grabFrameBuffer());
    // The painter must let go of the image before it is saved and returned.
    painter.end();
    const QDir dir(qEnvironmentVariable("VELORIN_BUILD_DIR", QDir::tempPath()) + "/tests/guiinspectors");
    dir.mkpath(".");
    image.save(dir.filePath(name + ".png"));
    return image;
}

bool isBlank(const QImage &image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            if (rgb.pixel(x, y) != rgb.pixel(0, 0))
                return false;
    // A picture without pixels ends here too, since the loops never run.
    return true;
}

velorinGroupBox *groupBox(QWidget *form, const QString &title)
{
    for (velorinGroupBox *box : form->findChildren<velorinGroupBox *>())
        if (box->title() == title)
            return box;
    return nullptr;
}

QWidget *fieldWidget(QWidget *form, const QString &boxTitle, const QString &label)
{
    velorinGroupBox *box = groupBox(form, boxTitle);
    // A missing box gives null, which the field template passes on as null.
    return box ? box->fieldFromTag(label) : nullptr;
}

void typeText(QLineEdit *edit, const QString &text, bool pressReturn)
{
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    // Typing would replace the selection by itself; the Delete makes an empty text clear the field
    // as well.
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
    if (pressReturn)
        QTest::keyClick(edit, Qt::Key_Return);
}

void clickSpinArrow(QSpinBox *spin, int steps)
{
    // The option is filled by hand because the spin box's own initStyleOption is protected.
    QStyleOptionSpinBox option;
    option.initFrom(spin);
    option.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown | QStyle::SC_SpinBoxFrame;
    option.buttonSymbols = spin->buttonSymbols();
    option.frame = spin->hasFrame();
    option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    const QStyle::SubControl arrow = steps > 0 ? QStyle::SC_SpinBoxUp : QStyle::SC_SpinBoxDown;
    const QPoint point = spin->style()->subControlRect(QStyle::CC_SpinBox, &option, arrow, spin).center();
    // With steps = -2 the down arrow is clicked twice; with 0 nothing is clicked.
    for (int i = 0; i < qAbs(steps); ++i)
        QTest::mouseClick(spin, Qt::LeftButton, Qt::NoModifier, point);
}

void typeSpinValue(QSpinBox *spin, int value)
{
    // In a spin box this selects the number without its prefix or suffix, so the digits typed
    // replace just the number.
    QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(spin, QString::number(value));
    QTest::keyClick(spin, Qt::Key_Return);
}

void clickCheckBox(velorinCheckBoxGroup *group, int id)
{
    // The id serves as a position among the child check boxes; one out of range gives null and no
    // click.
    QCheckBox *box = group->findChildren<QCheckBox *>().value(id);
    if (!box)
        return;
    QStyleOptionButton option;
    option.initFrom(box);
    // The click aims at the indicator, as the centre of a wide check box can lie outside the part
    // that reacts.
    const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, indicator.center());
}

void chooseComboItem(QComboBox *combo, int index)
{
    QTest::mouseClick(combo, Qt::LeftButton);
    QAbstractItemView *list = combo->view();
    if (!velorinWaitUntil([list]() { return list->isVisible(); }))
        return;
    // The pointer comes over the item, which becomes current, and Return
    // takes it (a release right after the opening click is held back by the list).
    const QPoint point = list->visualRect(list->model()->index(index, 0)).center();
    // visualRect answers in viewport coordinates, so the move is sent to the viewport and not to
    // the list.
    QMouseEvent move(QEvent::MouseMove, point, list->viewport()->mapToGlobal(point), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &move);
    QTest::keyClick(list, Qt::Key_Return);
}

void pickColor(QAbstractButton *button, const QColor &color)
{
    // The timer is started before the click because a modal dialog's event loop holds up the click
    // until the dialog closes; the timeouts arrive inside that loop.
    QTimer answer;
    QPointer<QColorDialog> answered;
    QObject::connect(&answer, &QTimer::timeout, [&answered, color]() {
        auto *dialog = qobject_cast<QColorDialog *>(QApplication::activeModalWidget());
        // Until the dialog is up the timer just fires again, and a dialog already answered is not
        // accepted twice while it closes.
        if (!dialog || dialog == answered)
            return;
        answered = dialog;
        dialog->setCurrentColor(color);
        dialog->accept();
    });
    answer.start(20);
    QTest::mouseClick(button, Qt::LeftButton);
}
