#include "velorinGroupBox.h"

#include "velorinGrid.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QDesktopServices>
#include <QHash>
#include <QLayout>
#include <QHelpEvent>
#include <QGridLayout>
#include <QPushButton>
#include <QStyleOptionGroupBox>
#include <QStylePainter>
#include <QToolTip>
#include <QUrl>
#include <QWhatsThisClickedEvent>

#include <algorithm>

class velorinGroupBoxPrivate
{
public:
    ~velorinGroupBoxPrivate() { delete grid; }

    // Forgets every entry that refers to the widget.
    void unregister(QWidget *widget)
    {
        for (auto it = tags.begin(); it != tags.end();)
            it = it.value() == widget ? tags.erase(it) : std::next(it);
        for (auto it = labels.begin(); it != labels.end();)
            it = (it.key() == widget || it.value() == widget) ? labels.erase(it) : std::next(it);
    }

    // While the rows are not laid out, the cells of the last row take the
    // places the layout gives them: below those of the row before, one row
    // pitch further (rows are alike), not over the first row.
    void placeLastRow(int columns)
    {
        const int cells = grid->numberOfWidgets();
        const int first = cells - columns;
        if (first < columns)
            return;
        const auto *rows = qobject_cast<const QGridLayout *>(grid->viewport()->layout());
        const int spacing = rows ? std::max(0, rows->verticalSpacing()) : 0;
        for (int i = first; i < cells; ++i) {
            const QWidget *before = grid->widget(i - columns);
            const QWidget *twoBefore = i >= 2 * columns ? grid->widget(i - 2 * columns) : nullptr;
            int pitch = twoBefore ? before->y() - twoBefore->y() : 0;
            if (pitch <= 0)
                pitch = before->height() + spacing;
            grid->widget(i)->setGeometry(before->geometry().translated(0, pitch));
        }
    }

    // Holds the cells; its layout is the box's, so the grid frame itself stays empty.
    velorinGrid *grid = nullptr;
    int columns = 1;
    bool titleElided = false;
    QHash<QString, QWidget *> tags;
    QHash<QWidget *, QPushButton *> labels;
};

velorinGroupBox::velorinGroupBox(const QString &title, int columns, QWidget *parent)
    : QGroupBox(parent), d(new velorinGroupBoxPrivate)
{
    // Fewer than one column would leave no cell for a row.
    d->columns = std::max(1, columns);
    d->grid = new velorinGrid(d->columns, false, nullptr);

    // Taking over the grid's outer layout moves its viewport into this box.
    QLayout *layout = d->grid->layout();
    setLayout(layout);
    layout->setSpacing(0);
    layout->setContentsMargins(5, 10, 5, 2);

    setTitle(title);
}

velorinGroupBox::~velorinGroupBox()
{
    delete d;
    d = nullptr;
}

void velorinGroupBox::addRow(const QString &label, QWidget *field, const QString &tag,
                             const unsigned int &labelWidth, const unsigned int &fieldWidth)
{
    auto *button = new QPushButton(label);
    button->setEnabled(false);
    button->setObjectName("label");

    if (labelWidth != 0)
        button->setFixedWidth(labelWidth);
    if (fieldWidth != 0)
        field->setFixedWidth(fieldWidth);

    d->grid->addWidget(button);
    d->grid->addWidget(field);

    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    field->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    d->labels.insert(field, button);
    d->tags.insert(tag.isEmpty() ? label : tag, field);
    if (!d->grid->viewport()->layout()->isEnabled())
        d->placeLastRow(d->columns);
}

void velorinGroupBox::addRow(QWidget *widget)
{
    d->grid->addWidget(widget);
}

void velorinGroupBox::removeRow(int row)
{
    if (row < 0)
        return;
    QList<QWidget *> cells;
    const int first = row * d->columns;
    for (int i = first; i < first + d->columns && i < d->grid->numberOfWidgets(); ++i)
        cells << d->grid->widget(i);
    for (QWidget *cell : qAsConst(cells)) {
        cell->hide();
        d->unregister(cell);
        d->grid->removeWidget(cell);
    }
}

int velorinGroupBox::numberOfRows() const
{
    return d->grid->numberOfWidgets() / d->columns;
}

