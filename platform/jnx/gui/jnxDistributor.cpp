/*
 * Shows one centred, word-wrapped sentence, with equal stretches above and below keeping it in the
 * vertical middle. The layout makes the label a child of the panel, which deletes it.
 */
#include "jnxDistributor.h"

#include <QLabel>
#include <QVBoxLayout>

jnxDistributor::jnxDistributor(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("jnxDistributor"));
    auto *label = new QLabel(QStringLiteral("Evaluation is local: compositions never leave this machine."));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    auto *layout = new QVBoxLayout(this);
    layout->addStretch(1);
    layout->addWidget(label);
    layout->addStretch(1);
}

jnxDistributor::~jnxDistributor() = default;
