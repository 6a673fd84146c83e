/*
 * Sets up a plain Qt line edit at construction; later behaviour is QLineEdit's own.
 */
#include "velorinLineEdit.h"

velorinLineEdit::velorinLineEdit(const QString &text, QWidget *parent) : QLineEdit(parent)
{
    insert(text);
    setAlignment(Qt::AlignRight);
    setAttribute(Qt::WA_MacShowFocusRect, false);
}

velorinLineEdit::~velorinLineEdit() = default;
