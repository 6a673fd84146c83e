/*
 * Keeps the whole path apart from the button's text, which is a cut of it for the present width. A
 * new path and a resize both work the text out again from the stored path, so a button that grows
 * can show more of it.
 */
#include "velorinPathButton.h"

#include <velorinShownPath.h>

#include <QStyle>
#include <QStyleOptionButton>

velorinPathButton::velorinPathButton(const QString &label, QWidget *parent)
    : velorinPushButton(label, parent), m_label(label)
{
    // The size hint covers just the label, so the button must ask for spare width to have room for
    // a path.
    setSizePolicy(QSizePolicy::Expanding, sizePolicy().verticalPolicy());
}

velorinPathButton::~velorinPathButton() = default;

void velorinPathButton::setPath(const QString &path)
{
    m_path = path;
    setToolTip(path.isEmpty() ? QString() : velorinShownPath::quoted(path));
    showPath();
}

QString velorinPathButton::path() const
{
    return m_path;
}

QSize velorinPathButton::sizeHint() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    // Measured with the label in place of the shown path; otherwise the hint would change with
    // each cut.
    option.text = m_label;
    const QSize text = fontMetrics().size(Qt::TextShowMnemonic, m_label);
    return style()->sizeFromContents(QStyle::CT_PushButton, &option, text, this);
}

QSize velorinPathButton::minimumSizeHint() const
{
    return sizeHint();
}

void velorinPathButton::resizeEvent(QResizeEvent *event)
{
    velorinPushButton::resizeEvent(event);
    showPath();
}

void velorinPathButton::showPath()
{
    if (m_path.isEmpty()) {
        setText(QString());
        return;
    }
    // The room the style leaves the text of a button this wide.
    QStyleOptionButton option;
    initStyleOption(&option);
    // The margin comes off at both ends: contents 100 wide with a margin of 6 leave 88 for the
    // text.
    const int margin = style()->pixelMetric(QStyle::PM_ButtonMargin, &option, this);
    const int room = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).width() - 2 * margin;
    setText(velorinShownPath::elided(m_path, fontMetrics(), room));
}