QWidget *velorinGroupBox::fieldFromTag(const QString &tag) const
{
    return d->tags.value(tag, nullptr);
}

QPushButton *velorinGroupBox::labelFromWidget(QWidget *field) const
{
    return d->labels.value(field, nullptr);
}

void velorinGroupBox::setVisibleRow(QWidget *field, bool visible)
{
    if (!field)
        return;
    field->setVisible(visible);
    if (QPushButton *label = labelFromWidget(field))
        label->setVisible(visible);
}

void velorinGroupBox::setRowsLaidOut(bool on)
{
    QWidget *viewport = d->grid->viewport();
    QLayout *rows = viewport->layout();
    rows->setEnabled(on);
    if (!on)
        return;
    // Laid out on the next turn of the event loop, a slice of work of its own.
    // The layout asks for that turn only when it was laid out last: a request
    // that came while it was off went unanswered, so it is asked for here.
    rows->invalidate();
    QCoreApplication::postEvent(viewport, new QEvent(QEvent::LayoutRequest));
}

void velorinGroupBox::setLabelsWidth(const unsigned int &width)
{
    const int labels = d->grid->numberOfWidgets() / 2;
    for (int i = 0; i < labels; ++i)
        d->grid->widget(2 * i)->setFixedWidth(width);
}

void velorinGroupBox::setFieldsWidth(const unsigned int &width)
{
    for (QWidget *field : qAsConst(d->tags)) {
        // Combo boxes and date edits are as wide as their texts at least: those are never cut.
        if (qobject_cast<QComboBox *>(field) || qobject_cast<QDateTimeEdit *>(field))
            field->setMinimumWidth(width);
        else
            field->setFixedWidth(width);
    }
}

void velorinGroupBox::joinGroupBoxes(const QList<velorinGroupBox *> &boxes, QLayout *layout)
{
    layout->setAlignment(Qt::AlignCenter | Qt::AlignTop);
    layout->setContentsMargins(7, 0, 7, 0);
    layout->setSpacing(0);
    for (velorinGroupBox *box : boxes)
        layout->addWidget(box);
}

void velorinGroupBox::resizeGroupBoxes(const QList<velorinGroupBox *> &boxes, const unsigned int &labelsWidth,
                                       const unsigned int &fieldsWidth)
{
    for (velorinGroupBox *box : boxes) {
        if (labelsWidth != 0)
            box->setLabelsWidth(labelsWidth);
        if (fieldsWidth != 0)
            box->setFieldsWidth(fieldsWidth);
    }
}

void velorinGroupBox::setTitleElided(bool elided)
{
    d->titleElided = elided;
    updateGeometry();
    update();
}

QSize velorinGroupBox::minimumSizeHint() const
{
    return d->titleElided ? QWidget::minimumSizeHint() : QGroupBox::minimumSizeHint();
}

QString velorinGroupBox::shownTitle() const
{
    // The title's padding takes a few pixels on each side.
    const int room = std::max(0, contentsRect().width() - 12);
    return d->titleElided ? fontMetrics().elidedText(title(), Qt::ElideRight, room) : title();
}

void velorinGroupBox::paintEvent(QPaintEvent *event)
{
    if (!d->titleElided) {
        QGroupBox::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    option.text = shownTitle();
    painter.drawComplexControl(QStyle::CC_GroupBox, option);
}

bool velorinGroupBox::event(QEvent *e)
{
    if (e->type() == QEvent::ToolTip && d->titleElided && toolTip().isEmpty() && shownTitle() != title()) {
        QStyleOptionGroupBox option;
        initStyleOption(&option);
        const QRect label = style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, this);
        auto *help = static_cast<QHelpEvent *>(e);
        if (help->pos().y() <= label.bottom()) {
            QToolTip::showText(help->globalPos(), title(), this);
            return true;
        }
    }
    if (e->type() == QEvent::WhatsThisClicked) {
        // A file URL built from the path, so that '#', '?' or '%' in a folder
        // name stay part of the path.
        const QString href = static_cast<QWhatsThisClickedEvent *>(e)->href();
        QDesktopServices::openUrl(QUrl::fromLocalFile(QCoreApplication::applicationDirPath() + "/../doc/" + href));
        return true;
    }
    return QGroupBox::event(e);
}
