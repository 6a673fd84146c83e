// The colour button: silent setColor(), colorChanged() only on a user's pick.
#include "jnxColorButton.h"
#include "velorinWaitUntil.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {
// Answers the colour dialog that a click opens: picks the colour and accepts,
// or cancels when accept is false. Records the colour the dialog started with.
class ColorDialogAnswer
{
public:
    // Must be constructed before the click: the tests read seen() as soon as mouseClick() returns,
    // so the timer has to find and close the dialog while the click is still being handled.
    ColorDialogAnswer(const QColor &pick, bool accept)
    {
        // pick and accept are copied because the lambda runs long after the constructor has
        // returned. The timer is a member, so the connection ends with this object and the
        // captured this stays valid.
        QObject::connect(&m_timer, &QTimer::timeout, [this, pick, accept]() {
            auto *dialog = qobject_cast<QColorDialog *>(QApplication::activeModalWidget());
            // A tick before the dialog is up gets null. A tick that finds the dialog already
            // answered leaves it alone, so one dialog counts once in m_seen.
            if (!dialog || dialog == m_dialog)
                return;
            m_dialog = dialog;
            ++m_seen;
            // Read first, since setCurrentColor() below overwrites it.
            m_initial = dialog->currentColor();
            dialog->setCurrentColor(pick);
            if (accept)
                dialog->accept();
            else
                dialog->reject();
        });
        m_timer.start(20);
    }

    int seen() const { return m_seen; }
    QColor initial() const { return m_initial; }

private:
    QTimer m_timer;
    QPointer<QColorDialog> m_dialog;
    int m_seen = 0;
    QColor m_initial;
};

// A shown button that shows dark blue.
class ShownColorButton : public ::testing::Test
{
protected:
    void SetUp() override
    {
        button.setColor(QColor(0, 0, 128));
        button.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&button, velorinWaitDeadlineMs));
    }

    // The colour the swatch paints in the middle of the button.
    QColor swatchColor()
    {
        // Goes through real painting, so a colour that is stored but not drawn fails the tests.
        const QImage picture = button.grab().toImage();
        return picture.pixelColor(picture.rect().center());
    }

    jnxColorButton button;
};
} // namespace

TEST_F(ShownColorButton, SetColorShowsTheColourWithoutEmitting)
{
    QSignalSpy changed(&button, &jnxColorButton::colorChanged);
    EXPECT_EQ(swatchColor(), QColor(0, 0, 128));

    button.setColor(QColor(200, 30, 40));
    EXPECT_EQ(button.color(), QColor(200, 30, 40));
    EXPECT_EQ(swatchColor(), QColor(200, 30, 40));
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(ShownColorButton, ClickEmitsOnlyWhenTheUserPicksAnotherColour)
{
    struct Case
    {
        const char *what;
        QColor pick;
        bool accept;
        QColor shown;
        int emitted;
    };
    // The rows share one button, so their order matters: the first leaves it at (10, 160, 20),
    // which is what cancelling must preserve in the second and what counts as the same colour in
    // the third.
    const Case cases[] = {
        {"picked", QColor(10, 160, 20), true, QColor(10, 160, 20), 1},
        {"cancelled", QColor(250, 250, 0), false, QColor(10, 160, 20), 0},
        {"same colour picked", QColor(10, 160, 20), true, QColor(10, 160, 20), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QColor before = button.color();
        QSignalSpy changed(&button, &jnxColorButton::colorChanged);
        ColorDialogAnswer answer(c.pick, c.accept);
        QTest::mouseClick(&button, Qt::LeftButton);
        EXPECT_EQ(answer.seen(), 1);
        EXPECT_EQ(answer.initial(), before);
        EXPECT_EQ(button.color(), c.shown);
        EXPECT_EQ(swatchColor(), c.shown);
        // Fatal, so that first() below is not called on an empty spy.
        ASSERT_EQ(changed.count(), c.emitted);
        if (c.emitted) {
            EXPECT_EQ(changed.first().first().value<QColor>(), c.pick);
        }
    }
}

TEST(jnxColorButton, TakesNoKeyboardFocus)
{
    jnxColorButton button;
    EXPECT_EQ(button.focusPolicy(), Qt::NoFocus);
    // No setColor() came before, so black is the colour of a new button.
    EXPECT_EQ(button.color(), QColor(Qt::black));
}
